// The voice filter shapes the spectrum as its type says.

#include <gtest/gtest.h>

#include "SynthTestSupport.h"
#include "synth/CSvtgCmnModel.h"
#include "synth/CSvtgUnitDcf.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

// Checks the voice filter in two ways. The first tests play a looped sine through a renderer and
// measure how much of it is left, which covers the path from the voice record to the output bus.
// The later ones call setup on a single filter unit and read back the damping, cutoff limit,
// coefficients and input gain it derived.
constexpr double kRate = 44100.0;

// Cutoff in cents for an SVF corner frequency fc (F = 2 sin(pi fc / fs), F = 1 at 16 octaves).
std::int16_t cutoffCentsFor(double fc)
{
    // For 1000 Hz, F is about 0.1424, or 2.81 octaves below 1, which gives 13.19 octaves and a
    // cutoff of 15825.
    const double f = 2.0 * std::sin(std::numbers::pi * fc / kRate);
    return static_cast<std::int16_t>(std::lround((16.0 + std::log2(f)) * 1200.0));
}

// Amplitude of a sine of the given period after the voice filter.
double filteredAmplitude(int period, std::int32_t type, std::int16_t cutoff, std::int16_t resonance = 32)
{
    // The loop holds whole cycles, so it repeats without a jump that would add other frequencies:
    // period 300 gives 4 cycles and period 10 gives 120, both 1200 samples.
    const int cycles = std::max(1, 1200 / period);
    const auto wave = packSamples(sineSamples(period, cycles, 0.5), 2);
    RendererHarness h;
    _VTG_CHNL& r = h.record(0);
    setLoopingWave(r, wave, 2, static_cast<std::uint32_t>(period * cycles));
    r.filter[0].type = type;
    r.filter[0].cutoff = cutoff;
    r.filter[0].resonance = resonance;
    h.play(0);
    const auto x = h.renderBus(120);
    // Dividing by the source amplitude of 0.5 makes 1.0 mean that the filter left the tone
    // unchanged.
    return toneAmplitude(x, kRate / period, kRate, 64 * 40) / 0.5;
}

TEST(FilterResponseTest, LowPassPassesLowAndAttenuatesHighSines)
{
    const std::int16_t cutoff = cutoffCentsFor(1000.0);
    // At 4.41 times the cutoff, two poles with damping 2 leave about 1 / (1 + 4.41 squared) = 0.05
    // and one pole about 0.22, so the limits leave some room above both.
    struct Case {
        std::int32_t type;
        double lowMin;   // 147 Hz
        double highMax;  // 4410 Hz
    };
    // Type 0 is a two-pole state-variable low-pass, type 8 a one-pole low-pass.
    for (const Case c : {Case{0, 0.9, 0.08}, Case{8, 0.9, 0.35}}) {
        const double low = filteredAmplitude(300, c.type, cutoff);
        const double high = filteredAmplitude(10, c.type, cutoff);
        EXPECT_GT(low, c.lowMin) << "type " << c.type;
        EXPECT_LT(high, c.highMax) << "type " << c.type;
    }
    // Two poles fall faster than one.
    EXPECT_LT(filteredAmplitude(10, 0, cutoff), filteredAmplitude(10, 8, cutoff) / 2.0);
}

TEST(FilterResponseTest, ResonanceBoostsTheCutoffFrequency)
{
    // The tone of period 100 is 441 Hz, exactly at the corner, where the gain of this filter is 1
    // / damping: 0.5 and 2.
    const std::int16_t cutoff = cutoffCentsFor(441.0);
    const double plain = filteredAmplitude(100, 0, cutoff, 32);   // damping 2
    const double resonant = filteredAmplitude(100, 0, cutoff, -32); // damping 0.5
    EXPECT_NEAR(plain, 0.5, 0.1);
    EXPECT_NEAR(resonant, 2.0, 0.3);
}

TEST(FilterResponseTest, OtherTypesAreSilentInThisVariant)
{
    // The cutoff lies far above the 441 Hz tone, so the silence must come from the type and not
    // from a closed filter.
    for (std::int32_t type : {1, 2, 3, 4, 5, 6, 7, 9, 10, -1})
        EXPECT_LT(filteredAmplitude(100, type, 20000), 1e-6) << "type " << type;
}

TEST(FilterResponseTest, NegativeCutoffStaysAtTheLowestCutoffDespiteTheEnvelope)
{
    const auto wave = packSamples(sineSamples(100, 4, 0.5), 2);
    RendererHarness h;
    _VTG_CHNL& r = h.record(0);
    setLoopingWave(r, wave, 2, 400);
    r.filter[0].type = 0;
    r.filter[0].cutoff = -1;
    r.filter[0].addEnvelope = 1;
    r.feg.enabled = 1;
    // Equal levels hold the envelope at 9600. Added as cents it would lift the corner to about 27
    // Hz and leave roughly 0.002 of the tone, above the limit checked below.
    r.feg.level0 = r.feg.level1 = r.feg.level2 = r.feg.level3 = 9600;
    h.play(0);
    const auto x = h.renderBus(60);
    EXPECT_LT(toneAmplitude(x, 441.0, kRate, 64 * 20), 1e-3);
}

class FilterUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common.init(buses);
        unit.init(common, 0);
    }

    float buses[512] = {};
    CSvtgCmnModel common;
    CSvtgUnitDcf_00 unit;
};

TEST_F(FilterUnitTest, ResonanceSetsDampingAndCutoffCeiling)
{
    struct Case {
        std::int16_t resonance;
        std::int32_t wide;
        float damping;
        std::int32_t cap;
    };
    // Damping doubles every 32 steps and stops at 2, so 100 gives the same as 32. Caps count
    // 0x10000 to the octave: 3839 * 256 is just under 15 octaves and 4095 * 256 just under 16. The
    // wide range adds one octave to a lowered base.
    for (const Case c : {Case{32, 0, 2.0f, 3839 * 256}, Case{0, 0, 1.0f, 4095 * 256}, Case{-32, 0, 0.5f, 4095 * 256},
                         Case{-223, 0, 33.0f / 4096.0f, 4095 * 256}, Case{32, 1, 2.0f, (3839 - 256) * 256 + 0x10000},
                         Case{-223, 1, 33.0f / 4096.0f, 4032 * 256 + 0x10000}, Case{100, 0, 2.0f, 3839 * 256}}) {
        VtgFilterBlock b;
        b.type = 0;
        b.cutoff = 24000;
        b.resonance = c.resonance;
        unit.setup(&b, c.wide, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(unit.damping(), c.damping) << c.resonance;
        EXPECT_EQ(unit.resonanceCap(), c.cap) << c.resonance;
    }
}

TEST_F(FilterUnitTest, CutoffCoefficientRange)
{
    EXPECT_FLOAT_EQ(CSvtgUnitDcf::coefficientOf(0x100000), 1.0f);
    EXPECT_FLOAT_EQ(CSvtgUnitDcf::coefficientOf(0xF0000), 0.5f);
    EXPECT_FLOAT_EQ(CSvtgUnitDcf::coefficientOf(0x110000), 2.0f);
    // Anything below one octave is held at 0x10000, so a negative cutoff still gives a small
    // positive F.
    EXPECT_FLOAT_EQ(CSvtgUnitDcf::coefficientOf(-5), CSvtgUnitDcf::coefficientOf(0x10000));

    // Wide range at the top: 17 octaves, F = 2.
    VtgFilterBlock b;
    b.type = 0;
    b.cutoff = 24000;
    b.resonance = -223;
    unit.setup(&b, 1, 0, 0, 0, 0);
    // A cutoff of 24000 is 20 octaves, so the limit decides. The smaller bound is the resonance
    // cap, 1097728 against 1114112, which is 16.75 octaves or F of about 1.68.
    EXPECT_FLOAT_EQ(unit.fEnd(), CSvtgUnitDcf::coefficientOf(std::min(0x110000, 4032 * 256 + 0x10000)));
    // Type 8 keeps G at 1 and ignores the resonance.
    b.type = 8;
    // The block still carries resonance -223, which gave type 0 a damping of 33 / 4096.
    unit.setup(&b, 0, 0, 0, 0, 0);
    EXPECT_EQ(unit.gEnd(), 1.0f);
    EXPECT_EQ(unit.damping(), 1.0f);
}

TEST_F(FilterUnitTest, InputGainFromLevelAndGainStep)
{
    struct Case {
        std::int32_t type;
        std::int8_t gainStep;
        std::int16_t level;
        float gain;
    };
    // A gain step doubles the gain and so do 16 levels, but each stops at 8: step 9 and level 100
    // both end there. Level -207 gives exactly 0 rather than a tiny gain, and so does type 3,
    // which has no filter here.
    for (const Case c : {Case{0, 0, 0, 1.0f}, Case{0, 1, 0, 2.0f}, Case{0, -4, 0, 1.0f / 16.0f}, Case{0, 9, 0, 8.0f},
                         Case{0, 0, 16, 2.0f}, Case{0, 0, 100, 8.0f}, Case{0, 0, -207, 0.0f}, Case{8, 0, 0, 1.0f},
                         Case{3, 0, 0, 0.0f}}) {
        VtgFilterBlock b;
        b.type = c.type;
        b.cutoff = 10000;
        b.gainStep = c.gainStep;
        b.level = c.level;
        unit.setup(&b, 0, 0, 0, 0, 0);
        EXPECT_FLOAT_EQ(unit.inputGain(), c.gain) << c.type << " " << int(c.gainStep) << " " << c.level;
    }
}

} // namespace
} // namespace tess::synthtest
