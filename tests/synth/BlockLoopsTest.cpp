// Level smoother, float block loops and block gain routines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synth/KvlibBlockOps.h"
#include "synth/KvlibItpLvl.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn;

// The loop feeds a constant 1.0 and counts blocks until the left gain arrives. A full-scale change
// takes 0.043 * 44100 = 1896.3 frames, and 1896.3 / 64 = 29.6, so the target is reached within
// block 30. The cap of 100 ends the loop if the gain never gets there.
TEST(LevelSmootherTest, FullScaleChangeReachesTargetInThirtiethBlock)
{
    KvlibItpLvl s(0.043f, 1.0f);
    EXPECT_NEAR(s.step(), 1.0f / (0.043f * 44100.0f), 1e-7);
    EXPECT_NEAR(s.step(), 0.000527f, 1e-6);
    s.leftTarget = s.rightTarget = 1.0f;
    float in[64];
    float out[64];
    std::fill(in, in + 64, 1.0f);
    int block = 0;
    while (s.leftCurrent() < 1.0f && block < 100) {
        s.process(in, in, out, out, 64);
        ++block;
    }
    EXPECT_EQ(block, 30);
}

TEST(LevelSmootherTest, ZeroTimeJumpsWithinOneBlockButStillRamps)
{
    KvlibItpLvl s(0.0f, 1.0f);
    s.leftTarget = 1.0f;
    s.rightTarget = 0.5f;
    float in[64];
    float left[64];
    float right[64];
    std::fill(in, in + 64, 1.0f);
    s.process(in, in, left, right, 64);
    EXPECT_EQ(s.leftCurrent(), 1.0f);
    EXPECT_EQ(s.rightCurrent(), 0.5f);
    // The ramp spans the whole block and starts from the old gain: frame 32 of 64 is halfway, so
    // left reads 0.5 of 1.0 and right 0.25 of 0.5.
    EXPECT_FLOAT_EQ(left[0], 0.0f);
    EXPECT_FLOAT_EQ(left[32], 0.5f);
    EXPECT_FLOAT_EQ(right[32], 0.25f);
    s.process(in, in, left, right, 64);
    EXPECT_EQ(left[0], 1.0f); // constant scaling once at target
    EXPECT_EQ(right[63], 0.5f);
}

TEST(LevelSmootherTest, NegativeRateLeavesStepUnchanged)
{
    KvlibItpLvl s(0.043f, 1.0f);
    const float before = s.step();
    s.setSampleRate(-1.0f);
    EXPECT_EQ(s.step(), before);
    // The step is 1 / (time * rate), so half of the default 44100 Hz doubles it.
    s.setSampleRate(22050.0f);
    EXPECT_NEAR(s.step(), 2.0f * before, 1e-7);
}

TEST(BlockLoopsTest, ClampFillCopy)
{
    const float in[4] = {1.5f, -3.0f, 0.25f, 0.9999695f};
    float out[4] = {};
    clampBlock(in, -1.0f, 0.9999695f, out, 4);
    EXPECT_EQ(out[0], 0.9999695f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 0.25f);
    // A count of 3 must leave out[3] with its value from the clamp.
    fillBlock(7.0f, out, 3);
    EXPECT_EQ(out[2], 7.0f);
    EXPECT_EQ(out[3], 0.9999695f);
    copyBlock(in, out, 4);
    EXPECT_EQ(out[1], -3.0f);
    float a[4] = {};
    float b[4] = {};
    copyPair(in, out, a, b, 4);
    EXPECT_EQ(a[0], 1.5f);
    EXPECT_EQ(b[1], -3.0f);
}

TEST(BlockGainTest, CountsAndRamps)
{
    float in1[5] = {1, 1, 1, 1, 1};
    // The outputs have one element more than the inputs; its 9 shows a write past the count.
    float in2[5] = {2, 2, 2, 2, 2};
    float o1[6] = {9, 9, 9, 9, 9, 9};
    float o2[6] = {9, 9, 9, 9, 9, 9};
    scalePair(in1, 0.5f, in2, 0.25f, o1, o2, 0);
    rampPair(in1, 0.0f, 1.0f, in2, 0.0f, 1.0f, o1, o2, 0);
    EXPECT_EQ(o1[0], 9.0f); // count 0 leaves the outputs alone

    // The fifth frame must carry the ramp on from the group of four: at i = 4 the outputs are 1 *
    // (1 + 4 * 0.5) = 3 and 2 * (0 - 4) = -8.
    rampPair(in1, 1.0f, 0.5f, in2, 0.0f, -1.0f, o1, o2, 5); // one group of four plus one frame
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(o1[i], 1.0f + 0.5f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(o2[i], -2.0f * static_cast<float>(i));
    }
    EXPECT_EQ(o1[5], 9.0f);

    float s1[5];
    float s2[5];
    scalePair(in1, 0.75f, in2, 0.75f, s1, s2, 5);
    // A ramp with zero increments must match the constant scaling exactly, hence EXPECT_EQ.
    rampPair(in1, 0.75f, 0.0f, in2, 0.75f, 0.0f, o1, o2, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(o1[i], s1[i]);
        EXPECT_EQ(o2[i], s2[i]);
    }
    scalePair(in1, 3.0f, in2, 3.0f, in1, in2, 5); // in place
    EXPECT_EQ(in1[4], 3.0f);
    EXPECT_EQ(in2[4], 6.0f);
}

} // namespace
} // namespace tess::synthtest
