// The variation calculator's modulation, drive and filter groups.

#include <algorithm>
#include <cmath>

#include "synth/effects/CVarUpCalc.h"
#include "synth/effects/ChorusNetwork.h"
#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

using namespace modreg;

// Register triples in the order b0, b1, a1 of a first-order section. kF1 to kF4 are neighbouring
// triples, so moving kFirst1 moves the four together.
constexpr std::uint8_t kF1[3] = {kFirst1, kFirst1 + 1, kFirst1 + 2};
constexpr std::uint8_t kF2[3] = {kFirst1 + 3, kFirst1 + 4, kFirst1 + 5};
constexpr std::uint8_t kF3[3] = {kFirst1 + 6, kFirst1 + 7, kFirst1 + 8};
constexpr std::uint8_t kF4[3] = {kFirst1 + 9, kFirst1 + 10, kFirst1 + 11};
constexpr std::uint8_t kS1[5] = {kSecond, kSecond + 1, kSecond + 2, kSecond + 3, kSecond + 4};

// Amp simulator rows by amp type: kind, frequency and gain of three
// first-order sections, then frequency, gain and width of the peaking
// section (13 bytes).
struct AmpRow {
    // Kinds and numbers are those of designCoefficients: 1, 2 and 3 are high-pass, low shelf and
    // high shelf, a gain counts dB from 64 (70 is +6 dB), and a width of 20 means a Q of 2.
    std::uint8_t kind1, freq1, gain1, kind2, freq2, gain2, kind3, freq3, gain3, peakFreq, peakGain, width, spare;
};
constexpr AmpRow kAmpRows[4] = {{1, 8, 64, 2, 16, 70, 3, 50, 60, 40, 68, 20, 0},
                                {1, 4, 64, 2, 12, 72, 3, 46, 58, 36, 70, 30, 0},
                                {1, 12, 64, 2, 20, 66, 3, 54, 62, 44, 72, 15, 0},
                                {1, 6, 64, 2, 14, 74, 3, 48, 56, 38, 66, 40, 0}};

// The phase-difference code of the chorus block.
int phaseCode(int v) { return (64 - v) * 512 / 60; }

// Signed amplitude code: -v/127 of full scale, 127 and -127 as 513 and 511.
int amplitudeCode(int v)
{
    // The two ends are taken before the division, which would give -512 and 512 there. In between
    // it truncates towards zero: 64 gives -258 and -64 gives 258.
    if (v >= 127)
        return 513;
    if (v <= -127)
        return 511;
    return -512 * v / 127;
}

// LFO smoothing per four-frame update: slow LFOs are rounded more.
int smoothingCode(int rate) { return 64 + 3 * std::clamp(rate, 0, 127); }

// Auto wah cutoff offset 0..127 as a code of the exponential map (192..512:
// 3 to 8 octaves above 1/256).
int wahCutoffCode(int offset) { return 192 + std::clamp(offset, 0, 127) * 320 / 127; }

// Maps 127 to 128, the unity level modulationDefaults sets, and 64 to 64. A non-zero input cannot
// fall to the mute code 0.
int driveLevelCode(int v) { return v == 0 ? 0 : std::max(1, v * 128 / 127); }

// The rotary speaker's horn/drum crossover (frequency number 36, 1.1 kHz).
constexpr int kCrossoverFrequency = 36;
// The drum turns a little slower than the horn.
constexpr int kDrumRateSteps = 4;

// The symphonic's second accumulator, a few rate steps below the first.
constexpr int kSymphonicRateSteps = 6;

// Auto pan phase codes (LFO 1, LFO 2) by direction.
constexpr int kPanPhase[6][2] = {{64, 124}, {84, 64}, {64, 84}, {94, 64}, {64, 94}, {64, 124}};

} // namespace

// Divides five by the sum of the powers 0 to 4 of x, where x is the clip code 255 - edge over 128.
// Edge 127 gives x = 1, a sum of 5 and code 512; edge 0 gives a sum of about 30.6 and code 83. The
// clip registers written for parameter 10 must keep using the same 255 - edge, or level and
// clipping drift apart.
int CVarUpCalc::driveMakeUpCode(int edge)
{
    const double x = (255 - std::clamp(edge, 0, 127)) / 128.0;
    return static_cast<int>(512.0 * 5.0 / (1.0 + x + x * x + x * x * x + x * x * x * x));
}

