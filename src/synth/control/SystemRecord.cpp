/*
 * Keeps the tuning, transpose and volume of one system and passes changes on to its parts. Reads
 * and writes by group and number are mapped to one index, and writes go through the same handlers
 * as incoming events, so both refresh the parts alike. Fine tuning has two sources, the four
 * nibbles and the GM pair, and the one written last counts. A reset sets up this system's drum
 * setups and parts, then gives both systems the same tune nibbles and resets the routing.
 */
#include "synth/control/SystemRecord.h"

#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

void SystemRecord::init(ToneGeneratorControl* control, int index)
{
    m_control = control;
    m_index = index;
    // System 0 owns sixteen parts and two drum setups; another index gets one part and none.
    m_partCount = index == 0 ? 16 : 1;
    m_drumSetups = index == 0 ? 2 : 0;
    m_mode = 0;
    m_tune[0] = 0;
    // Nibbles 0, 4, 0, 0 read as 0x400 = 1024, the centre, so the fine tuning comes out as 0.
    m_tune[1] = 4;
    m_tune[2] = 0;
    m_tune[3] = 0;
    m_masterVolume = 127;
    m_transpose = 64;
    m_attenuator = 0;
    m_fineFromGm = false;
    recomputeFine();
    m_coarse = 0;
}

int SystemRecord::value(int row) const
{
    switch (row) {
    case 0:
    case 1:
    case 2:
    case 3: return m_tune[row];
    case 4: return m_masterVolume;
    case 5: return m_attenuator;
    case 6: return m_transpose;
    default: return 0;
    }
}

namespace {
// Lies above the highest valid index, 13.
constexpr int kMissing = 17;
// Mapped index of (group, number): group 0 the XG system block, group 1 the
// GM master controls, group 2 the maker's master tune nibbles.
int mappedIndex(int group, int number)
{
    if (number < 0 || number >= 64)
        return kMissing;
    switch (group) {
    case 0: return number <= 6 ? number : kMissing;
    // Bytes 0 and 1 take indices 7 and 8, number 6 takes 9. Number 4 shares index 4 with the XG
    // block, since both name the one master volume.
    case 1: return number == 0 || number == 1 ? 7 + number : number == 6 ? 9 : number == 4 ? 4 : kMissing;
    case 2: return number <= 3 ? 10 + number : kMissing;
    default: return kMissing;
    }
}
} // namespace

int SystemRecord::get(int group, int number) const
{
    if (group == 3)
        return number == 14 ? masterTuning() : value(number);
    const int i = mappedIndex(group, number);
    if (i == kMissing)
        return 0;
    if (i <= 6)
        return value(i);
    if (i <= 8)
        return m_gmFine[i - 7];
    // Returns the folded transpose: a write of 80 is kept as 400 cents and reads back as 68.
    if (i == 9)
        return m_coarse / 100 + 64;
    return m_tune[i - 10];
}

void SystemRecord::set(int group, int number, int value)
{
    if (group == 3) {
        onSystemEvent(0x00, number, value);
        return;
    }
    const int i = mappedIndex(group, number);
    if (i == kMissing)
        return;
    // Writes take the event path because storing the value alone would leave the parts at their
    // old pitch or volume.
    if (i <= 6)
        onSystemEvent(0x00, i, value);
    else if (i <= 9)
        onGmEvent(i == 9 ? 6 : i - 7, value);
    else
        onSystemEvent(0x78, i - 10, value);
}

void SystemRecord::setTuneNibbles(const std::uint8_t* n)
{
    for (int i = 0; i < 4; ++i)
        m_tune[i] = n[i] & 0x0F;
    // Must precede recomputeFine(), which picks its source by this flag.
    m_fineFromGm = false;
    recomputeFine();
    retune();
}

void SystemRecord::recomputeFine()
{
    if (m_fineFromGm) {
        // The two 7-bit bytes form a 14-bit number centred on 8192 and scaled to cents: MSB 96
        // with LSB 0 is 12288, so (12288 - 8192) * 100 / 8192 = 50.
        m_fine = ((m_gmFine[0] * 128 + m_gmFine[1]) - 8192) * 100 / 8192;
    } else {
        // Counts tenths of a cent from 1024: nibbles 4, 6, 4 make 0x464 = 1124, which is 10 cents.
        // The division drops the remainder.
        const int v = (m_tune[1] & 0x0F) << 8 | (m_tune[2] & 0x0F) << 4 | (m_tune[3] & 0x0F);
        m_fine = (v - 1024) / 10;
    }
}

void SystemRecord::retune()
{
    for (int i = 0; i < m_partCount; ++i)
        m_control->part(firstPart() + i).modulation().refresh(2);
}

