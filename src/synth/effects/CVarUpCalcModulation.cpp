// The variation calculator's modulation, drive, filter and reflection groups.

#include <algorithm>
#include <cmath>

#include "synth/effects/CVarUpCalc.h"
#include "synth/effects/ChorusNetwork.h"
#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

using namespace modreg;

constexpr std::uint8_t kF1[3] = {kFirst1, kFirst1 + 1, kFirst1 + 2};
constexpr std::uint8_t kF2[3] = {kFirst1 + 3, kFirst1 + 4, kFirst1 + 5};
constexpr std::uint8_t kF3[3] = {kFirst1 + 6, kFirst1 + 7, kFirst1 + 8};
constexpr std::uint8_t kF4[3] = {kFirst1 + 9, kFirst1 + 10, kFirst1 + 11};
constexpr std::uint8_t kS1[5] = {kSecond, kSecond + 1, kSecond + 2, kSecond + 3, kSecond + 4};

// Amp simulator rows: input high-pass frequency, low shelf frequency and gain,
// mid peak frequency, gain and width.
struct AmpRow {
    int hpf, shelfFrequency, shelfGain, peakFrequency, peakGain, width;
};
constexpr AmpRow kAmpRows[4] = {
    {8, 16, 70, 40, 68, 20}, {4, 12, 72, 36, 70, 30}, {12, 20, 66, 44, 72, 15}, {6, 14, 74, 38, 66, 40}};

// The phase-difference code of the chorus block.
int phaseCode(int v) { return (64 - v) * 512 / 60; }

} // namespace

void CVarUpCalc::modulationDefaults()
{
    // Flat sections until a parameter designs them; unity output level.
    for (const std::uint8_t* f : {kF1, kF2, kF3, kF4})
        setCode(f[0], 128);
    setCode(kS1[0], 128);
    setCode(kLevel, 128);
    setCode(kWet, 512);
    setAddress(kWrite, 1);
    const Group g = groupOf(m_algorithm);
    if (g == Group::Drive) {
        const bool overdrive = m_algorithm == 29;
        designFilter(1, 1, overdrive ? 8 : 0, 70, 0, kF1);
        designFilter(1, 0, overdrive ? 44 : 54, 70, 0, kF2);
    }
}

