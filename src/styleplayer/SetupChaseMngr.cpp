/*
 * Decides which set-up messages are worth sending by comparing them with a running copy of the
 * set-up in m_setup. The chase methods test a message against that copy before storing it, and
 * return true when it should go out. Since a call changes the copy, each message must be passed
 * once and in output order. The getters read back the voice and parameter state gathered this way.
 */
#include "styleplayer/SetupChaseMngr.h"

#include <initializer_list>
#include <utility>

namespace tess {

namespace {

bool trackedController(uint8_t c) noexcept
{
    // Controllers outside this list, such as 0, 32 and 98 to 101, are not sent on their own
    // account, but chaseChannelMessage() still stores them. Controllers 6 and 84 are handled there
    // before this test.
    switch (c) {
    case 7: case 1: case 10: case 11: case 91: case 93: case 94: case 71: case 72: case 73: case 74: case 75:
    case 80: case 81: case 82: case 16:
        return true;
    default:
        return false;
    }
}

bool trackedRpn(uint8_t msb, uint8_t lsb) noexcept
{
    return msb == 0 && lsb <= 2;
}

bool trackedNrpn(uint8_t msb, uint8_t lsb) noexcept
{
    return msb == 1 && (lsb == 8 || lsb == 9 || lsb == 10 || lsb == 100);
}

bool inList(uint8_t v, std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) noexcept
{
    for (auto [lo, hi] : ranges)
        if (v >= lo && v <= hi)
            return true;
    return false;
}

// Size of a tracked XG parameter, 0 when it is not tracked.
uint32_t xgSize(uint8_t hh, uint8_t mm, uint8_t ll) noexcept
{
    if (hh == 0x02 && mm == 0x01) {
        // Two-byte parameters sit on even addresses in this span; an odd one such as 0x43 matches
        // neither test and gives 0.
        if (ll == 0x00 || ll == 0x20 || ll == 0x40 || (ll >= 0x42 && ll <= 0x54 && ll % 2 == 0))
            return 2;
        return inList(ll, {{0x02, 0x0D}, {0x10, 0x15}, {0x22, 0x2E}, {0x30, 0x35}, {0x56, 0x5B}, {0x70, 0x75}}) ? 1 : 0;
    }
    if (hh == 0x03 && mm <= 63) {
        if (ll == 0x00 || (ll >= 0x30 && ll <= 0x42 && ll % 2 == 0))
            return 2;
        return inList(ll, {{0x02, 0x0C}, {0x20, 0x25}}) ? 1 : 0;
    }
    if (hh == 0x08 && mm <= 15)
        return inList(ll, {{0x07, 0x07}, {0x11, 0x11}, {0x20, 0x22}, {0x72, 0x73}, {0x76, 0x77}}) ? 1 : 0;
    if (hh >= 0x30 && hh <= 0x3F && mm <= 127)
        return inList(ll, {{0x00, 0x0F}, {0x20, 0x21}, {0x24, 0x25}, {0x50, 0x50}}) ? 1 : 0;
    return 0;
}

} // namespace

SetupChaseMngr::SetupChaseMngr()
{
    reset();
}

void SetupChaseMngr::reset()
{
    m_setup.setDefaults();
}

bool SetupChaseMngr::chaseChannelMessage(uint8_t status, uint8_t ch, uint8_t d1, uint8_t d2)
{
    if (ch >= 16)
        return false;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        return true;
    case 0xB0: {
        bool send = false;
        // A data entry means nothing without its address, so the selected RPN is tried first and
        // the NRPN only when that RPN is not tracked.
        if (d1 == 6) {
            uint8_t msb = 0, lsb = 0;
            m_setup.getRpnAddress(ch, msb, lsb);
            if (trackedRpn(msb, lsb)) {
                send = m_setup.isRpnChanged(ch, msb, lsb, d2);
            } else {
                m_setup.getNrpnAddress(ch, msb, lsb);
                send = trackedNrpn(msb, lsb) && m_setup.isNrpnChanged(ch, msb, lsb, d2);
            }
        } else if (d1 == 84) {
            send = true;
        } else if (trackedController(d1)) {
            send = m_setup.isControlChanged(ch, d1, d2);
        }
        // Must follow the comparisons above, which would otherwise find the new value already
        // stored. Untracked controllers are stored too.
        m_setup.setControlChange(ch, d1, d2);
        return send;
    }
    case 0xC0: {
        if (m_setup.isBankChanged(ch, d1)) {
            m_setup.applyProgramChange(ch, d1);
            return true;
        }
        // An unchanged voice is dropped, except that program 0 on bank 0/0 of channel 8 is sent
        // each time.
        uint8_t msb = 0, lsb = 0;
        m_setup.getBank(ch, msb, lsb);
        return ch == 8 && msb == 0 && lsb == 0 && d1 == 0;
    }
    case 0xE0: {
        // Joins the two 7-bit halves, low half first in the message: 0 and 64 give the centre,
        // 8192.
        const uint16_t v = uint16_t(d2 * 128 + d1);
        if (!m_setup.isPitchBendChanged(ch, v))
            return false;
        m_setup.setPitchBend(ch, v);
        return true;
    }
    default:
        return false;
    }
}

bool SetupChaseMngr::chaseTempo(uint32_t tempo)
{
    if (tempo == m_setup.tempo())
        return false;
    m_setup.setTempo(tempo);
    return true;
}

bool SetupChaseMngr::chaseXgParameter(uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data, uint32_t n)
{
    // Only a parameter of exactly the expected size is compared; a wrong length, missing data or a
    // byte of 255 leaves the stored set-up untouched.
    const uint32_t size = xgSize(hh, mm, ll);
    if (size == 0 || n != size || !data)
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (data[i] == 255)
            return false;
    const uint8_t second = n == 2 ? data[1] : 0;
    if (!m_setup.isXgParamChanged(hh, mm, ll, data[0], second))
        return false;
    if (n == 1)
        m_setup.applyXgParam(hh, mm, ll, data[0]);
    else
        m_setup.applyXgParam2(hh, mm, ll, data[0], data[1]);
    return true;
}

void SetupChaseMngr::getVoice(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* program) const
{
    const auto v = m_setup.getVoice(ch);
    *msb = v.msb;
    *lsb = v.lsb;
    *program = v.prog;
}

// Reports the selected address with the channel's latest data entry value. If either half of the
// address is 255, the value is 255 too.
void SetupChaseMngr::getRpn(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* value) const
{
    m_setup.getRpnAddress(ch, *msb, *lsb);
    *value = (*msb == 255 || *lsb == 255) ? 255 : m_setup.getControlValue(ch, 6);
}

void SetupChaseMngr::getNrpn(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* value) const
{
    m_setup.getNrpnAddress(ch, *msb, *lsb);
    *value = (*msb == 255 || *lsb == 255) ? 255 : m_setup.getControlValue(ch, 6);
}

} // namespace tess
