// Amplitude, pitch and filter envelope timing against the rate tables.

#include <gtest/gtest.h>

#include <cmath>

#include "SynthTestSupport.h"
#include "synth/CSvtgAeg.h"
#include "synth/CSvtgCmnModel.h"
#include "synth/CSvtgModEg.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgTimeTables.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

// Steps the envelopes one block of 64 frames at a time and compares how many blocks a phase lasts
// with the time its rate stands for. The amplitude tests share a record that SetUp fills afresh;
// start and release are handed it, so a test sets rates and levels before those calls. The shared
// model is initialised before the envelope that is given it. The pitch envelope tests fill a block
// instead of a record, and the glide test runs through a whole renderer.
class EnvelopeTimingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common.init(buses);
        aeg.init(common);
        // Levels count attenuation: the zeros left here mean full amplitude and 255 means silence.
        // Rates of 127 hurry through the phases a test does not measure.
        record = {};
        record.aegAttackRate = 127;
        record.aegDecay1Rate = 127;
        record.aegDecay2Rate = 127;
        record.aegReleaseRate = 127;
    }

    // Steps until pred() holds; returns the number of steps (capped).
    template <typename Pred>
    int stepsUntil(Pred pred, int cap = 100000)
    {
        int n = 0;
        // The condition is tested before the first step, so one that already holds gives 0. A
        // phase that never ends gives the cap, which then fails the caller's timing check instead
        // of hanging.
        while (!pred() && n < cap) {
            aeg.step();
            ++n;
        }
        return n;
    }

    float buses[512] = {};
    CSvtgCmnModel common;
    CSvtgAeg aeg;
    _VTG_CHNL record;
};

TEST_F(EnvelopeTimingTest, AttackFromSilenceTakesTheRatesAttackTimeAndRisesLinearly)
{
    for (int rate : {40, 56, 64, 80, 96}) {
        record.aegAttackRate = static_cast<std::int16_t>(rate);
        // From 255 to 0 is the whole way from silence to full level, the distance the table's
        // attack time is meant for.
        record.aegInitialLevel = 255;
        record.aegAttackLevel = 0;
        record.aegLevel1 = 0;
        aeg.start(record);
        const double expectedBlocks = attackTimeSamples(rate) / 64.0;
        std::vector<float> levels;
        while (aeg.phase() == AegPhase::Attack && levels.size() < 100000) {
            aeg.step();
            levels.push_back(aeg.target());
        }
        EXPECT_NEAR(static_cast<double>(levels.size()), expectedBlocks, 1.0 + expectedBlocks * 0.01) << rate;
        EXPECT_FLOAT_EQ(levels.back(), 1.0f);
        // Linear in amplitude: equal steps, the last one cut short at full level.
        for (std::size_t k = 2; k + 1 < levels.size(); ++k)
            EXPECT_NEAR(levels[k] - levels[k - 1], levels[1] - levels[0], 1e-4) << rate << " block " << k;
    }
}

TEST_F(EnvelopeTimingTest, FlatAttackHoldsTheLevelForAFullRangeAttackTime)
{
    record.aegAttackRate = 64;
    // With equal initial and attack levels there is nothing to climb, yet the phase must still
    // last as long as a climb over the full range.
    record.aegInitialLevel = 16;
    record.aegAttackLevel = 16;
    record.aegLevel1 = 32;
    aeg.start(record);
    const float start = aeg.target();
    int blocks = 0;
    while (aeg.phase() == AegPhase::Attack && blocks < 100000) {
        aeg.step();
        EXPECT_EQ(aeg.target(), start);
        ++blocks;
    }
    EXPECT_NEAR(blocks, attackTimeSamples(64) / 64.0, 2.0);
}

TEST_F(EnvelopeTimingTest, DecayOneAtTheAttackLevelIsAHoldOfHalfTheCodeRange)
{
    record.aegDecay1Rate = 60;
    record.aegLevel1 = 0;
    record.aegLevel2 = 64;
    aeg.start(record);
    stepsUntil([&] { return aeg.phase() != AegPhase::Attack; });
    ASSERT_EQ(aeg.phase(), AegPhase::Decay1);
    const int hold = stepsUntil([&] { return aeg.phase() != AegPhase::Decay1; });
    // Level 1 equals the attack level, so there is no distance to time. The hold instead counts
    // 0x80000, half of the 0x100000 code range, at the table's step per block.
    const double expected = 0x80000 / static_cast<double>(common.decayTable()[60]);
    EXPECT_NEAR(hold, expected, 1.0);
    EXPECT_EQ(aeg.phase(), AegPhase::Decay2);
}