// The flat codes are written first and the group's fixed filters last, so that the Drive and
// Rotary designs replace them.
void CVarUpCalc::modulationDefaults()
{
    // Flat sections until a parameter designs them; unity output level;
    // LFOs unsmoothed and unclipped.
    for (const std::uint8_t* f : {kF1, kF2, kF3, kF4})
        setCode(f[0], 128);
    setCode(kS1[0], 128);
    setCode(kLevel, 128);
    setCode(kWet, 512);
    setCode(kSmooth, 512);
    setCode(kSmooth2, 512);
    setCode(kShape, 128);
    const Group g = groupOf(m_algorithm);
    if (g == Group::Drive) {
        const bool overdrive = m_algorithm == 29;
        // High-pass then low-pass, each at +6 dB: 50 Hz and 3200 Hz for algorithm 29, 20 Hz and 10
        // kHz for the other drives. The drive branches of updateModulation design kF3, kF4 and
        // kS1, so these two sections keep what is set here.
        designFilter(1, 1, overdrive ? 8 : 0, 70, 0, kF1);
        designFilter(1, 0, overdrive ? 44 : 54, 70, 0, kF2);
    }
    // Kind 0 is the low-pass and gain 64 is 1.0; frequency number 36 is 1200 Hz in the filter
    // table.
    if (g == Group::Rotary)
        designFilter(1, 0, kCrossoverFrequency, 64, 0, kF1);
}

// Drives the chorus network's registers: coefficients keep the chorus numbers, addresses are moved
// up by kChorusAddressOffset. It handles kAll itself by calling back for 0, 1, 2 and 9, and hands
// indices it does not know to the EQ.
void CVarUpCalc::updateSymphonic(int index)
{
    // The celeste network: taps at the delay offset, two depth sets, no feedback.
    const int depth = effective(1);
    switch (index) {
    case 0:
        // Two accumulators: the second tap pair turns a little slower.
        setCode(9, chorusLfoCode(effective(0)));
        // Rates up to 6 give code 0 here. ChorusNetwork::stepLfo then sees no second increment and
        // lets the third tap follow the first accumulator.
        setCode(104, chorusLfoCode(std::max(0, effective(0) - kSymphonicRateSteps)));
        pushCoefficient(9);
        pushCoefficient(104);
        break;
    case 1:
        // The first two taps swing 5/4 of the depth, capped at 127, and the third 3/8 of it. Depth
        // 80 gives codes 100, 100 and 30; from depth 102 on the first two stay at 128.
        setCode(26, 128 * std::min(127, depth * 5 / 4) / 127);
        setCode(40, 128 * std::min(127, depth * 5 / 4) / 127);
        setCode(55, 128 * (depth * 3 / 8) / 127);
        for (int r : {26, 40, 55})
            pushCoefficient(static_cast<std::uint8_t>(r));
        break;
    case 2: {
        const int off = varreg::kChorusAddressOffset;
        const int c = samplesOf100us(chorusDelayTenths(effective(2)));
        // Both channels read one mono line. Its write slot is 1 (address 27) and the right channel
        // writes at 0, a slot the left write covers on a later frame, so the taps must lie above
        // slot 1. The second taps sit 64 and 128 samples beyond the first, which makes left and
        // right differ.
        setAddress(9 + off, 1 + c + 1);
        setAddress(19 + off, 1 + c + 65);
        setAddress(22 + off, 0);
        setAddress(14 + off, c + 2);
        setAddress(25 + off, c + 130);
        setCode(80, 512);
        pushCoefficient(80);
        for (int r : {9, 19, 22, 14, 25})
            pushAddress(static_cast<std::uint8_t>(r + off));
        break;
    }
    case 9: updateDryWet(); break;
    case kAll: {
        const int gain = 48 * 512 / 64;
        for (int r : {96, 97, 105, 106})
            setCode(r, gain);
        // Feedback is zero in both lines; address 27 has to be in place because the tap addresses
        // in case 2 count from slot 1.
        setCode(66, 0);
        setCode(79, 0);
        setAddress(27 + varreg::kChorusAddressOffset, 1);
        for (int i : {0, 1, 2, 9})
            updateSymphonic(i);
        updateEq(kAll, 5, 6, 7, 8);
        break;
    }
    default: updateEq(index, 5, 6, 7, 8); break;
    }
}