void SystemRecord::onSystemEvent(int kind, int param, int value)
{
    if (kind == 0x50) {
        m_systemBytes[param & 0x7F] = static_cast<std::uint8_t>(value);
        return;
    }
    // Tested before the kind, so the tune nibbles also work for kind 0x78, which set() uses; the
    // other parameters need kind 0x00.
    if (param <= 3) {
        m_tune[param] = static_cast<std::uint8_t>(value & 0x0F);
        m_fineFromGm = false;
        recomputeFine();
        retune();
        return;
    }
    if (kind != 0x00)
        return;
    switch (param) {
    case 4:
        m_masterVolume = value & 0x7F;
        for (int i = 0; i < m_partCount; ++i)
            m_control->part(firstPart() + i).modulation().refresh(0);
        break;
    case 5: m_attenuator = value & 0x7F; break;
    case 6: {
        m_transpose = value & 0x7F;
        int t = m_transpose - 64;
        // Beyond 12 semitones either way, one octave is taken off: 80 is +16, which becomes +4, or
        // 400 cents. m_transpose keeps the 80.
        t = t > 12 ? t - 12 : (t < -12 ? t + 12 : t);
        m_coarse = t * 100;
        retune();
        break;
    }
    case 0x7D:
        // Re-initialise one of this system's drum setups.
        if (value < m_drumSetups)
            m_control->drumSetup(value).init(m_control, m_index, value, m_mode);
        break;
    case 0x7E:
        if (value == 0)
            reset(0);
        break;
    case 0x7F:
        if (value == 0)
            reset(64);
        break;
    default: break;
    }
}

void SystemRecord::onGmEvent(int param, int value)
{
    switch (param) {
    case 0: // MSB
    case 1: // LSB
        // Each byte takes effect on arrival, combined with the last stored value of the other.
        m_gmFine[param] = static_cast<std::uint8_t>(value & 0x7F);
        m_fineFromGm = true;
        recomputeFine();
        retune();
        break;
    case 6: {
        int t = (value & 0x7F) - 64;
        t = t > 12 ? t - 12 : (t < -12 ? t + 12 : t);
        // Replaces the offset that the XG transpose set, but leaves m_transpose alone, so value(6)
        // does not show this change.
        m_coarse = t * 100;
        retune();
        break;
    }
    case 4:
        m_masterVolume = value & 0x7F;
        for (int i = 0; i < m_partCount; ++i)
            m_control->part(firstPart() + i).modulation().refresh(0);
        break;
    case 0x91: reset(1); break;
    case 0x92: reset(0); break;
    case 0x93: reset(2); break;
    default: break;
    }
}

void SystemRecord::setUp(int flags)
{
    m_mode = flags & 0x0F;
    // Flag 128 clears all of m_changed; otherwise bit 1 survives.
    m_changed = (flags & 128) ? 0 : static_cast<std::uint8_t>(m_changed & 2);
    m_gmFine[0] = 0x40;
    m_gmFine[1] = 0x00;
    m_fineFromGm = false;
    // Holds only until the nibbles are applied again, which reset() does right after this.
    m_fine = 0;
    m_masterVolume = 127;
    m_attenuator = 0;
    m_transpose = 64;
    m_coarse = 0;
    if (m_index == 0) {
        // Drum setups come before the parts, so a kit chosen while a part is initialised is not
        // wiped.
        m_control->drumSetup(0).init(m_control, 0, 0, m_mode);
        m_control->drumSetup(1).init(m_control, 0, 1, m_mode);
    }
    const int variant = m_mode == 1 ? 1 : (m_mode == 2 ? 2 : 0);
    for (int i = 0; i < m_partCount; ++i)
        m_control->part(firstPart() + i).init(m_control, firstPart() + i, m_index, i, variant);
}

void SystemRecord::reset(int flags)
{
    setUp(flags);
    // Master tune: an all-parameter reset centres both systems; otherwise
    // both take system 0's current nibbles.
    static constexpr std::uint8_t kCentre[4] = {0, 4, 0, 0};
    std::uint8_t nibbles[4];
    const SystemRecord& first = m_control->system(0);
    for (int i = 0; i < 4; ++i)
        nibbles[i] = (flags & 64) ? kCentre[i] : first.tuneNibble(i);
    // Recomputes the fine tuning that setUp() zeroed and refreshes the parts of both systems,
    // though only this one was set up again.
    m_control->system(0).setTuneNibbles(nibbles);
    m_control->system(1).setTuneNibbles(nibbles);
    m_control->routing().reset();
}

} // namespace tess::kvsyn::pelmar
