// LFO rate quantisation, phase, depth limits and its effect on a voice.

#include <gtest/gtest.h>

#include "SynthTestSupport.h"
#include "synth/CSvtgCmnModel.h"
#include "synth/CSvtgLfoUnit.h"
#include "synth/SvtgCodes.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

class LfoUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common.init(buses);
        for (float& v : noise)
            v = 0.0f;
    }

    std::int32_t pitchOut(CSvtgLfoUnit& u)
    {
        std::int32_t p = 0, a = 0, f = 0, o = 0;
        u.outputs(&p, &a, &f, &o);
        return p;
    }

    float buses[512] = {};
    float noise[64] = {};
    CSvtgCmnModel common;
};

TEST_F(LfoUnitTest, RateQuantisesToTheRateCodeFrequency)
{
    struct Case {
        std::uint32_t rate; // 1/100 Hz
        double hz;          // produced frequency
    };
    // One whole step of the rate code is 44100 / 4096, about 10.77 Hz, and the small steps here
    // are 1/128 of it. A rate of 100 asks for 1 Hz and gets 12/128 of a step, about 1.009 Hz.
    for (const Case c : {Case{0, 0.0}, Case{100, 12.0 / 128 * 44100 / 4096}, Case{1000, (0.5 + 55.0 / 128) * 44100 / 4096},
                         Case{200000, 31.5 * 44100 / 4096}}) { // capped at 49.5 % of the block rate
        const double f = CSvtgLfoUnit::quantisedFactor(c.rate, 44100.0f, false) * 44100.0 / 4096.0;
        EXPECT_NEAR(f, c.hz, 1e-9) << c.rate;
    }
    // Waveform 3 runs at half the rate code.
    EXPECT_NEAR(CSvtgLfoUnit::quantisedFactor(2000, 44100.0f, true), CSvtgLfoUnit::quantisedFactor(1000, 44100.0f, false),
                1e-12);
}

TEST_F(LfoUnitTest, RateZeroStopsThePhase)
{
    CSvtgLfoUnit u;
    u.init(common, 0, noise);
    VtgLfoBlock b;
    b.waveform = 1;
    b.rate = 0;
    b.phaseRestart = 1;
    // Depth and limit are set together, since a limit left lower would cap the depth.
    b.pitchDepth = b.pitchDepthMax = 600;
    u.setup(&b);
    u.step(1.0f);
    const std::int32_t first = pitchOut(u);
    for (int i = 0; i < 20; ++i)
        u.step(1.0f);
    EXPECT_EQ(pitchOut(u), first);
    EXPECT_EQ(u.phase(), 0);
}

TEST_F(LfoUnitTest, FreeRunningVoicesDifferBySixtyFiveDegreesPerIndex)
{
    CSvtgLfoUnit a;
    CSvtgLfoUnit b;
    a.init(common, 0, noise);
    b.init(common, 3, noise);
    VtgLfoBlock blk;
    blk.waveform = 4;
    blk.rate = 500;
    a.setup(&blk); // no restart: phase moves on by the voice's offset
    b.setup(&blk);
    // A full cycle is 0x100000 phase steps. Adding one cycle before the remainder keeps a wrapped
    // difference positive, and three voice indices at 65 degrees make 195.
    const double diff = std::fmod((b.phase() - a.phase() + 0x100000) % 0x100000 * 360.0 / 0x100000, 360.0);
    EXPECT_NEAR(diff, 195.0, 0.01);
}

TEST_F(LfoUnitTest, DepthIsCappedAndNeverNegative)
{
    CSvtgLfoUnit u;
    u.init(common, 0, noise);
    VtgLfoBlock b;
    b.waveform = 2; // square: pitch wave is +-0.5
    b.rate = 0;
    b.phaseRestart = 1;
    b.pitchDepth = 2400;
    b.pitchDepthMax = 1200;
    u.setup(&b);
    u.step(1.0f);
    // The depth of 2400 is cut to 1200 and the square wave halves it, so the output is 600 cents
    // up or down. The sign depends on the phase, hence the absolute value.
    EXPECT_EQ(std::abs(pitchOut(u)), pitchOfCents(1200) / 2);

    b.pitchOffset = -2400; // cancels the depth entirely
    u.setup(&b);
    u.step(1.0f);
    EXPECT_EQ(pitchOut(u), 0);

    // The offset is cleared first, so that the zero checked below can come only from the fade
    // factor of 0 passed to step.
    b.pitchOffset = 0;
    b.fadePitch = 1;
    u.setup(&b);
    u.step(0.0f); // faded out
    EXPECT_EQ(pitchOut(u), 0);
}

TEST_F(LfoUnitTest, SampleAndHoldTakesFourValuesPerCycle)
{
    CSvtgLfoUnit u;
    u.init(common, 0, noise);
    VtgLfoBlock b;
    b.waveform = 3;
    b.rate = 20000; // fast, so a cycle is a few dozen blocks
    b.phaseRestart = 1;
    b.pitchDepth = b.pitchDepthMax = 2400;
    u.setup(&b);
    const std::int32_t inc = u.phaseIncrement();
    // Guards the division below against a stopped phase.
    ASSERT_GT(inc, 0);
    // Rounds up to whole blocks: an increment of 150000 gives 7, as 1048576 / 150000 is just under
    // 7.
    const int blocksPerCycle = (0x100000 + inc - 1) / inc;
    int changes = 0;
    // A start value the pitch does not reach makes the first block count as a change.
    std::int32_t last = 0x7FFFFFFF;
    for (int i = 0; i < blocksPerCycle * 4; ++i) {
        // The unit reads this buffer while it runs, so each step can be offered a new value.
        // Neighbouring blocks always differ, running from -0.75 to 0.75, so a freshly held value
        // shows up as a new pitch.
        noise[0] = static_cast<float>((i % 7) - 3) / 4.0f;
        u.step(1.0f);
        const std::int32_t p = pitchOut(u);
        if (p != last)
            ++changes;
        last = p;
    }
    // Four cycles of four values make 16. The tolerance covers the rounded cycle length and the
    // first block.
    EXPECT_NEAR(changes, 16, 2);
}

TEST(LfoVoiceTest, VibratoSwingsThePitchOfTheVoice)
{
    const auto wave = packSamples(sineSamples(100, 20, 0.5), 2);
    RendererHarness h;
    _VTG_CHNL& r = h.record(0);
    setLoopingWave(r, wave, 2, 2000);
    r.lfo[0].waveform = 2; // square: two pitches
    r.lfo[0].rate = 100;   // ~1 Hz
    r.lfo[0].phaseRestart = 1;
    r.lfo[0].pitchDepth = r.lfo[0].pitchDepthMax = 1200; // +- 600 cents
    h.play(0);
    const auto first = h.renderBus(300);  // first half cycle: 344 blocks
    // The square wave flips after about 341 blocks, so blocks 300 to 399 contain the jump and are
    // dropped. Blocks 400 to 599 then lie wholly in the second half.
    h.renderBus(100);
    const auto second = h.renderBus(200); // second half cycle
    const double f1 = zeroCrossingFrequency(first, 44100.0, 64);
    const double f2 = zeroCrossingFrequency(second, 44100.0);
    // From 600 cents below to 600 above is 1200 cents, a frequency ratio of 2. Taking the larger
    // over the smaller makes the check independent of which half comes first.
    EXPECT_NEAR(std::max(f1, f2) / std::min(f1, f2), 2.0, 0.02);
}

} // namespace
} // namespace tess::synthtest