// Turns one parameter into register codes and pushes them. Symphonic leaves before the kAll test
// because it has its own kAll; for the other groups kAll calls back for every index whose range
// has a non-zero maximum, and for none if the set has no ranges.
void CVarUpCalc::updateModulation(int index)
{
    const Group g = groupOf(m_algorithm);
    if (g == Group::Symphonic) {
        updateSymphonic(index);
        return;
    }
    if (index == kAll) {
        const CUpPrm set = paramSet(m_algorithm);
        for (int i = 0; i < 16; ++i)
            if (set.ranges && set.ranges[i].max != 0)
                updateModulation(i);
        return;
    }
    // Read after the kAll branch has returned, so that kAll is not looked up as a parameter index.
    const int v = effective(index);
    const auto code = [this](int reg, int c) {
        setCode(reg, c);
        pushCoefficient(static_cast<std::uint8_t>(reg));
    };
    switch (g) {
    case Group::Tremolo:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); code(kSmooth, smoothingCode(v)); break;
        case 1: code(kDepthA, amplitudeCode(v)); break;
        case 2: code(kDepthB, 2 * v); break; // depth / 4 samples
        case 13: code(kPhase, phaseCode(v)); break;
        case 14: code(kMode, v); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::AutoPan: {
        // Read ahead of the switch because depth (1) and the second depth (2) depend on the
        // direction too; this is why case 3 ends by running both again.
        const int direction = std::clamp<int>(effective(3), 0, 5);
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); code(kSmooth, smoothingCode(v)); break;
        // Direction 5 turns the sign of the amplitude: depth 100 gives 403 instead of -403.
        case 1: code(kDepthA, direction > 4 ? -amplitudeCode(v) : amplitudeCode(v)); break;
        case 2: code(kDepthB, direction == 3 || direction == 4 ? 2 * v : 0); break;
        case 3:
            code(kMode, direction);
            // A table entry of 64 is no shift and 94 gives -256, a quarter turn, so directions 3
            // and 4 differ in which LFO is shifted.
            code(kPhase1, phaseCode(kPanPhase[direction][0]));
            code(kPhase, phaseCode(kPanPhase[direction][1]));
            // L/R switches: the triangle at full-scale gain clips to a
            // near-square.
            code(kShape, direction == 5 ? 512 : 128);
            updateModulation(1);
            updateModulation(2);
            break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    }
    case Group::Rotary:
        switch (index) {
        case 0: {
            const int drum = std::max(0, v - kDrumRateSteps);
            code(kLfoRate, chorusLfoCode(v));
            code(kLfoRate2, chorusLfoCode(drum));
            code(kSmooth, smoothingCode(v));
            code(kSmooth2, smoothingCode(drum));
            code(kPhase1, 0);
            code(kPhase, 256); // the right taps a quarter turn behind
            break;
        }
        case 1: {
            // The amplitude saturates from v = 32 on, while the tap depths below go on growing to
            // 508 at 127.
            const int am = amplitudeCode(std::min(4 * v, 127));
            for (int r : {kDepthA, kDepthC, kDepthD})
                code(r, am);
            for (int t = 0; t < 4; ++t)
                code(kTapDepth + t, 4 * v); // depth / 2 samples
            break;
        }
        case 9: updateDryWet(); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::Phaser:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); break;
        case 1:
        case 2: {
            // The sweep is a share of the room between centre and 512, so their sum cannot pass
            // 512: parameter 2 at 64 gives centre 258, and full depth then gives sweep 254. Both
            // codes depend on parameter 2, hence the shared case.
            const int centre = 512 * effective(2) / 127;
            code(kCentre, centre);
            code(kSweep, (512 - centre) * effective(1) / 127);
            break;
        }
        // 64 is the zero point: 0 gives -500, 64 gives 0 and 127 gives 492.
        case 3: code(kFeedback, (v * 125 / 16) - 500); break;
        case 9: updateDryWet(); break;
        case 10: code(kStages, m_algorithm == 23 ? 2 * v : v); break;
        case 12: code(kPhase, phaseCode(v)); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::AutoWah:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); break;
        case 1:
        case 2: {
            // Here the sweep is zero or negative, its size being a share of the distance from base
            // to 512: offset 0 at full depth gives 192 and -320.
            const int base = wahCutoffCode(effective(2));
            code(kCentre, base);
            code(kSweep, (base - 512) * effective(1) / 127);
            break;
        }
        // The test keeps zero out of the division and replaces the -512 that 10 would give; 11
        // gives -465 and 120 gives -42.
        case 3: code(kResonance, v > 10 ? -5120 / v : 513); break;
        case 9: updateDryWet(); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::Drive:
    case Group::Amp: {
        const bool amp = g == Group::Amp;
        const int levelIndex = amp ? 3 : 4;
        if (index == 0 || index == levelIndex) {
            // Runs from 13 at drive 0 to 512 at 127, so the drive gain does not reach zero.
            const int drive = effective(0) * 499 / 127 + 13;
            code(kDrive, drive);
            code(kDriveRight, drive);
            code(kLevel, driveLevelCode(effective(levelIndex)));
        } else if (index == 9) {
            updateDryWet();
        } else if (index == 10) {
            code(kClip, 512);
            for (int k = 1; k <= 4; ++k)
                code(kClip + k, 255 - v);
            code(kClip + 5, driveMakeUpCode(v));
        } else if (!amp && (index == 1 || index == 2)) {
            // Either parameter changes the whole design, so both are read afresh whichever index
            // came in.
            designFilter(1, 2, effective(1), effective(2), 0, kF3);
        } else if (!amp && index == 3) {
            designFilter(1, 0, v, 67, 0, kF4);
        } else if (!amp && index >= 6 && index <= 8) {
            designFilter(2, 10, effective(6), effective(7), effective(8), kS1);
        } else if (amp && index == 1) {
            // The clamp keeps the row index inside the table. Parameter 2 is run again at the end
            // because the gain of its low-pass depends on the type: -2 dB for type 1, +5 dB for
            // type 3, otherwise +6 dB.
            const AmpRow& row = kAmpRows[std::clamp(v, 0, 3)];
            designFilter(1, row.kind1, row.freq1, row.gain1, 0, kF1);
            designFilter(1, row.kind2, row.freq2, row.gain2, 0, kF2);
            designFilter(1, row.kind3, row.freq3, row.gain3, 0, kF3);
            designFilter(2, 10, row.peakFreq, row.peakGain, row.width, kS1);
            updateModulation(2);
        } else if (amp && index == 2) {
            const int type = effective(1);
            designFilter(1, 0, v, type == 1 ? 62 : type == 3 ? 69 : 70, 0, kF4);
        }
        break;
    }
    case Group::ThreeBandEq:
        if (index == 0 || index == 5) {
            // The gain is split over two shelves in dB, the second taking what the halving drops:
            // 75 (+11 dB) becomes 69 and 70, that is +5 and +6 dB, and 53 becomes 59 and 58.
            const int half = (effective(0) - 64) / 2;
            designFilter(1, 2, effective(5), 64 + half, 0, kF1);
            designFilter(1, 2, effective(5), effective(0) - half, 0, kF2);
        } else if (index >= 1 && index <= 3) {
            designFilter(2, 10, effective(1), effective(2), effective(3), kS1);
        } else if (index == 4 || index == 6) {
            const int half = (effective(4) - 64) / 2;
            designFilter(1, 3, effective(6), 64 + half, 0, kF3);
            designFilter(1, 3, effective(6), effective(4) - half, 0, kF4);
        }
        break;
    default: break;
    }
}

} // namespace tess::kvsyn::kveff::tavom1