TEST_F(EnvelopeTimingTest, SlowReleaseCoversTheCodeRangeInTheReleaseTime)
{
    // These rates give the Release phase, while 100 in the next test gives FastRelease. The levels
    // are all 0, so the release starts at full level and crosses the whole range.
    for (int rate : {40, 64, 80, 90}) {
        record.aegReleaseRate = static_cast<std::int16_t>(rate);
        aeg.start(record);
        stepsUntil([&] { return aeg.phase() == AegPhase::Sustain; });
        aeg.release(record, false, true);
        ASSERT_EQ(aeg.phase(), AegPhase::Release);
        const int blocks = stepsUntil([&] { return aeg.phase() == AegPhase::Finished; });
        EXPECT_NEAR(blocks, releaseTimeSamples(rate) / 64.0, 1.0 + releaseTimeSamples(rate) / 64.0 * 0.01) << rate;
        EXPECT_EQ(aeg.target(), 0.0f);
    }
}

TEST_F(EnvelopeTimingTest, FastReleaseIsLinearAndShrinksWithTheStartingLevel)
{
    auto releaseBlocks = [&](int levelStep) {
        record.aegReleaseRate = 100;
        record.aegInitialLevel = record.aegAttackLevel = static_cast<std::int16_t>(levelStep);
        // All four levels are equal, so the release starts from this level whichever phase the
        // single step has reached.
        record.aegLevel1 = record.aegLevel2 = static_cast<std::int16_t>(levelStep);
        aeg.start(record);
        aeg.step();
        aeg.release(record, false, true);
        EXPECT_EQ(aeg.phase(), AegPhase::FastRelease);
        std::vector<float> levels;
        while (aeg.phase() != AegPhase::Finished && levels.size() < 10000) {
            aeg.step();
            levels.push_back(aeg.target());
        }
        // Linear: equal steps down.
        if (levels.size() > 3) {
            // More than three values are required so that the last step, which may be cut short on
            // reaching zero, stays out of the comparison.
            EXPECT_NEAR(levels[0] - levels[1], levels[1] - levels[2], 1e-3);
        }
        return static_cast<double>(levels.size());
    };
    const double full = releaseBlocks(0);
    // Sixteen level steps halve the amplitude. The slope depends on the rate alone, so half the
    // height takes half the blocks.
    const double half = releaseBlocks(16);
    EXPECT_NEAR(full, releaseTimeSamples(100) / 64.0, 1.5);
    EXPECT_NEAR(half, full / 2.0, 1.0);
}

TEST_F(EnvelopeTimingTest, ForcedReleaseUsesLastRateOrSixtyFourPlusThirtyTwo)
{
    aeg.start(record);
    // The record asks for 127, but start does not take that over; the value changes at a release.
    EXPECT_EQ(aeg.lastReleaseRate(), 96); // after init
    record.aegReleaseRate = 10;
    aeg.release(record, false, true);
    EXPECT_EQ(aeg.lastReleaseRate(), 10);
    aeg.release(record, true, true); // damp
    // The damp does not use the record's rate of 10 as it stands: the rate becomes 106, which is
    // 96 more, and that is high enough for the fast release.
    EXPECT_EQ(aeg.lastReleaseRate(), 106);
    EXPECT_EQ(aeg.phase(), AegPhase::FastRelease);
}

TEST_F(EnvelopeTimingTest, ReleaseFromSilenceFinishesAtOnce)
{
    // A fast release from a level at the floor must not divide by zero.
    record.aegInitialLevel = record.aegAttackLevel = 255;
    record.aegLevel1 = record.aegLevel2 = 255;
    aeg.start(record);
    aeg.step();
    aeg.release(record, true, true);
    aeg.step();
    EXPECT_EQ(aeg.phase(), AegPhase::Finished);
    EXPECT_EQ(aeg.target(), 0.0f);
    // A zero distance divided by zero would show up here as NaN.
    EXPECT_FALSE(std::isnan(aeg.level()));
}

