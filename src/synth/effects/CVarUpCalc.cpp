/*
 * Turns an effect type and its sixteen parameter values into the register codes that drive the
 * variation DSP. The type's MSB and LSB map to an algorithm number from 0 to 43, which picks
 * defaults, ranges and a group; the group decides which update routine applies. Selecting an
 * algorithm loads the defaults, presets the registers, computes them with pushing suspended and
 * then sends the lot, whereas a later edit of a single parameter recomputes the registers that
 * depend on it. m_algorithm, m_connection and m_effective are the state shared by these steps, so
 * they must be set before registers are derived.
 */
#include "synth/effects/CVarUpCalc.h"

#include <algorithm>

#include "synth/effects/CChoUpCalc.h"
#include "synth/effects/ChorusNetwork.h"
#include "synth/effects/ReflectionNetwork.h"
#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

using R = ParamRange;

// Rows are indexed by algorithm number and columns by parameter index, so a row has to keep its
// place here, in rangesOf and in groupOf alike. The delay rows 14 to 17 hold times in steps of 100
// microseconds: the 3333 that opens row 14 is 333.3 ms.
constexpr std::int16_t kDefaults[44][16] = {
    {},
    {},
    {6, 54, 77, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {8, 63, 64, 30, 0, 28, 62, 42, 58, 64, 46, 64, 10, 0, 0, 0},
    {4, 44, 64, 110, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0},
    {12, 32, 64, 0, 0, 28, 64, 46, 64, 127, 40, 68, 10, 0, 0, 0},
    {28, 18, 90, 2, 0, 28, 62, 42, 60, 84, 40, 68, 10, 0, 0, 0},
    {4, 63, 44, 2, 0, 28, 64, 46, 68, 127, 40, 68, 10, 0, 0, 0},
    {14, 14, 104, 2, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 1, 0},
    {32, 17, 26, 2, 0, 28, 64, 46, 60, 96, 40, 64, 10, 4, 1, 0},
    {12, 25, 16, 0, 0, 28, 64, 46, 64, 127, 46, 64, 10, 0, 0, 0},
    {81, 35, 0, 0, 0, 24, 60, 45, 54, 127, 33, 52, 30, 0, 0, 0},
    {83, 56, 0, 0, 0, 28, 64, 46, 64, 127, 40, 64, 10, 64, 0, 0},
    {76, 80, 32, 5, 0, 28, 64, 46, 64, 127, 40, 64, 10, 0, 0, 0},
    {3333, 1667, 5000, 5000, 74, 100, 10, 0, 0, 32, 0, 0, 28, 64, 46, 64},
    {2500, 3750, 3752, 3750, 87, 10, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64},
    {1700, 80, 1780, 80, 10, 1700, 1780, 0, 0, 40, 0, 0, 28, 64, 46, 64},
    {1700, 1750, 111, 1, 10, 0, 0, 0, 0, 32, 0, 0, 28, 64, 46, 64},
    {28, 70, 46, 70, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0},
    {9, 32, 69, 104, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0},
    {8, 29, 64, 0, 0, 28, 64, 51, 66, 127, 40, 68, 10, 0, 1, 0},
    {4, 109, 109, 2, 0, 28, 64, 46, 64, 127, 40, 64, 10, 4, 1, 0},
    {8, 111, 74, 104, 0, 28, 64, 46, 64, 64, 6, 0, 0, 0, 0, 0},
    {8, 111, 74, 108, 0, 28, 64, 46, 64, 64, 5, 0, 4, 0, 0, 0},
    {0, 19, 5, 16, 64, 0, 46, 0, 0, 32, 5, 0, 10, 0, 0, 0},
    {2, 7, 10, 16, 64, 3, 46, 0, 0, 32, 5, 2, 10, 0, 0, 0},
    {0, 15, 6, 2, 64, 0, 44, 0, 0, 32, 4, 3, 10, 0, 0, 0},
    {1, 19, 8, 3, 64, 0, 47, 0, 0, 32, 6, 3, 10, 0, 0, 0},
    {40, 20, 72, 53, 48, 0, 43, 74, 10, 127, 120, 0, 0, 0, 0, 0},
    {29, 24, 68, 45, 55, 0, 41, 72, 10, 127, 104, 0, 0, 0, 0, 0},
    {39, 1, 48, 55, 0, 0, 0, 0, 0, 127, 112, 0, 0, 0, 0, 0},
    {70, 34, 60, 10, 70, 28, 46, 0, 0, 127, 0, 0, 0, 0, 0, 0},
    {18, 10, 8, 13, 49, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},
    {25, 10, 28, 6, 46, 0, 0, 0, 0, 40, 13, 3, 74, 7, 64, 0},
    {5, 10, 16, 4, 49, 0, 0, 0, 0, 40, 5, 3, 64, 8, 64, 0},
    {12, 10, 5, 4, 38, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},
    {9, 10, 47, 5, 36, 0, 0, 0, 0, 40, 0, 3, 60, 8, 64, 0},
    {19, 10, 16, 7, 54, 0, 0, 0, 0, 40, 0, 3, 64, 6, 64, 0},
    {11, 10, 16, 7, 51, 0, 0, 0, 0, 40, 2, 2, 64, 6, 64, 0},
    {25, 10, 6, 8, 49, 0, 0, 0, 0, 40, 2, 3, 64, 5, 64, 0},
    {70, 56, 39, 25, 0, 28, 66, 46, 64, 127, 0, 0, 0, 0, 0, 0},
    {63, 97, 0, 48, 0, 0, 0, 0, 0, 64, 2, 0, 0, 0, 0, 0},
    {55, 105, 0, 50, 0, 0, 0, 0, 0, 64, 1, 0, 0, 0, 0, 0},
    {43, 110, 14, 53, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0},
};

// Each pair is the lowest and highest value for one parameter position, so {0, 0} leaves a
// position a single value. kWet starts at 1, which keeps the wet gain from wetOf above zero: 1 /
// 64 at the bottom.
constexpr R kEqLow{8, 40}, kEqGain{52, 76}, kEqHigh{28, 58}, kWet{1, 127}, kFull{0, 127}, kOff{0, 0};
constexpr R kChorus[16] = {kFull, kFull, {1, 127}, kFull, kOff, kEqLow, kEqGain, kEqHigh,
                           kEqGain, kWet, kOff, kOff, kOff, kOff, {0, 1}, kOff};
constexpr R kFlanger[16] = {kFull, kFull, {1, 127}, {0, 63}, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kWet, kOff, kOff, kOff, {4, 124}, {0, 1}, kOff};
constexpr R kSymphonic[16] = {kFull, kFull, kFull, kOff, kOff, kEqLow, kEqGain, kEqHigh,
                              kEqGain, kWet, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr R kRotary[16] = {kFull, kFull, kOff, kOff, kOff, kEqLow, kEqGain, kEqHigh,
                           kEqGain, kWet, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr R kTremolo[16] = {kFull, kFull, kFull, kOff, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kOff, kOff, kOff, kOff, {4, 124}, {0, 1}, kOff};
constexpr R kAutoPan[16] = {kFull, kFull, kFull, {0, 5}, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
// 7150 steps are 715 ms, about 31532 samples at 44100 Hz, which fits in the 32768 samples between
// the two write positions that registerDefaults gives Delay L,R. The limit of 3550 in echo and
// cross delay is 355 ms, about 15656 samples, and fits in the 16384 between theirs. Raising a
// limit means checking those positions too.
constexpr R kDelayLcr[16] = {{1, 7150}, {1, 7150}, {1, 7150}, {1, 7150}, {1, 127}, kFull, {1, 10}, kOff,
                             kOff, kWet, kOff, kOff, kEqLow, kEqGain, kEqHigh, kEqGain};
constexpr R kDelayLr[16] = {{1, 7150}, {1, 7150}, {1, 7150}, {1, 7150}, {1, 127}, {1, 10}, kOff, kOff,
                            kOff, kWet, kOff, kOff, kEqLow, kEqGain, kEqHigh, kEqGain};
constexpr R kEcho[16] = {{1, 3550}, {1, 127}, {1, 3550}, {1, 127}, {1, 10}, {1, 3550}, {1, 3550}, kFull,
                         kOff, kWet, kOff, kOff, kEqLow, kEqGain, kEqHigh, kEqGain};
constexpr R kCross[16] = {{1, 3550}, {1, 3550}, {1, 127}, {0, 2}, {1, 10}, kOff, kOff, kOff,
                          kOff, kWet, kOff, kOff, kEqLow, kEqGain, kEqHigh, kEqGain};
constexpr R kTwoBand[16] = {kEqLow, kEqGain, kEqHigh, kEqGain, kOff, kOff, kOff, kOff,
                            kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr R kPhaser1[16] = {kFull, kFull, kFull, {1, 127}, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kWet, {6, 10}, kOff, kOff, kOff, kOff, kOff};
constexpr R kPhaser2[16] = {kFull, kFull, kFull, {1, 127}, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kWet, {3, 5}, kOff, {4, 124}, kOff, kOff, kOff};
constexpr R kEr[16] = {{0, 5}, {0, 44}, {0, 10}, {0, 63}, {1, 127}, {0, 52}, {34, 60}, kOff,
                       kOff, kWet, {0, 10}, {0, 3}, {1, 10}, kOff, kOff, kOff};
constexpr R kGate[16] = {{0, 1}, {0, 44}, {0, 10}, {0, 63}, {1, 127}, {0, 52}, {34, 60}, kOff,
                         kOff, kWet, {0, 10}, {0, 3}, {1, 10}, kOff, kOff, kOff};
constexpr R kDrive[16] = {kFull, kEqLow, kEqGain, {34, 60}, kFull, kOff, {28, 54}, kEqGain,
                          {10, 120}, kWet, kFull, kOff, kOff, kOff, kOff, kOff};
constexpr R kAmp[16] = {kFull, {0, 3}, {34, 60}, kFull, kOff, kOff, kOff, kOff,
                        kOff, kWet, kFull, kOff, kOff, kOff, kOff, kOff};
constexpr R kThreeBand[16] = {kEqGain, {28, 54}, kEqGain, {10, 120}, kEqGain, kEqLow, kEqHigh, kOff,
                              kOff, kOff, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr R kReverb[16] = {{0, 69}, {0, 10}, {0, 63}, {0, 52}, {34, 60}, kOff, kOff, kOff,
                           kOff, kWet, {0, 63}, {0, 3}, {1, 127}, kOff, {1, 127}, kOff};
constexpr R kAutoWah[16] = {kFull, kFull, kFull, {10, 120}, kOff, kEqLow, kEqGain, kEqHigh,
                            kEqGain, kWet, kOff, kOff, kOff, kOff, kOff, kOff};
constexpr R kKaraoke[16] = {kFull, {1, 127}, {0, 52}, {34, 60}, kOff, kOff, kOff, kOff,
                            kOff, kWet, kOff, kOff, kOff, kOff, kOff, kOff};

// The result points to sixteen entries, indexed like the columns of kDefaults. Algorithms 0 and 1
// have no table and give null, so code that reads CUpPrm::ranges has to allow for that.
const ParamRange* rangesOf(int a)
{
    switch (a) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 19: case 20: return kChorus;
    case 8: case 9: case 21: return kFlanger;
    case 10: return kSymphonic;
    case 11: return kRotary;
    case 12: return kTremolo;
    case 13: return kAutoPan;
    case 14: return kDelayLcr;
    case 15: return kDelayLr;
    case 16: return kEcho;
    case 17: return kCross;
    case 18: return kTwoBand;
    case 22: return kPhaser1;
    case 23: return kPhaser2;
    case 24: case 25: return kEr;
    case 26: case 27: return kGate;
    case 28: case 29: return kDrive;
    case 30: return kAmp;
    case 31: return kThreeBand;
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: return kReverb;
    case 40: return kAutoWah;
    case 41: case 42: case 43: return kKaraoke;
    default: return nullptr;
    }
}

// Dry and wet gains of a dry/wet balance index 1..127 (64: both full).
double dryOf(int index) { return std::min(1.0, (127 - index) / 63.0); }
// The balance is not a plain crossfade, since one gain stays at 1.0 while the other falls: index
// 32 gives wet 0.5 with dry 1.0, index 96 gives wet 1.0 with dry 31 / 63, about 0.49, and index
// 127 gives dry 0.
double wetOf(int index) { return std::min(1.0, index / 64.0); }

} // namespace

// An algorithm outside 0 to 43 is replaced by 0 before it indexes kDefaults, so a bad number
// yields the all-zero row and null ranges instead of a read past the table. The switch then sets
// controlFlag together with its parameter index: 0 or 2 for a few effects, otherwise 9, the
// dry/wet balance. Algorithms 0 and 1 and the two equalizers, 18 and 31, keep the initial values
// of CUpPrm.
CUpPrm variationParamSet(int algorithm)
{
    CUpPrm p;
    const int a = algorithm >= 0 && algorithm <= 43 ? algorithm : 0;
    p.defaults = kDefaults[a];
    p.ranges = rangesOf(a);
    switch (a) {
    case 0: case 1: case 18: case 31: break;
    case 11: case 12: case 13: case 28: case 29: case 30: p.controlFlag = 1; p.controlIndex = 0; break;
    case 40: p.controlFlag = 1; p.controlIndex = 2; break;
    default: p.controlFlag = 1; p.controlIndex = 9; break;
    }
    return p;
}

// An LSB without an entry falls back to the basic variant of its MSB: 65/8 gives 19, while 65/5
// gives 2. Under MSBs 69, 73, 74, 75 and 78 certain LSBs give 0 instead, which groupOf turns into
// Group::None, and so does an unknown MSB. Algorithm 1 is never returned here.
int variationAlgorithmOfType(int msb, int lsb)
{
    switch (msb) {
    case 1: return lsb == 1 ? 33 : 32;
    case 2: return lsb == 1 ? 35 : lsb == 2 ? 36 : 34;
    case 3: return lsb == 1 ? 38 : 37;
    case 4: return 39;
    case 5: return 14;
    case 6: return 15;
    case 7: return 16;
    case 8: return 17;
    case 9: return lsb == 1 ? 25 : 24;
    case 10: return 26;
    case 11: return 27;
    case 20: return lsb == 1 ? 42 : lsb == 2 ? 43 : 41;
    case 65: return lsb == 1 ? 3 : lsb == 2 ? 4 : lsb == 8 ? 19 : 2;
    case 66: return lsb == 1 ? 6 : lsb == 2 ? 7 : lsb == 8 ? 20 : 5;
    case 67: return lsb == 1 ? 9 : lsb == 8 ? 21 : 8;
    case 68: return 10;
    case 69: return lsb >= 1 && lsb <= 3 ? 0 : 11;
    case 70: return 12;
    case 71: return 13;
    case 72: return lsb == 8 ? 23 : 22;
    case 73: return lsb == 1 || lsb == 8 || lsb == 16 ? 0 : 28;
    case 74: return lsb == 8 ? 0 : 29;
    case 75: return lsb == 1 || lsb == 8 || (lsb >= 16 && lsb <= 23) ? 0 : 30;
    case 76: return 31;
    case 77: return 18;
    case 78: return lsb == 1 || lsb == 2 || lsb == 17 || lsb == 18 ? 0 : 40;
    default: return 0;
    }
}

// Numbers that no case lists, 0 included, end as Group::None. Families are not contiguous: 19
// belongs with chorus 2 to 4, 20 with celeste 5 to 7 and 21 with flanger 8 and 9, so a range test
// on the number would misplace them.
CVarUpCalc::Group CVarUpCalc::groupOf(int a)
{
    switch (a) {
    case 1: return Group::Thru;
    case 2: case 3: case 4: case 19: return Group::Chorus;
    case 5: case 6: case 7: case 20: return Group::Celeste;
    case 8: case 9: case 21: return Group::Flanger;
    case 14: return Group::DelayLcr;
    case 15: return Group::DelayLr;
    case 16: return Group::Echo;
    case 17: return Group::CrossDelay;
    case 18: return Group::TwoBandEq;
    default:
        if (a >= 32 && a <= 39)
            return Group::Reverb;
        switch (a) {
        case 10: return Group::Symphonic;
        case 11: return Group::Rotary;
        case 12: return Group::Tremolo;
        case 13: return Group::AutoPan;
        case 22: case 23: return Group::Phaser;
        case 24: case 25: case 26: case 27: return Group::Reflections;
        case 28: case 29: return Group::Drive;
        case 30: return Group::Amp;
        case 31: return Group::ThreeBandEq;
        case 40: return Group::AutoWah;
        case 41: case 42: case 43: return Group::Karaoke;
        default: return Group::None;
        }
    }
}

// Translates to the separate numbering, 1 to 11, that the chorus helpers take. Its order differs,
// since 7 becomes 6 but 19 becomes 9. Algorithms outside the chorus, celeste and flanger groups
// give 0, and selectAlgorithm does pass that 0 on to chorusOutputScale.
int CVarUpCalc::chorusAlgorithm(int a)
{
    switch (a) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 19: return 9;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    case 20: return 10;
    case 8: return 7;
    case 9: return 8;
    case 21: return 11;
    default: return 0;
    }
}

// Registers below kLeftIn are shared by the reverb and chorus layouts, so the format depends on
// m_algorithm as well as on the register. The answer fits a new effect once m_algorithm holds its
// number, which is why selectAlgorithm stores that early.
std::uint8_t CVarUpCalc::coefficientFormat(int reg) const
{
    if (reg >= modreg::kLfoRate) {
        if (reg == modreg::kLfoRate || reg == modreg::kLfoRate2)
            return kFormatSmallFloat;
        if (reg == modreg::kLevel || reg == modreg::kShape || (reg >= modreg::kSecond && reg < modreg::kSecond + 5) ||
            (reg > modreg::kClip && reg < modreg::kClip + 5))
            return kFormatFixedX4;
        // From kFirst1 up to kSecond the registers come in threes: offsets 0 and 1 use
        // kFormatFixedX4, offset 2 uses kFormatFixed, and offset 3 starts the next three.
        if (reg >= modreg::kFirst1 && reg < modreg::kSecond)
            return (reg - modreg::kFirst1) % 3 == 2 ? kFormatFixed : kFormatFixedX4;
        return kFormatFixed;
    }
    const Group g = groupOf(m_algorithm);
    if ((g == Group::Reverb || g == Group::Karaoke || g == Group::Reflections) && reg < varreg::kLeftIn)
        return reverbCoefficientFormat(reg);
    if (reg < varreg::kLeftIn)
        return chorusCoefficientFormat(reg);
    return kFormatFixed;
}

// Clearing comes first so that no code from the previous algorithm survives, and the group presets
// come last so that they can replace the flat EQ codes. The function itself pushes nothing;
// selectAlgorithm and reloadAll finish with pushAll.
void CVarUpCalc::registerDefaults()
{
    clearRegisters();
    // Flat EQ sections until a parameter designs them.
    for (int r : {74, 77, 61, 64})
        setCode(r, 128);
    const Group g = groupOf(m_algorithm);
    switch (g) {
    case Group::Chorus:
    case Group::Celeste:
    case Group::Flanger: chorusRegisterDefaults(*this, chorusAlgorithm(m_algorithm), varreg::kChorusAddressOffset); break;
    case Group::Reverb: reverbRegisterDefaults(*this, reverbAlgorithm(m_algorithm)); break;
    // Symphonic borrows the preset of chorus number 4, the one that algorithm 5 maps to. It is
    // passed as a literal because chorusAlgorithm would return 0 for algorithm 10.
    case Group::Symphonic: chorusRegisterDefaults(*this, 4, varreg::kChorusAddressOffset); break;
    case Group::DelayLcr:
    case Group::DelayLr:
    case Group::Echo:
    case Group::CrossDelay: {
        setAddress(varreg::kWrite1, 1);
        // Delay L,R needs two full 7150-step lines; the others half a line each.
        setAddress(varreg::kWrite2, g == Group::DelayLr ? 0x8001 : 16385);
        // Delay L,C,R keeps this value, because its damping case sets entries 1 and 2 alone; the
        // other three delays overwrite entry 3 in theirs.
        setMatrix(3, 1.0);
        break;
    }
    case Group::Karaoke: karaokeRegisterDefaults(*this); break;
    case Group::Reflections:
        modulationDefaults();
        reflectionRegisterDefaults(*this);
        break;
    case Group::None:
    case Group::Thru:
    case Group::TwoBandEq: break;
    default: modulationDefaults(); break;
    }
}

// Algorithm 24 is the one meant by the default. Other numbers would also come out as Er1, so
// callers test for Group::Reflections first, as updateParameter does.
ReflectionKind CVarUpCalc::reflectionKind(int algorithm)
{
    switch (algorithm) {
    case 25: return ReflectionKind::Er2;
    case 26: return ReflectionKind::Gate;
    case 27: return ReflectionKind::ReverseGate;
    default: return ReflectionKind::Er1;
    }
}

// Returns one of two weights and hands the other back through previous; they add up to 1. At 44100
// Hz, damp 1 gives 9 / 18, so both are 0.5, and damp 10 gives previous 1 with a result of 0. At
// other rates the pair is fixed at that same 1 and 0, so the damping parameter has no effect
// there.
double CVarUpCalc::dampPair(int damp, double& previous) const
{
    if (m_sampleRate != 44100) {
        previous = 1.0;
        return 0.0;
    }
    const double c = (std::clamp(damp, 1, 10) + 8) / 18.0;
    previous = c;
    return 1.0 - c;
}

// The last four arguments are parameter indices, not values. A section depends on both its
// frequency and its gain, so a change to either redesigns it, with equal settings for left and
// right. An index that matches none of the four does nothing, which lets updateDelay hand its
// leftover indices over. The first register of each triple is the one that registerDefaults sets
// to 128.
void CVarUpCalc::updateEq(int index, int lowFreq, int lowGain, int highFreq, int highGain)
{
    static constexpr std::uint8_t lowL[3] = {74, 73, 75}, lowR[3] = {61, 60, 62};
    static constexpr std::uint8_t highL[3] = {77, 76, 78}, highR[3] = {64, 63, 65};
    if (index == lowFreq || index == lowGain || index == kAll) {
        designFilter(1, 2, effective(lowFreq), effective(lowGain), 0, lowL);
        designFilter(1, 2, effective(lowFreq), effective(lowGain), 0, lowR);
    }
    if (index == highFreq || index == highGain || index == kAll) {
        designFilter(1, 3, effective(highFreq), effective(highGain), 0, highL);
        designFilter(1, 3, effective(highFreq), effective(highGain), 0, highR);
    }
}

// With a connection other than 0 the balance parameter is ignored and 127 stands in, which makes
// dry 0 and wet full before the group scaling. Gains become codes in which 512 is 1.0, rounded to
// nearest: a chorus at balance 64 in input mode 0 gets dry 0.7071 * 512, code 362, and wet 0.5,
// code 256. The same codes go to the varreg and the modreg pair, so the two stay in step.
void CVarUpCalc::updateDryWet()
{
    const int index = m_connection == 0 ? effective(9) : 127;
    double dry = dryOf(index);
    double wet = wetOf(index);
    const Group g = groupOf(m_algorithm);
    if (g == Group::Chorus || g == Group::Celeste || g == Group::Flanger) {
        // Input mode 0 sums both channels into one line: half the wet.
        dry *= 0.7071;
        if (effective(14) != 1)
            wet *= 0.5;
    } else if (g == Group::Drive || g == Group::Amp) {
        wet *= 0.5;
    }
    const int dryCode = static_cast<int>(dry * 512.0 + 0.5);
    const int wetCode = static_cast<int>(wet * 512.0 + 0.5);
    setCode(varreg::kDry, dryCode);
    setCode(varreg::kWet, wetCode);
    pushCoefficient(varreg::kDry);
    pushCoefficient(varreg::kWet);
    setCode(modreg::kDry, dryCode);
    setCode(modreg::kWet, wetCode);
    pushCoefficient(modreg::kDry);
    pushCoefficient(modreg::kWet);
    if (g == Group::Rotary) {
        // Horn and drum share the band, each at the wet gain; then the dry pair.
        for (int k = 0; k < 6; ++k) {
            setCode(modreg::kTapGain + k, k < 4 ? wetCode : dryCode);
            pushCoefficient(static_cast<std::uint8_t>(modreg::kTapGain + k));
        }
    }
}

// An index means something different in each group: 5 is the centre level in Delay L,C,R, the
// damping in Delay L,R and a tap time in echo. Outside cross delay the taps are placed relative to
// write positions read back from the registers, so registerDefaults must have run before.
void CVarUpCalc::updateDelay(int i)
{
    using namespace varreg;
    const Group g = groupOf(m_algorithm);
    const int base1 = addressReg(kWrite1);
    const int base2 = addressReg(kWrite2);
    const int index = m_connection == 0 ? effective(9) : 127;
    const double dry = dryOf(index);
    const double wet = wetOf(index);
    // A tap sits above its line's write position by the length of the delay: 3333 steps at 44100
    // Hz put it about 14699 samples past the base.
    const auto tapAt = [this](std::uint8_t reg, int base, int tenths) {
        setAddress(reg, base + samplesOf100us(tenths));
        pushAddress(reg);
    };
    // 64 means no feedback, and lower values make it negative. At 127 the code is 15875 / 16 - 500
    // = 492, just under the 512 that stands for 1.0; with lr it is 7875 / 32 = 246, half as much.
    // Integer division drops the fractions, so 1 gives 7 - 500 = -493 without lr.
    const auto feedbackCode = [](int v, bool lr) { return lr ? (v * 125 - 8000) / 32 : (v * 125 / 16) - 500; };
    // Sends the left-in gain and the twenty matrix entries together even if one changed, so a case
    // need not track which entries it touched.
    const auto pushMatrix = [this]() {
        for (int k = 0; k <= 20; ++k)
            pushCoefficient(static_cast<std::uint8_t>(kLeftIn + k));
    };
    double prev = 0.0;
    switch (g) {
    case Group::DelayLcr:
        switch (i) {
        case 0: tapAt(kTap3, base1, effective(0)); break;
        case 1: tapAt(kTap2, base1, effective(1)); break;
        case 2: tapAt(kTap4, base1, effective(2)); break;
        case 3: tapAt(kTap1, base1, effective(3)); break;
        case 4: setCode(kMatrix + 5, feedbackCode(effective(4), false)); pushMatrix(); break;
        case 6: {
            const double cur = dampPair(effective(6), prev);
            setMatrix(1, prev);
            setMatrix(2, cur);
            pushMatrix();
            break;
        }
        case 5:
        // The centre level is multiplied by the wet gain, so a change to either parameter has to
        // redo these entries. With connection 0 and the defaults of row 14, parameter 9 is 32 and
        // parameter 5 is 100: dry is 1.0, wet is 0.5, entries 14 and 18 get 0.25, and entries 15
        // and 19 get 100 / 127 * 0.25, about 0.197.
        case 9: {
            const double centre = effective(5) / 127.0;
            setCode(kLeftIn, 512);
            setMatrix(5, 1.0);
            setMatrix(12, dry);
            setMatrix(14, wet / 2);
            setMatrix(15, centre * wet / 2);
            setMatrix(16, dry);
            setMatrix(18, wet / 2);
            setMatrix(19, centre * wet / 2);
            pushMatrix();
            break;
        }
        default: updateEq(i, 12, 13, 14, 15); break;
        }
        break;
    case Group::DelayLr:
        switch (i) {
        case 0: tapAt(kTap3, base1, effective(0)); break;
        case 1: tapAt(kTap4, base2, effective(1)); break;
        case 2: tapAt(kTap1, base1, effective(2)); break;
        case 3: tapAt(kTap2, base2, effective(3)); break;
        // One parameter sets the feedback of both lines, so c6 and c9 get the same code. The
        // default of 87 gives (10875 - 8000) / 32 = 89.
        case 4: {
            const int code = feedbackCode(effective(4), true);
            setCode(kMatrix + 5, code);
            setCode(kMatrix + 8, code);
            pushMatrix();
            break;
        }
        case 5: {
            const double cur = dampPair(effective(5), prev);
            setMatrix(1, prev);
            setMatrix(2, cur);
            // The second pair is stored in mirrored order: entry 4 takes previous and entry 3 the
            // returned weight, whereas entry 1 takes previous and entry 2 the returned weight.
            // Swapping them would invert the damping of one line.
            setMatrix(4, prev);
            setMatrix(3, cur);
            pushMatrix();
            break;
        }
        case 9:
            setCode(kLeftIn, 512);
            setMatrix(8, 1.0);
            setMatrix(12, dry);
            setMatrix(14, wet / 2);
            setMatrix(16, dry);
            setMatrix(19, wet / 2);
            pushMatrix();
            break;
        default: updateEq(i, 12, 13, 14, 15); break;
        }
        break;
    case Group::Echo:
        switch (i) {
        case 0: tapAt(kTap1, base1, effective(0)); break;
        case 5: tapAt(kTap3, base1, effective(5)); break;
        case 2: tapAt(kTap2, base2, effective(2)); break;
        case 6: tapAt(kTap4, base2, effective(6)); break;
        case 1: setCode(kMatrix + 5, feedbackCode(effective(1), false)); pushMatrix(); break;
        case 3: setCode(kMatrix + 8, feedbackCode(effective(3), false)); pushMatrix(); break;
        case 4: {
            const double cur = dampPair(effective(4), prev);
            setMatrix(1, prev);
            setMatrix(2, cur);
            setMatrix(4, prev);
            setMatrix(3, cur);
            pushMatrix();
            break;
        }
        // Entries 13 and 18 get the whole wet gain, without the halving used in Delay L,C,R and
        // Delay L,R. Entries 14 and 19 are scaled by parameter 7, so 0 there silences those two
        // and leaves the others alone.
        case 7:
        case 9: {
            const double level2 = effective(7) / 127.0;
            setCode(kLeftIn, 512);
            setMatrix(8, 1.0);
            setMatrix(12, dry);
            setMatrix(13, wet);
            setMatrix(14, wet * level2);
            setMatrix(16, dry);
            setMatrix(18, wet);
            setMatrix(19, wet * level2);
            pushMatrix();
            break;
        }
        default: updateEq(i, 12, 13, 14, 15); break;
        }
        break;
    case Group::CrossDelay: {
        // Parameter 3 changes the routing as a whole. With 1 the two lines trade starting
        // positions and each feeds back onto itself; with 0 or 2 they feed each other. The starts
        // are worked out from it here because the write registers may still hold those of the
        // previous setting.
        const int select = effective(3);
        const int lineL = select == 1 ? 16385 : 1;
        const int lineR = select == 1 ? 1 : 16385;
        switch (i) {
        case 0:
        case 1:
            setAddress(kWrite1, lineL);
            setAddress(kWrite2, lineR);
            pushAddress(kWrite1);
            pushAddress(kWrite2);
            tapAt(kTap1, lineL, effective(0));
            tapAt(kTap3, lineL, effective(0));
            tapAt(kTap2, lineR, effective(1));
            tapAt(kTap4, lineR, effective(1));
            break;
        case 2: {
            // With the defaults of row 17 parameter 2 is 111 and select is 1: 111 * 125 / 16 is
            // 867, less 500 is 367, which goes to c6 and c9 while c7 and c10 get 0. Zeroing the
            // unused pair matters, since feedback from an earlier select value would otherwise
            // remain.
            const int code = feedbackCode(effective(2), false);
            const bool direct = select == 1;
            setCode(kMatrix + 5, direct ? code : 0); // c6: line 1 onto itself
            setCode(kMatrix + 8, direct ? code : 0); // c9: line 2 onto itself
            setCode(kMatrix + 6, direct ? 0 : code); // c7: line 2 into line 1
            setCode(kMatrix + 9, direct ? 0 : code); // c10: line 1 into line 2
            pushMatrix();
            break;
        }
        case 3:
            // Feedback, line positions and mix all depend on select, so each is redone. Parameter
            // 1 needs no call, because updateDelay(0) places the taps of both lines.
            updateDelay(2);
            updateDelay(0);
            updateDelay(9);
            break;
        case 4: {
            const double cur = dampPair(effective(4), prev);
            setMatrix(1, prev);
            setMatrix(2, cur);
            setMatrix(4, prev);
            setMatrix(3, cur);
            pushMatrix();
            break;
        }
        case 9: {
            // Select 2 closes the left-in gain, opens entry 5 and uses the whole wet gain; the
            // other settings do the reverse and halve the wet.
            const double w = select == 2 ? wet : wet / 2;
            setCode(kLeftIn, select == 2 ? 0 : 512);
            setMatrix(5, select == 2 ? 1.0 : 0.0);
            setMatrix(12, dry);
            setMatrix(15, w);
            setMatrix(16, dry);
            setMatrix(20, w);
            pushMatrix();
            break;
        }
        default: updateEq(i, 12, 13, 14, 15); break;
        }
        break;
    }
    default: break;
    }
}

// A full update holds pushes back while it runs, so that a half-computed set is not sent;
// selectAlgorithm and reloadAll, which pass kAll, then call pushAll. A single index is pushed as
// it is computed. In the chorus, reverb, karaoke and reflection groups index 9 goes to
// updateDryWet and is not forwarded to the group's helper.
void CVarUpCalc::updateParameter(int index)
{
    const Group g = groupOf(m_algorithm);
    if (index == kAll) {
        setPushSuspended(true);
        switch (g) {
        case Group::Chorus:
        case Group::Celeste:
        case Group::Flanger:
            chorusUpdateParameter(*this, chorusAlgorithm(m_algorithm), m_outputScale, kAll,
                                  varreg::kChorusAddressOffset, variationRightLine(*this));
            // Set again so that the pushes in updateDryWet are held back whatever state the chorus
            // helper left the flag in.
            setPushSuspended(true);
            updateDryWet();
            break;
        case Group::Reverb:
            reverbUpdateParameter(*this, reverbAlgorithm(m_algorithm), kAll);
            setPushSuspended(true);
            updateDryWet();
            break;
        case Group::DelayLcr:
        case Group::DelayLr:
        case Group::Echo:
        case Group::CrossDelay:
            // Index 8 is left out because no delay effect has a case for it. In cross delay index
            // 3 repeats the work of 0, 2 and 9, which ends in the same values.
            for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9})
                updateDelay(i);
            updateEq(kAll, 12, 13, 14, 15);
            break;
        case Group::TwoBandEq: updateEq(kAll, 0, 1, 2, 3); break;
        case Group::Karaoke:
            karaokeUpdateParameter(*this, kAll);
            updateDryWet();
            break;
        case Group::Reflections:
            reflectionUpdateParameter(*this, reflectionKind(m_algorithm), kAll);
            updateDryWet();
            break;
        case Group::None:
        case Group::Thru: break;
        default:
            updateModulation(kAll);
            setPushSuspended(true);
            break;
        }
        setPushSuspended(false);
        return;
    }
    switch (g) {
    case Group::Karaoke:
        if (index == 9)
            updateDryWet();
        else
            karaokeUpdateParameter(*this, index);
        break;
    case Group::Reflections:
        if (index == 9)
            updateDryWet();
        else
            reflectionUpdateParameter(*this, reflectionKind(m_algorithm), index);
        break;
    case Group::Chorus:
    case Group::Celeste:
    case Group::Flanger:
        // Index 14 needs both calls: it decides whether updateDryWet halves the wet gain, and the
        // chorus helper takes it too.
        if (index == 9 || index == 14)
            updateDryWet();
        if (index != 9)
            chorusUpdateParameter(*this, chorusAlgorithm(m_algorithm), m_outputScale, index,
                                  varreg::kChorusAddressOffset, variationRightLine(*this));
        break;
    case Group::Reverb:
        if (index == 9)
            updateDryWet();
        else
            reverbUpdateParameter(*this, reverbAlgorithm(m_algorithm), index);
        break;
    case Group::DelayLcr:
    case Group::DelayLr:
    case Group::Echo:
    case Group::CrossDelay: updateDelay(index); break;
    case Group::TwoBandEq: updateEq(index, 0, 1, 2, 3); break;
    case Group::None:
    case Group::Thru: break;
    default: updateModulation(index); break;
    }
}

// Reverb and karaoke use their own address list; the other groups, reflections included, use the
// 27 registers from 36 to 62. Both coefficient lists go out whatever the algorithm, followed by
// each register from kLeftIn to kLast, so codes that were cleared also replace what the previous
// algorithm had sent.
void CVarUpCalc::pushAll()
{
    std::uint8_t addresses[27];
    for (int k = 0; k < 27; ++k)
        addresses[k] = static_cast<std::uint8_t>(36 + k);
    const Group g = groupOf(m_algorithm);
    if (g == Group::Reverb || g == Group::Karaoke)
        pushAddresses(kReverbAddressCount, kReverbAddresses);
    else
        pushAddresses(27, addresses);
    pushCoefficients(kReverbCoefficientCount, kReverbCoefficients);
    pushCoefficients(kChorusCoefficientCount, kChorusCoefficients);
    for (int k = varreg::kLeftIn; k <= modreg::kLast; ++k)
        pushCoefficient(static_cast<std::uint8_t>(k));
}

// The order matters: updateDryWet and updateDelay read m_connection, the group lookups read
// m_algorithm, the chorus update takes m_outputScale, and the defaults must be in m_effective
// before updateParameter computes from them.
void CVarUpCalc::selectAlgorithm(int algorithm, int connection)
{
    m_connection = static_cast<std::uint8_t>(connection);
    m_algorithm = static_cast<std::uint16_t>(algorithm);
    m_outputScale = chorusOutputScale(chorusAlgorithm(algorithm));
    // The sets follow number ranges: 0 up to 21, 1 for the phasers 22 and 23, 2 for 24 to 31 and 3
    // from 32 on.
    m_formatSet = static_cast<std::uint8_t>(algorithm >= 32 ? 3 : algorithm >= 24 ? 2 : algorithm >= 22 ? 1 : 0);
    (void)variationParamSet(algorithm).copyDefaults(m_effective); // byte count
    registerDefaults();
    updateParameter(kAll);
    pushAll();
}

// Unlike selectAlgorithm this leaves m_effective alone, so the current parameter values survive
// while the registers are derived again. Results that depend on m_sampleRate, such as the damping
// weights, then match the current rate.
void CVarUpCalc::reloadAll()
{
    registerDefaults();
    updateParameter(kAll);
    pushAll();
}

} // namespace tess::kvsyn::kveff::tavom1