void CVarUpCalc::updateSymphonic(int index)
{
    // The celeste network: taps at the delay offset, two depth sets, no feedback.
    const int depth = effective(1);
    switch (index) {
    case 0:
        setCode(9, chorusLfoCode(effective(0)));
        pushCoefficient(9);
        break;
    case 1:
        setCode(26, 128 * std::min(127, depth * 5 / 4) / 127);
        setCode(40, 128 * std::min(127, depth * 5 / 4) / 127);
        setCode(55, 128 * (depth * 3 / 8) / 127);
        for (int r : {26, 40, 55})
            pushCoefficient(static_cast<std::uint8_t>(r));
        break;
    case 2: {
        const int off = varreg::kChorusAddressOffset;
        const int c = samplesOf100us(chorusDelayTenths(effective(2)));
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

void CVarUpCalc::updateReflections()
{
    const int type = effective(0);
    const double room = 0.5 + 1.5 * std::clamp<int>(effective(1), 0, 44) / 44.0;
    const int start = addressReg(kWrite) + samplesOf100us(reverbDelayTenths(effective(3)));
    const double decay = 0.75 + 0.02 * std::clamp<int>(effective(10), 0, 10);
    for (int j = 0; j < kTaps; ++j) {
        // Tap times (10 us) spread over 4..49 ms, later types further apart.
        const int time = static_cast<int>((400 + 350 * j) * (1.0 + 0.15 * type));
        int address = start + static_cast<int>(room * samplesOf10us(time));
        double level = 0.0;
        switch (m_algorithm) {
        case 26: level = 0.45; break;                        // gate: flat then cut
        case 27: level = 0.1 + 0.05 * j; break;              // reverse: rising
        default: level = 0.8 * std::pow(decay, j); break;    // early reflections
        }
        if (address > 0x1FFFF - 1) {
            address = 0x1FFFF - 1; // beyond the memory: silent tap at its end
            level = 0.0;
        }
        setAddress(kTap + j, address);
        setCode(kTapGain + j, static_cast<int>((j % 3 == 1 ? -level : level) * 512.0));
        pushAddress(static_cast<std::uint8_t>(kTap + j));
        pushCoefficient(static_cast<std::uint8_t>(kTapGain + j));
    }
}

void CVarUpCalc::updateModulation(int index)
{
    const Group g = groupOf(m_algorithm);
    if (g == Group::Symphonic) {
        updateSymphonic(index);
        return;
    }
    if (index == kAll) {
        for (int i = 0; i < 16; ++i)
            if (paramSet(m_algorithm).ranges[i].max != 0)
                updateModulation(i);
        return;
    }
    const int v = effective(index);
    const auto code = [this](int reg, int c) {
        setCode(reg, c);
        pushCoefficient(static_cast<std::uint8_t>(reg));
    };
    switch (g) {
    case Group::Tremolo:
    case Group::AutoPan:
    case Group::Rotary:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); break;
        case 1:
            if (g == Group::Rotary) {
                code(kDepthA, std::min(4 * v, 127) * 256 / 127);
                code(kDepthB, v); // depth / 2 samples
                code(kPhase, 256); // the rotor's sides a quarter cycle apart
            } else {
                code(kDepthA, v * 512 / 127);
            }
            break;
        case 2:
            if (g == Group::Tremolo || effective(3) == 3 || effective(3) == 4)
                code(kDepthB, 2 * v); // depth / 4 samples
            else
                code(kDepthB, 0);
            break;
        case 3: code(kMode, v); updateModulation(2); break;
        case 13: code(kPhase, phaseCode(v)); break;
        case 14: code(kMode, v); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::Phaser:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); break;
        case 1:
        case 2: {
            const int centre = 512 * effective(2) / 127;
            code(kCentre, centre);
            code(kSweep, (512 - centre) * effective(1) / 127);
            break;
        }
        case 3: code(kFeedback, ((v * 125 / 16) - 500) / 2); break;
        case 9: updateDryWet(); break;
        case 10: code(kStages, m_algorithm == 23 ? 2 * v : v); break;
        case 12: code(kPhase, phaseCode(v)); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::AutoWah:
        switch (index) {
        case 0: code(kLfoRate, chorusLfoCode(v)); break;
        case 1: code(kSweep, 512 * v / 127); break;
        case 2: code(kCentre, 512 * v / 127); break;
        case 3: code(kResonance, 5120 / std::max(v, 10)); break;
        case 9: updateDryWet(); break;
        default: updateEq(index, 5, 6, 7, 8); break;
        }
        break;
    case Group::Drive:
    case Group::Amp: {
        const bool amp = g == Group::Amp;
        const int levelIndex = amp ? 3 : 4;
        if (index == 0) {
            code(kDrive, v * 499 / 127 + 13);
        } else if (index == levelIndex) {
            code(kLevel, v == 0 ? 0 : std::max(1, v * 128 / 127));
        } else if (index == 9) {
            updateDryWet();
        } else if (index == 10) {
            code(kEdge, (127 - v) * 4);
        } else if (!amp && (index == 1 || index == 2)) {
            designFilter(1, 2, effective(1), effective(2), 0, kF3);
        } else if (!amp && index == 3) {
            designFilter(1, 0, v, 67, 0, kF4);
        } else if (!amp && index >= 6 && index <= 8) {
            designFilter(2, 10, effective(6), effective(7), effective(8), kS1);
        } else if (amp && index == 1) {
            const AmpRow& row = kAmpRows[std::clamp(v, 0, 3)];
            designFilter(1, 1, row.hpf, 64, 0, kF1);
            designFilter(1, 2, row.shelfFrequency, row.shelfGain, 0, kF3);
            designFilter(2, 10, row.peakFrequency, row.peakGain, row.width, kS1);
            updateModulation(2);
        } else if (amp && index == 2) {
            const int type = effective(1);
            designFilter(1, 0, v, type == 1 ? 62 : type == 3 ? 69 : 70, 0, kF4);
        }
        break;
    }
    case Group::ThreeBandEq:
        if (index == 0 || index == 5) {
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
    case Group::Karaoke:
        switch (index) {
        case 0:
            setAddress(kTap, addressReg(kWrite) + std::max(1, samplesOf100us(reverbDelayTenths(v))));
            pushAddress(kTap);
            code(kTapGain, 512);
            break;
        case 1: code(kFeedback, (v * 125 - 8000) / 32); break;
        case 2: designFilter(1, 1, v, 64, 0, kF1); break;
        case 3: designFilter(1, 0, v, 64, 0, kF2); break;
        case 9: updateDryWet(); break;
        default: break;
        }
        break;
    case Group::Reflections:
        switch (index) {
        case 0:
        case 1:
        case 3:
        case 10: updateReflections(); break;
        case 4: code(kFeedback, ((v * 125 / 16) - 500) / 2); break;
        case 5: designFilter(1, 1, v, 64, 0, kF1); break;
        case 6: designFilter(1, 0, v, 64, 0, kF2); break;
        case 9: updateDryWet(); break;
        default: break; // diffusion, density and high damp: not modelled
        }
        break;
    default: break;
    }
}

} // namespace tess::kvsyn::kveff::tavom1
