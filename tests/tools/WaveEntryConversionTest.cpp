// What the converter writes into a wave entry for a zone's generators: level,
// pan, the envelope's hold, sustain and release, the loop mode, the scale
// tuning, the modulation envelope and the filter, melodic and in the kit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertedImage.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::tooltest {
namespace {

namespace lay = kvsyn::pelmar::layout;

TEST(WaveEntryConversionTest, LevelPanAndLoopBytes)
{
    // Attenuation in centibels x 0.4 in 3.763 cB steps, plus 44 steps of
    // headroom and half a resonance peak; the kit's entries 32 steps louder
    // (the drum setup's default level takes them away again). Pan -500..500
    // onto 1..127 around 64.
    struct Case {
        const char* what;
        Gens gens;
        std::uint16_t loopMode;
        int level, kitLevel, pan, loopByte;
    };
    const Case cases[] = {
        {"defaults", {}, 1, 44, 12, 64, 0},
        {"attenuation 100 cB", {{48, 100}}, 1, 55, 23, 64, 0},
        {"attenuation 500 cB", {{48, 500}}, 1, 97, 65, 64, 0},
        {"pan left", {{17, -250}}, 1, 44, 12, 33, 0},
        {"pan right", {{17, 250}}, 1, 44, 12, 95, 0},
        {"pan hard left", {{17, -500}}, 1, 44, 12, 1, 0},
        {"pan hard right", {{17, 500}}, 1, 44, 12, 127, 0},
        {"pan past hard left", {{17, -700}}, 1, 44, 12, 1, 0},
        {"played once", {}, 0, 44, 12, 64, 1},
        {"loops until released", {}, 3, 44, 12, 64, 0},
        // Half of a resonance peak's decibels above the flat 3.01 dB: Q 100 cB
        // 3.5 dB (9 steps); Q 20 cB none.
        {"resonance 100 cB", {{9, 100}}, 1, 53, 21, 64, 0},
        {"resonance 20 cB", {{9, 20}}, 1, 44, 12, 64, 0},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens, .loopMode = c.loopMode});
        EXPECT_EQ(img.entry(0)[lay::kWLevel], c.level) << c.what;
        EXPECT_EQ(img.entry(1)[lay::kWLevel], c.kitLevel) << c.what;
        EXPECT_EQ(img.entry(0)[lay::kWPan], c.pan) << c.what;
        EXPECT_EQ(img.waveRecord()[lay::kRLoopMode], c.loopByte) << c.what;
    }
}

TEST(WaveEntryConversionTest, EnvelopeHoldSustainAndRelease)
{
    // Amplitude section: attack from silence to level 0; with a hold, decay 1
    // back to level 0 is the hold (half the code range at its rate) and decay
    // 2 falls to the sustain; without one, decay 1 falls to the sustain. The
    // decay counts 100 dB, the renderer's range 95.96 dB. One release rate
    // whatever the pedal.
    struct Case {
        const char* what;
        Gens gens;
        int decay1, decay2, level2, level3, release;
    };
    using tools::decayRateForSeconds;
    using tools::releaseRateForSeconds;
    const int quickDecay = decayRateForSeconds(0.001 * 0.9596);
    const int quickRelease = releaseRateForSeconds(0.001);
    const Case cases[] = {
        {"no hold, full sustain", {}, quickDecay, 127, 0, 0, quickRelease},
        {"sustain 200 cB", {{36, -1200}, {37, 200}}, decayRateForSeconds(0.5 * 0.9596), 127, 53, 53, quickRelease},
        {"silent sustain", {{37, 1000}}, quickDecay, 127, 255, 255, quickRelease},
        {"sustain just above silence", {{37, 990}}, quickDecay, 127, 254, 254, quickRelease},
        {"hold 1 s, decay 0.5 s",
         {{35, 0}, {36, -1200}, {37, 200}},
         decayRateForSeconds(1.0 * 0xFF000 / 0x80000),
         decayRateForSeconds(0.5 * 0.9596),
         0,
         53,
         quickRelease},
        {"release 1 s", {{38, 0}}, quickDecay, 127, 0, 0, releaseRateForSeconds(1.0)},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens});
        for (int g : {0, 1}) {
            const std::uint8_t* e = img.entry(g);
            EXPECT_EQ(e[lay::kSAmpRates + 1], c.decay1) << c.what;
            EXPECT_EQ(e[lay::kSAmpRates + 2], c.decay2) << c.what;
            EXPECT_EQ(e[lay::kSAmpRates + 3], 0) << c.what; // no rate 4
            EXPECT_EQ(e[lay::kSAmpRates + 4], c.release) << c.what;
            EXPECT_EQ(e[lay::kSAmpRates + 5], c.release) << c.what;
            EXPECT_EQ(e[lay::kSAmpLevels], 255) << c.what;
            EXPECT_EQ(e[lay::kSAmpLevels + 1], 0) << c.what;
            EXPECT_EQ(e[lay::kSAmpLevels + 2], c.level2) << c.what;
            EXPECT_EQ(e[lay::kSAmpLevels + 3], c.level3) << c.what;
            // Level by velocity: the image's first curve at full depth.
            EXPECT_EQ(lay::u16(e + lay::kSAmpCurves + 4), 0) << c.what;
            EXPECT_EQ(e[lay::kSAmpDepths + 1], 0xF0) << c.what;
        }
    }
}

