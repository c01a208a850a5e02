// A synthetic sine in a channel record comes out on the buses at the right
// pitch, level and routing.

#include <gtest/gtest.h>

#include <string>

#include "SynthTestSupport.h"

namespace tess::synthtest {
namespace {

// The wave is looped in whole periods, so the loop point makes no jump.
constexpr int kPeriod = 100; // 441 Hz at one sample per frame
constexpr double kAmplitude = 0.5;

struct PitchCase {
    int bytesPerSample;
    int pitchOffsetCents;
};

// Runs one sine through different sample widths and pitch offsets; the width should change neither
// frequency nor level.
class SinePitchTest : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SinePitchTest, SineAppearsOnDryPairAtPitchAndLevel)
{
    const PitchCase c = GetParam();
    // 20 periods make 2001 samples, of which 2000 are looped and the last is the guard sample.
    const auto wave = packSamples(sineSamples(kPeriod, 20, kAmplitude), c.bytesPerSample);
    RendererHarness h;
    setLoopingWave(h.record(0), wave, c.bytesPerSample, kPeriod * 20);
    h.record(0).pitchOffset = static_cast<std::int16_t>(c.pitchOffsetCents);
    h.play(0);

    const auto left = h.renderBus(200, 0);
    // The harness clears the buses before each block, so the right channel is taken from one
    // further block, not from the 200 already rendered.
    const auto right = h.renderBus(1, 1);
    // 1200 cents double the frequency to 882 Hz and -1200 halve it to 220.5 Hz.
    const double expected = 441.0 * std::exp2(c.pitchOffsetCents / 1200.0);
    // Measuring starts after 640 frames, ten blocks, to leave out the onset; 12160 frames remain.
    EXPECT_NEAR(zeroCrossingFrequency(left, 44100.0, 640), expected, expected * 0.002);
    EXPECT_NEAR(rms(left, 640), kAmplitude / std::sqrt(2.0), 0.01);
    // The bound is loose because 64 frames hold only 0.64 of a cycle at 441 Hz, so the result
    // depends on the phase.
    EXPECT_GT(rms(right), 0.3); // centred: the right channel sounds too
}

INSTANTIATE_TEST_SUITE_P(FormatsAndOffsets, SinePitchTest,
                         ::testing::Values(PitchCase{2, 0}, PitchCase{2, 1200}, PitchCase{2, -1200},
                                           PitchCase{2, 700}, PitchCase{1, 0}, PitchCase{3, 0},
                                           PitchCase{4, -500}),
                         [](const ::testing::TestParamInfo<PitchCase>& i) {
                             // Test names allow no minus sign, so it is spelled out: four bytes at
                             // -500 cents becomes Bits32_CentsMinus500.
                             const int c = i.param.pitchOffsetCents;
                             return "Bits" + std::to_string(8 * i.param.bytesPerSample) + "_Cents" +
                                    (c < 0 ? "Minus" + std::to_string(-c) : std::to_string(c));
                         });

// The dry pair must sound while the other six buses stay at exactly zero, since setLoopingWave
// sets sends 1 to 3 to 255.
TEST(SineRenderTest, OtherBusPairsStaySilentWithSendsOff)
{
    const auto wave = packSamples(sineSamples(kPeriod, 4, kAmplitude), 2);
    RendererHarness h;
    setLoopingWave(h.record(0), wave, 2, kPeriod * 4);
    h.play(0);
    h.renderBlock();
    h.renderBlock();
    EXPECT_GT(h.blockPeak(0), 0.4f);
    for (int bus = 2; bus < 8; ++bus)
        EXPECT_EQ(h.blockPeak(bus), 0.0f) << "bus " << bus;
}

TEST(SineRenderTest, LevelStepsAttenuateBySixteenthsOfAnOctave)
{
    const auto wave = packSamples(sineSamples(kPeriod, 4, kAmplitude), 2);
    // 16 steps make one halving, so the three levels should give 1/2, 1/4 and 1/8 of the full RMS.
    // A new harness for each level keeps the earlier voice out of the measurement.
    for (int level : {16, 32, 48}) {
        RendererHarness h;
        setLoopingWave(h.record(0), wave, 2, kPeriod * 4);
        h.record(0).level = static_cast<std::int16_t>(level);
        h.play(0);
        const auto x = h.renderBus(40);
        EXPECT_NEAR(rms(x, 640) / (kAmplitude / std::sqrt(2.0)), std::exp2(-level / 16.0), 0.01) << level;
    }
}

struct RoutingCase {
    std::int32_t routingMode;
    bool pairSounds[4];
};

// Checks which of the four bus pairs sound for a routing mode, on both the left and the right bus.
class RoutingTest : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(RoutingTest, RoutingModeSelectsBusPairs)
{
    const RoutingCase c = GetParam();
    const auto wave = packSamples(sineSamples(kPeriod, 4, kAmplitude), 2);
    RendererHarness h;
    setLoopingWave(h.record(0), wave, 2, kPeriod * 4);
    // With these three sends opened as well as send 0, the routing mode alone decides which pairs
    // sound.
    h.record(0).send1 = h.record(0).send2 = h.record(0).send3 = 0;
    h.record(0).routingMode = c.routingMode;
    h.play(0);
    h.renderBlock();
    // blockPeak() sees only the latest block. The second one covers frames 64 to 127 of a
    // 100-frame period, which takes in a full crest.
    h.renderBlock();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(h.blockPeak(2 * k) > 0.1f, c.pairSounds[k]) << "pair " << k;
        EXPECT_EQ(h.blockPeak(2 * k + 1) > 0.1f, c.pairSounds[k]) << "pair " << k << " right";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoutingTest,
                         ::testing::Values(RoutingCase{0, {true, true, true, true}},
                                           RoutingCase{1, {true, true, true, false}},
                                           RoutingCase{2, {false, false, false, true}},
                                           RoutingCase{7, {false, false, false, false}}),
                         [](const ::testing::TestParamInfo<RoutingCase>& i) {
                             return "Mode" + std::to_string(i.param.routingMode);
                         });

// A send setter alone must not open a pair that the routing mode has switched off.
TEST(SineRenderTest, SendSetterOnDisabledPairSilencesUntilRoutingIsReadAgain)
{
    const auto wave = packSamples(sineSamples(kPeriod, 4, kAmplitude), 2);
    RendererHarness h;
    _VTG_CHNL& r = h.record(0);
    setLoopingWave(r, wave, 2, kPeriod * 4);
    r.routingMode = 2; // pair 3 only
    h.play(0);
    // Send 0 goes to full level while the mode still leaves pair 0 out, so the bus must stay at
    // exactly zero.
    h.renderer->setSend0(&r, 0);
    h.renderBus(4);
    EXPECT_EQ(h.blockPeak(0), 0.0f);

    // New routing fades out, re-reads the routing and fades back in on pair 0.
    h.renderer->setOutputRouting(&r, 0, 0, 0, 255, 255, 255, 0, 0);
    // 60 blocks, 3840 frames, leave time for the fades to finish before the peak is taken from the
    // last block.
    h.renderBus(60);
    EXPECT_GT(h.blockPeak(0), 0.4f);
}

TEST(SineRenderTest, PanAttenuatesOneSide)
{
    const auto wave = packSamples(sineSamples(kPeriod, 4, kAmplitude), 2);
    RendererHarness h;
    setLoopingWave(h.record(0), wave, 2, kPeriod * 4);
    // panLeft stays 0, so only the right side is attenuated; 255 must give exact silence there,
    // not just a low level.
    h.record(0).panRight = 255;
    h.play(0);
    h.renderBlock();
    h.renderBlock();
    EXPECT_GT(h.blockPeak(0), 0.4f);
    EXPECT_EQ(h.blockPeak(1), 0.0f);
}

} // namespace
} // namespace tess::synthtest
