/*
 * Follows the RPN and NRPN controllers of one part and routes data entry to the selected
 * parameter. Controllers 98 to 101 choose a number, and once both halves have been seen,
 * controllers 6, 38, 96 and 97 act on it. RPNs and NRPNs with MSB 1 become part events, while
 * other NRPN MSBs go to the drum setup. Selecting in one family deselects the other, so at most
 * one is active.
 */
#include "synth/control/PartParameterNumber.h"

#include "synth/control/DrumSetup.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

namespace {
// A Seen bit records that one half of the number has arrived; Selected goes up only when the other
// half is known too. Seen bits survive a selection, so sending just a new LSB selects the next
// parameter.
constexpr std::uint8_t kNrpnLsbSeen = 0x02, kNrpnMsbSeen = 0x04, kNrpnSelected = 0x08;
constexpr std::uint8_t kRpnLsbSeen = 0x20, kRpnMsbSeen = 0x40, kRpnSelected = 0x80;
} // namespace

void PartParameterNumber::init(PART_C* part)
{
    m_part = part;
    m_nrpnMsb = m_nrpnLsb = m_rpnMsb = m_rpnLsb = 127;
    m_dataMsb = m_dataLsb = 255;
    m_flags = 0;
}

void PartParameterNumber::onController(int controller, int value)
{
    switch (controller) {
    case 98:
    case 99: {
        // Done before the receive switch is tested: even a part that ignores NRPNs must stop
        // applying data entry to the earlier RPN.
        m_flags = static_cast<std::uint8_t>(m_flags & ~kRpnSelected);
        if (!m_part->get(PART_C::RecvNrpn))
            return;
        const bool lsb = controller == 98;
        (lsb ? m_nrpnLsb : m_nrpnMsb) = static_cast<std::uint8_t>(value);
        const std::uint8_t mine = lsb ? kNrpnLsbSeen : kNrpnMsbSeen;
        const std::uint8_t other = lsb ? kNrpnMsbSeen : kNrpnLsbSeen;
        if (m_flags & other) {
            // A new selection starts with no data; 255 cannot come from a 7-bit controller.
            m_dataMsb = m_dataLsb = 255;
            m_flags = static_cast<std::uint8_t>(m_flags | kNrpnSelected | mine);
        } else {
            m_flags = static_cast<std::uint8_t>(m_flags | mine);
        }
        return;
    }
    case 100:
    case 101: {
        m_flags = static_cast<std::uint8_t>(m_flags & ~kNrpnSelected);
        if (!m_part->get(PART_C::RecvRpn))
            return;
        const bool lsb = controller == 100;
        std::uint8_t& mineValue = lsb ? m_rpnLsb : m_rpnMsb;
        const std::uint8_t otherValue = lsb ? m_rpnMsb : m_rpnLsb;
        const std::uint8_t mine = lsb ? kRpnLsbSeen : kRpnMsbSeen;
        const std::uint8_t other = lsb ? kRpnMsbSeen : kRpnLsbSeen;
        if (m_flags & other) {
            if (value != 127) {
                mineValue = static_cast<std::uint8_t>(value);
                m_dataMsb = m_dataLsb = 255;
                m_flags = static_cast<std::uint8_t>(m_flags | kRpnSelected | mine);
            } else if (otherValue == 127) {
                // 127 in both halves is the null number and drops RPN and NRPN state together, so
                // later data entry has no target.
                m_nrpnMsb = m_nrpnLsb = m_rpnMsb = m_rpnLsb = 127;
                m_flags = 0;
            } else {
                // Only one half is 127 so far. It is stored without selecting, and an MSB of 127
                // already blocks data entry, which requires MSB 0.
                mineValue = 127;
                m_flags = static_cast<std::uint8_t>(m_flags | mine);
            }
        } else {
            mineValue = static_cast<std::uint8_t>(value);
            m_flags = static_cast<std::uint8_t>(m_flags | mine);
        }
        return;
    }
    case kReset:
        m_nrpnMsb = m_nrpnLsb = m_rpnMsb = m_rpnLsb = 127;
        m_flags = 0;
        return;
    case 6: dataMsb(value); return;
    case 38:
        if ((m_flags & kRpnSelected) && m_part->get(PART_C::RecvRpn) && m_rpnMsb == 0 &&
            (m_rpnLsb == 1 || m_rpnLsb == 5)) {
            m_dataLsb = static_cast<std::uint8_t>(value);
            // An LSB that arrives before any MSB writes nothing. After an MSB, the low row is
            // written first and the MSB is then sent again, so the pair takes effect together.
            if (m_dataMsb != 255) {
                m_part->writeParameter(8, m_rpnLsb == 1 ? PART_C::FineLsb : PART_C::ModRangeLsb, value);
                applyRpn(m_rpnLsb, m_dataMsb);
            }
        }
        return;
    case 96:
    case 97: {
        if (!(m_flags & kRpnSelected) || !m_part->get(PART_C::RecvRpn) || m_rpnMsb != 0)
            return;
        int row;
        switch (m_rpnLsb) {
        case 0: row = PART_C::BendRange; break;
        case 1: row = PART_C::FineMsb; break;
        case 2: row = PART_C::Coarse; break;
        case 5: row = PART_C::ModRangeMsb; break;
        default: return;
        }
        // Steps from the part's current value, not from the last data entry. 126 can go up to 127,
        // but a step to 128 or -1 is dropped.
        const int v = m_part->get(row) + (controller == 96 ? 1 : -1);
        if (v >= 0 && v <= 127)
            dataMsb(v);
        return;
    }
    default: return;
    }
}