TEST(WaveEntryConversionTest, VelocityCurvesFollowTheDefaultModulators)
{
    const ConvertedImage img = convert(Sf2Builder{});
    const std::uint8_t* b = img.bank();
    ASSERT_EQ(lay::u32(b + lay::kHCurveCount), 2u);
    const std::uint8_t* level = b + lay::u32(b + lay::kHCurveArea);
    const std::uint8_t* cutoff = level + 128;
    // Level: -40 log10(v / 127) dB read as twice the signed byte in 0.376 dB
    // steps: velocity 127 none, 64 about 12 dB (16 x 2 steps), 1 about 84 dB.
    EXPECT_EQ(level[126], 0);
    EXPECT_EQ(static_cast<std::int8_t>(level[63]), -16);
    EXPECT_EQ(static_cast<std::int8_t>(level[0]), -112);
    // Cutoff: nothing below velocity 64; from there -2400 x (127 - v) / 127
    // cents at 75 a step.
    EXPECT_EQ(cutoff[62], 0);
    EXPECT_EQ(static_cast<std::int8_t>(cutoff[63]), -16);
    EXPECT_EQ(cutoff[126], 0);
}

TEST(WaveEntryConversionTest, TuningModulationEnvelopeAndFilter)
{
    struct Case {
        const char* what;
        Gens gens;
        std::vector<std::array<std::uint16_t, 5>> mods;
        int keyFollow, pitchPeak, pitchHeld, filterType, cutoff, resonance, cutoffCurve, cutoffDepth;
    };
    constexpr int kNone = 0xFFFF;
    const std::array<std::uint16_t, 5> noVelocityCutoff = {0x0102, 8, 0, 0x0D02, 0};
    const Case cases[] = {
        {"defaults: open filter", {}, {}, 0, 0, 0, 8, 19200, 16, kNone, 0},
        {"half-semitone keys", {{56, 50}}, {}, 1, 0, 0, 8, 19200, 16, kNone, 0},
        {"keys at one pitch", {{56, 0}}, {}, 5, 0, 0, 8, 19200, 16, kNone, 0},
        {"modulation envelope to pitch", {{7, 1200}, {29, 500}}, {}, 0, 1200, 600, 8, 19200, 16, kNone, 0},
        // The image's pitch envelope reaches two octaves either way.
        {"modulation envelope to pitch, past two octaves down",
         {{7, -3000}, {29, 500}},
         {},
         0,
         -2400,
         -1200,
         8,
         19200,
         16,
         kNone,
         0},
        // 261.6 Hz: 2 sin(pi f / 44100) = 0.03727, 19200 + 1200 log2 of it (13505.2);
        // Q 10 dB: peak gain 7 dB, damping 0.447, 32 steps a halving from 2.
        {"low-pass", {{8, 6000}, {9, 100}}, {}, 0, 0, 0, 0, 13505, 69, 1, 15},
        // Q 20 dB: peak 16.99 dB, q 7.07, 32 log2(2q) = 122.3. At 96 dB, the most
        // a SoundFont holds, the byte stops at the renderer's narrowest 140.
        {"low-pass, Q 200 cB", {{8, 6000}, {9, 200}}, {}, 0, 0, 0, 0, 13505, 122, 1, 15},
        {"low-pass, Q 960 cB", {{8, 6000}, {9, 960}}, {}, 0, 0, 0, 0, 13505, 140, 1, 15},
        {"low-pass, no velocity modulator",
         {{8, 6000}, {9, 100}},
         {noVelocityCutoff},
         0,
         0,
         0,
         0,
         13505,
         69,
         kNone,
         0},
        {"low-pass with its envelope", {{8, 6000}, {11, 2400}}, {}, 0, 0, 0, 0x40, 13505, 16, 1, 15},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens, .zoneMods = c.mods});
        const std::uint8_t* e = img.entry(0);
        EXPECT_EQ(e[lay::kWKeyFollow], c.keyFollow) << c.what;
        EXPECT_EQ(e[lay::kWCentre], 69) << c.what;
        EXPECT_EQ(img.i16At(0, lay::kSPegDepths), 0) << c.what;
        EXPECT_EQ(img.i16At(0, lay::kSPegDepths + 2), c.pitchPeak) << c.what;
        EXPECT_EQ(img.i16At(0, lay::kSPegDepths + 4), c.pitchHeld) << c.what;
        EXPECT_EQ(img.i16At(0, lay::kSPegDepths + 6), c.pitchHeld) << c.what;
        EXPECT_EQ(e[lay::kSPegScale], 64) << c.what;
        EXPECT_EQ(e[lay::kSFltType], c.filterType) << c.what;
        EXPECT_EQ(lay::u16(e + lay::kSFltCutoff), c.cutoff) << c.what;
        EXPECT_EQ(e[lay::kSFltResonance], c.resonance) << c.what;
        EXPECT_EQ(e[lay::kSFltGain], 48) << c.what; // no gain: a SoundFont's filter has none
        EXPECT_EQ(lay::u16(e + lay::kSFltCurves + 2), c.cutoffCurve) << c.what;
        // Nothing in a SoundFont scales the cutoff by key through a curve, nor
        // a second velocity or the resonance by velocity.
        for (int curve : {0, 4, 6})
            EXPECT_EQ(lay::u16(e + lay::kSFltCurves + curve), kNone) << c.what << ", curve at " << curve;
        EXPECT_EQ(e[lay::kSFltDepths] & 15, c.cutoffDepth) << c.what;
        if (c.filterType & 0x40) {
            EXPECT_EQ(img.i16At(0, lay::kSFegDepths + 2), 2400) << c.what;
        }
    }
}

} // namespace
} // namespace tess::tooltest