TEST_F(EnvelopeTimingTest, SustainDecaysToSilenceWhenItHasARate)
{
    // No release is called: the sustain rate alone must bring the envelope from full level to
    // Finished.
    record.aegSustainRate = 100;
    aeg.start(record);
    const int blocks = stepsUntil([&] { return aeg.phase() == AegPhase::Finished; });
    EXPECT_LT(blocks, 200);
    EXPECT_EQ(aeg.target(), 0.0f);
}

// A pitch envelope (unit 1) and an enabled block for the test to fill.
class ModulationEnvelopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common.init(buses);
        eg.init(common, 1);
        b.enabled = 1;
    }

    float buses[512] = {};
    CSvtgCmnModel common;
    CSvtgModEg eg;
    VtgEgBlock b{};
};

TEST_F(ModulationEnvelopeTest, EqualLevelsWithoutDelayNeverMove)
{
    // The delay is zero from the block's initialisation and no segment has a distance to cover, so
    // start goes straight to Settle.
    b.level0 = b.level1 = b.level2 = b.level3 = 300;
    b.rate1 = b.rate2 = b.rate3 = 100;
    eg.start(b, 44100.0f);
    EXPECT_EQ(eg.phase(), ModEgPhase::Settle);
    for (int i = 0; i < 50; ++i) {
        eg.step();
        EXPECT_EQ(eg.value(), pitchOfCents(300));
    }
}

TEST_F(ModulationEnvelopeTest, SegmentsRunInOrderAfterTheDelay)
{
    b.delay = 1; // 441 frames: 7 blocks
    b.level0 = 0;
    b.level1 = 1200;
    b.level2 = 1200; // skipped: equal to level 1
    b.level3 = -1200;
    b.rate1 = b.rate2 = b.rate3 = 127;
    eg.start(b, 44100.0f);
    EXPECT_EQ(eg.phase(), ModEgPhase::Delay);
    for (int i = 0; i < 7; ++i)
        eg.step();
    EXPECT_EQ(eg.phase(), ModEgPhase::ToLevel1);
    while (eg.phase() == ModEgPhase::ToLevel1)
        eg.step();
    EXPECT_EQ(eg.phase(), ModEgPhase::ToLevel3);
    EXPECT_EQ(eg.value(), pitchOfCents(1200));
    while (eg.phase() == ModEgPhase::ToLevel3)
        eg.step();
    EXPECT_EQ(eg.phase(), ModEgPhase::Settle);
    EXPECT_EQ(eg.value(), pitchOfCents(-1200));
    // The release fields can be filled in this late because the block is passed again to release,
    // which leads from -1200 back to 0 and ends in Held, not Settle.
    b.releaseLevel = 0;
    b.releaseRate = 127;
    eg.release(b);
    while (eg.phase() == ModEgPhase::Release)
        eg.step();
    EXPECT_EQ(eg.phase(), ModEgPhase::Held);
    EXPECT_EQ(eg.value(), 0);
}

TEST(GlideTest, DisabledGlideReportsReachedAndGlideArrives)
{
    const auto wave = packSamples(sineSamples(100, 4, 0.5), 2);
    RendererHarness h;
    _VTG_CHNL& r = h.record(0);
    // The answers are 2 for an idle voice, 1 when the glide has arrived or none is enabled, and 0
    // while it is still on its way.
    EXPECT_EQ(h.renderer->glideReached(&r), 2); // idle voice
    setLoopingWave(r, wave, 2, 400);
    h.play(0);
    EXPECT_EQ(h.renderer->glideReached(&r), 1);

    setLoopingWave(h.record(1), wave, 2, 400);
    h.record(1).glideEnabled = 1;
    h.record(1).glideStart = -1200;
    h.record(1).glideTarget = 0;
    h.record(1).glideRate = 100;
    h.play(1);
    EXPECT_EQ(h.renderer->glideReached(&h.record(1)), 0);
    EXPECT_EQ(h.renderer->glideValue(&h.record(1)), -1200);
    // The bound ends the loop if the glide never arrives, and the check after it then fails.
    for (int i = 0; i < 2000 && h.renderer->glideReached(&h.record(1)) == 0; ++i)
        h.renderBlock();
    EXPECT_EQ(h.renderer->glideReached(&h.record(1)), 1);
    EXPECT_EQ(h.renderer->glideValue(&h.record(1)), 0);
}

} // namespace
} // namespace tess::synthtest