void PartParameterNumber::applyRpn(int lsb, int value) { m_part->event(3, lsb, value, 0); }

void PartParameterNumber::dataMsb(int v)
{
    if ((m_flags & kRpnSelected) && m_part->get(PART_C::RecvRpn) && m_rpnMsb == 0) {
        m_dataLsb = 0;
        m_dataMsb = static_cast<std::uint8_t>(v);
        // RPN 1 and 5 have a separate low byte. It is zeroed before the MSB is applied, so an old
        // LSB cannot mix with the new value.
        if ((m_rpnLsb == 1 || m_rpnLsb == 5) && v != 255)
            m_part->writeParameter(8, m_rpnLsb == 1 ? PART_C::FineLsb : PART_C::ModRangeLsb, 0);
        applyRpn(m_rpnLsb, v);
        return;
    }
    if ((m_flags & kNrpnSelected) && m_part->get(PART_C::RecvNrpn)) {
        m_dataLsb = 0;
        m_dataMsb = static_cast<std::uint8_t>(v);
        if (m_nrpnMsb == 1)
            m_part->event(2, m_nrpnLsb, v, 0);
        else
            drumPath(v);
    }
}

// For drum NRPNs the MSB picks the parameter row and the LSB is the note: MSB 0x18 with LSB 36
// sets row 0 of note 36. Parts with PartMode below 2, or without an editable setup, ignore it.
void PartParameterNumber::drumPath(int value)
{
    if (m_part->get(PART_C::PartMode) < 2)
        return;
    DrumSetup* setup = m_part->control()->drumSetupForPart(*m_part);
    if (!setup || !setup->editable())
        return;
    int rows[2] = {-1, -1};
    switch (m_nrpnMsb) {
    case 0x14: rows[0] = 11; break;
    case 0x15: rows[0] = 12; break;
    case 0x16: rows[0] = 13; break;
    // The one MSB that writes two rows with the same value; -1 marks an unused slot.
    case 0x17: rows[0] = 14; rows[1] = 15; break;
    case 0x18: rows[0] = 0; break;
    case 0x19: rows[0] = 1; break;
    case 0x1A: rows[0] = 2; break;
    case 0x1C: rows[0] = 4; break;
    case 0x1D: rows[0] = 5; break;
    case 0x1E: rows[0] = 6; break;
    case 0x1F: rows[0] = 7; break;
    case 0x24: rows[0] = 21; break;
    case 0x30: rows[0] = 16; break;
    case 0x31: rows[0] = 17; break;
    case 0x34: rows[0] = 18; break;
    case 0x35: rows[0] = 19; break;
    default: return;
    }
    for (int row : rows) {
        // A row whose set returns false sends no update, so repeated data does not disturb the
        // notes.
        if (row < 0 || !setup->set(m_nrpnLsb, row, value))
            continue;
        const std::uint8_t code = drumUpdateCode(row);
        if (code != 255)
            m_part->drumNoteUpdate(code, m_nrpnLsb);
    }
}

} // namespace tess::kvsyn::pelmar
