/*
 * Turns a part's six controller sources into offsets for amplitude, filter, pitch, LFO depths and
 * level. setSource stores a controller value, works out that source's row of m_records and raises
 * flags; onTick later adds the rows up for the flagged destinations, so a burst of controllers
 * costs one update per tick. Key pressure is the exception: it stays per key, and query adds it
 * for the key asked about. refresh recomputes the volume, cutoff and tuning bases at once instead
 * of waiting for a tick. init has to run first, because parameters are reached through the part it
 * stores.
 */
#include "synth/control/PartModulation.h"

#include <cstdlib>

#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar {

namespace {

// Depth parameters per source number, in destination order
// amplitude, filter, pitch, LFO pitch, LFO filter, LFO amplitude, level.
constexpr int kDepth[6][7] = {
    {47, 46, 45, 48, 49, 50, 123}, // bend
    {88, 87, 86, 89, 90, 91, 125}, // key pressure
    {82, 81, 80, 83, 84, 85, 124}, // channel pressure
    {41, 40, 39, 42, 43, 44, 122}, // modulation wheel
    {95, 94, 93, 96, 97, 98, 126}, // AC1
    {102, 101, 100, 103, 104, 105, 127}, // AC2
};
// A destination bit asks onTick for one new sum and is cleared there. kRamp stays up while the
// pitch ramp runs. kKeyP is a latch: once key pressure has been received it stays up until init,
// and query ignores m_keyPressure without it.
constexpr std::uint16_t kAmp = 0x8000, kFilt = 0x4000, kPitchF = 0x2000, kLfoP = 0x1000, kLfoF = 0x0800,
                        kLfoA = 0x0400, kKeyP = 0x0200, kLevelF = 0x0100, kRamp = 0x0080;

std::int32_t clampI(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Level offset for depth p and controller ci. Depths above 64 lower the index at small controller
// values, depths below 64 at large ones, and 127 counts as 128 so that the swing is complete. With
// p = 96, ci = 0 gives 0 + 128 - 64 = 64, index 128, while ci = 64 gives 32 + 64 = 96, index 192.
std::int32_t levelTerm(int p, int ci)
{
    int l = p == 127 ? 64 : p - 64;
    l = l * ci / 64 + (p < 64 ? 128 : 128 - 2 * l);
    // Index 2l: a controller at its neutral end reads L[255], no attenuation.
    const int index = 2 * l;
    return levelAttenuation(index > 255 ? 255 : (index < 0 ? 0 : index));
}

} // namespace

int PartModulation::param(int n) const { return m_part->get(n); }

void PartModulation::init(PART_C* part)
{
    m_part = part;
    m_flags = 0;
    m_bend = 0;
    for (auto& k : m_keyPressure)
        k = 0;
    for (auto& v : m_values)
        v = 0;
    for (auto& r : m_records)
        for (auto& x : r)
            x = 0;
    m_ampSum = m_pitchSum = m_filterSum = m_levelSum = 0;
    m_lfoPitch = m_lfoFilter = m_lfoAmp = 0;
    m_rampValue = m_rampTarget = m_rampStep = 0;
    // These fill m_baseLevel, m_filterOffset and m_tuning, which is why the three are not cleared
    // above.
    refresh(0);
    refresh(1);
    refresh(2);
    // Depth defaults give neutral sums except the modulation wheel's LFO depth.
    for (int s = 0; s < 6; ++s)
        if (s != KeyPressure)
            computeSource(s, s == Bend ? 0 : 0);
    // computeSource fills only the records, so the flags are raised here to make the first tick
    // build the sums and update the elements.
    m_flags = kAmp | kFilt | kPitchF | kLfoP | kLfoF | kLfoA | kLevelF;
}

// One body per source with its depth rows as constants, so the part getter's
// row checks fold away: this runs for every bend and controller.
template <int S>
void PartModulation::computeSourceOf(int value)
{
    std::int16_t* r = m_records[S];
    constexpr const int* dp = kDepth[S];
    if constexpr (S == Bend) {
        // The stored bend stops at 8191; counting it as 8192 makes a full bend up as large as a
        // full bend down. Pitch depth 66 then gives 2 * 8192 * 25 / 2048 = 200.
        const int b = value == 8191 ? 8192 : value;
        r[Pitch] = static_cast<std::int16_t>((m_part->get(dp[2]) - 64) * b * 25 / 2048);
        r[Filter] = static_cast<std::int16_t>((byteCurve(m_part->get(dp[1])) - 64) * b / 64);
        const int col = std::abs(b) * 127 / 8192;
        const std::int32_t a = amplitudeControl(m_part->get(dp[0]), col);
        r[Amp] = static_cast<std::int16_t>(b < 0 ? -a : a);
        // A full bend would give 8192 / 64 = 128, one past the 7-bit range, so it is held at 127.
        // The sign is dropped, so level reacts alike to both bend directions.
        const int i = std::abs(b) >= 8192 ? 127 : std::abs(b) / 64;
        const int level = m_part->get(dp[6]);
        r[Level] = static_cast<std::int16_t>(level == 64 ? 0 : levelTerm(level, byteCurve(i)));
        // The LFO depths follow the size of the bend, so bending down deepens them too.
        r[LfoPitch] = static_cast<std::int16_t>(std::abs(byteCurve(m_part->get(dp[3])) * b) / 64);
        r[LfoFilter] = static_cast<std::int16_t>(std::abs(byteCurve(m_part->get(dp[4])) * b) / 64);
        r[LfoAmp] = static_cast<std::int16_t>(std::abs(byteCurve(m_part->get(dp[5])) * b) / 64);
    } else {
        const int cv = byteCurve(value);
        // Depth 64 is neutral. Depth 66 with a curve value of 64 gives 2 * 64 * 100 / 128 = 100,
        // as much as one coarse tuning step in refresh.
        r[Pitch] = static_cast<std::int16_t>((m_part->get(dp[2]) - 64) * cv * 100 / 128);
        r[Filter] = static_cast<std::int16_t>((byteCurve(m_part->get(dp[1])) - 64) * cv);
        r[Amp] = static_cast<std::int16_t>(amplitudeControl(m_part->get(dp[0]), value));
        const int level = m_part->get(dp[6]);
        r[Level] = static_cast<std::int16_t>(level == 64 ? 0 : levelTerm(level, cv));
        r[LfoPitch] = static_cast<std::int16_t>(byteCurve(m_part->get(dp[3])) * cv);
        r[LfoFilter] = static_cast<std::int16_t>(byteCurve(m_part->get(dp[4])) * cv);
        r[LfoAmp] = static_cast<std::int16_t>(byteCurve(m_part->get(dp[5])) * cv);
    }
}

void PartModulation::computeSource(int s, int value)
{
    switch (s) {
    case Bend: computeSourceOf<Bend>(value); break;
    case KeyPressure: computeSourceOf<KeyPressure>(value); break;
    case ChannelPressure: computeSourceOf<ChannelPressure>(value); break;
    case ModWheel: computeSourceOf<ModWheel>(value); break;
    case Ac1: computeSourceOf<Ac1>(value); break;
    case Ac2: computeSourceOf<Ac2>(value); break;
    default: break;
    }
}

// Passing kRecompute as the value keeps the stored controller value and applies the current depth
// parameters to it. An unknown source is ignored.
void PartModulation::setSource(int source, int value, int key)
{
    if (source < 0 || source > 5)
        return;
    if (source == KeyPressure) {
        if (value == kRecompute || key == 0) {
            // only mark the destinations again
        } else if (key == 1 && value == 0) {
            // Key 1 with value 0 releases all keys at once; key 1 with another value falls through
            // to the return below.
            for (auto& k : m_keyPressure)
                k = 0;
        } else if (key >= 36 && key <= 97) {
            // The 62 entries cover keys 36 to 97. Other keys leave without raising flags or
            // touching the effects.
            m_keyPressure[key - 36] = static_cast<std::uint8_t>(value);
        } else {
            return;
        }
        // No record is computed for key pressure. A destination is marked only if its depth is off
        // neutral, which is 64 for pitch, filter, amplitude and level but 0 for the LFO depths.
        m_flags |= kKeyP;
        if (param(86) != 64)
            m_flags |= kPitchF;
        if (param(87) != 64)
            m_flags |= kFilt;
        if (param(88) != 64)
            m_flags |= kAmp;
        if (param(125) != 64)
            m_flags |= kLevelF;
        if (param(89))
            m_flags |= kLfoP;
        if (param(90))
            m_flags |= kLfoF;
        if (param(91))
            m_flags |= kLfoA;
    } else {
        int v;
        if (value == kRecompute) {
            v = source == Bend ? m_bend : m_values[source];
        } else {
            v = value;
            if (source == Bend)
                m_bend = static_cast<std::int16_t>(clampI(value, -8192, 8191));
            else
                m_values[source] = static_cast<std::uint8_t>(value & 0x7F);
            // Read back after clamping or masking, so the record matches what a later kRecompute
            // would produce.
            v = source == Bend ? m_bend : m_values[source];
        }
        computeSource(source, v);
        m_flags |= kAmp | kFilt | kPitchF | kLfoP | kLfoF | kLfoA | kLevelF;
    }
    if (CSuefIF* fx = m_part->control()->effects())
        fx->updateVariationControl();
}

std::int32_t PartModulation::sourceValue(int kind, int key) const
{
    switch (kind) {
    case 0: return m_bend;
    case 1: return key >= 36 && key <= 97 ? m_keyPressure[key - 36] : 0;
    case 2:
    case 3:
    case 4:
    case 5: return m_values[kind];
    default: return 0;
    }
}

std::int32_t PartModulation::query(int kind, int key) const
{
    // Key pressure counts only on parts whose PartMode is 0, and only for keys that have an entry
    // in m_keyPressure.
    const bool kp = param(PART_C::PartMode) == 0 && (m_flags & kKeyP) && key >= 36 && key <= 97;
    const int pressure = kp ? m_keyPressure[key - 36] : 0;
    switch (kind) {
    case 254: {
        std::int32_t v = m_baseLevel + m_ampSum;
        // From a base level of 255 up, pressure no longer changes the amplitude.
        if (kp && m_baseLevel < 255)
            v += amplitudeControl(param(88), pressure);
        return clampI(v, 0, 257);
    }
    case 252:
    case 0:
    case 255: {
        // The base level stays on a part that feeds the variation: its output
        // is not mixed back, so the part's elements play dry and carry it.
        std::int32_t v = m_levelSum + m_baseLevel + m_ampSum;
        if (kp && m_baseLevel < 255)
            v += amplitudeControl(param(88), pressure);
        if (kp && param(125) != 64)
            v += levelTerm(param(125), byteCurve(pressure));
        return clampI(v, 0, 257);
    }
    case 1: {
        std::int32_t v = m_filterSum + m_filterOffset;
        if (kp)
            v += (byteCurve(param(87)) - 64) * byteCurve(pressure);
        // The filter sums share one scale in which 8192 is full swing: 4096 becomes 4096 * 4800 /
        // 8192 = 2400.
        return clampI(v * 4800 / 8192, -4800, 4800);
    }
    // m_lfoPitch is already scaled by 10 / 128, so it is scaled back before the raw pressure
    // product joins it. The limits here match onTick: a raw 128 * 128 = 16384 gives 1280, 4800 and
    // 64 for the three LFO depths.
    case 3: return kp ? clampI((m_lfoPitch * 128 / 10 + byteCurve(pressure) * byteCurve(param(89))) * 10 / 128, 0, 1280) : m_lfoPitch;
    case 4: return kp ? clampI(m_lfoFilter + byteCurve(pressure) * byteCurve(param(90)) * 75 / 256, 0, 4800) : m_lfoFilter;
    case 5: return kp ? clampI(m_lfoAmp + byteCurve(pressure) * byteCurve(param(91)) / 256, 0, 64) : m_lfoAmp;
    case 2:
    case 253: {
        // The ramp is kept in hundredths of a pitch unit so that slow ramps do not lose their step
        // to rounding.
        std::int32_t v = m_rampValue / 100 + m_tuning + m_pitchSum;
        if (kp)
            v += (param(86) - 64) * byteCurve(pressure) * 100 / 128;
        if (kind == 253)
            v += (param(PART_C::NoteShift) - 64) * 100;
        else
            v += m_part->control()->system(m_part->group()).masterTuning();
        return clampI(v, -9600, 9600);
    }
    default: return 0;
    }
}

void PartModulation::refresh(int what)
{
    ToneGeneratorControl* control = m_part->control();
    if (what == 0) {
        const int master = control->system(m_part->group()).masterVolume();
        // Dividing by 256 after each product makes 256 the unity factor; a full 256 is then held
        // to 255, the highest index levelTerm uses too.
        const int v = (wordCurve(param(PART_C::Expression)) * wordCurve(param(PART_C::Volume)) / 256) * wordCurve(master) / 256;
        m_baseLevel = levelAttenuation(v > 255 ? 255 : v) + control->system(m_part->group()).levelOffset();
        // Through the part's routes: its elements, or the variation's level.
        control->routing().levelChanged(m_part);
    } else if (what == 1) {
        m_filterOffset = (byteCurve(param(PART_C::Cutoff)) - 64) * 128;
        m_part->updateElements(8);
    } else if (what == 2) {
        // Centres the 14-bit fine tuning and reduces it to -128..127, with 127 raised to 128 so
        // the top reaches a whole 100. MSB 96, LSB 0 gives (12288 - 8192) / 64 = 64, which adds
        // 50.
        int e = ((param(PART_C::FineMsb) * 128 + param(PART_C::FineLsb)) - 8192) / 64;
        e = e >= 127 ? 128 : e;
        m_tuning = e * 100 / 128 + (param(PART_C::Coarse) - 64) * 100;
        // The part detune (rows 19 and 20) is the pitch driver's.
        m_part->updateElements(7);
    }
}

void PartModulation::startPitchRamp()
{
    if (param(176) != 0) {
        m_rampTarget = (param(177) - 64) * 10000;
        // A time of 0 arrives in a single tick. Otherwise the full travel from zero takes twice
        // the time value in ticks: row 177 at 76 and row 178 at 10 give 120000 / 20 = 6000 per
        // tick, so 20 ticks.
        m_rampStep = param(178) == 0 ? m_rampTarget - m_rampValue : m_rampTarget / (2 * param(178));
    } else {
        m_rampTarget = 0;
        // The way back to zero mirrors this, with row 179 as its time and the sign reversed.
        m_rampStep = param(179) == 0 ? -m_rampValue : (64 - param(177)) * 10000 / (2 * param(179));
    }
    if (m_rampStep != 0)
        m_flags |= kRamp;
}

void PartModulation::onTick()
{
    if (m_flags == 0)
        return;
    // Key pressure is left out because query adds it per key; summing it here would spread one
    // key's pressure over the whole part.
    const auto sum = [this](int d) {
        std::int32_t s = 0;
        for (int src = 0; src < 6; ++src)
            if (src != KeyPressure)
                s += m_records[src][d];
        return s;
    };
    if (m_flags & kAmp) {
        m_flags &= static_cast<std::uint16_t>(~kAmp);
        m_ampSum = sum(Amp);
        m_part->control()->routing().levelChanged(m_part);
    }
    if (m_flags & kLevelF) {
        m_flags &= static_cast<std::uint16_t>(~kLevelF);
        m_levelSum = sum(Level);
        m_part->updateElements(0);
    }
    if (m_flags & kFilt) {
        m_flags &= static_cast<std::uint16_t>(~kFilt);
        m_filterSum = sum(Filter);
        m_part->updateElements(8);
    }
    if (m_flags & kPitchF) {
        m_flags &= static_cast<std::uint16_t>(~kPitchF);
        m_pitchSum = sum(Pitch);
        m_part->updateElements(7);
    }
    if (m_flags & kLfoP) {
        m_flags &= static_cast<std::uint16_t>(~kLfoP);
        m_lfoPitch = clampI(sum(LfoPitch) * 10 / 128, 0, 1280);
        m_part->updateElements(10);
    }
    if (m_flags & kLfoF) {
        m_flags &= static_cast<std::uint16_t>(~kLfoF);
        m_lfoFilter = clampI(sum(LfoFilter) * 75 / 256, 0, 4800);
        m_part->updateElements(12);
    }
    if (m_flags & kLfoA) {
        m_flags &= static_cast<std::uint16_t>(~kLfoA);
        m_lfoAmp = clampI(sum(LfoAmp) / 256, 0, 64);
        m_part->updateElements(11);
    }
    if (m_flags & kRamp) {
        m_rampValue += m_rampStep;
        // The end test depends on the direction of travel. Landing exactly on the target hides any
        // overshoot or rounding of the step, and a step of 0 on a running ramp ends it at once.
        if ((m_rampStep > 0 && m_rampValue >= m_rampTarget) || (m_rampStep < 0 && m_rampValue <= m_rampTarget) ||
            m_rampStep == 0) {
            m_rampValue = m_rampTarget;
            m_flags &= static_cast<std::uint16_t>(~kRamp);
        }
        m_part->updateElements(7);
    }
    m_flags &= static_cast<std::uint16_t>(~kKeyP) | (m_flags & kKeyP);
}

} // namespace tess::kvsyn::pelmar
