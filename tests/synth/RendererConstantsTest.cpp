// Constants and tables of the renderer, checked at anchor values.

#include <gtest/gtest.h>

#include <cmath>

#include "synth/CSvtgCmnModel.h"
#include "synth/KvlibRandom.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgConstants.h"
#include "synth/SvtgTimeTables.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn;
using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

// The two weights add up to one, with w1 = index / 1024: 512 gives a half each, and 1023 gives
// 1/1024 and 1023/1024.
TEST(RendererConstantsTest, InterpolationRecords)
{
    struct Case {
        int index;
        float w0;
        float w1;
    };
    for (const Case c : {Case{0, 1.0f, 0.0f}, Case{512, 0.5f, 0.5f}, Case{1023, 0.0009765625f, 0.9990234f}}) {
        EXPECT_FLOAT_EQ(kInterpolationTable[c.index].w0, c.w0) << c.index;
        EXPECT_FLOAT_EQ(kInterpolationTable[c.index].w1, c.w1) << c.index;
        EXPECT_EQ(kInterpolationTable[c.index].pad0, 0.0f);
        EXPECT_EQ(kInterpolationTable[c.index].pad1, 0.0f);
    }
}

// Codes at or below zero decode to exactly 1 and 0xFFFFF to exactly 0. Code 1 is the first step
// down: 131070 / 131071, about 0.9999924.
TEST(RendererConstantsTest, RateDecoding)
{
    EXPECT_FLOAT_EQ(kMinRateFactor, 1.6212354e-05f);
    EXPECT_FLOAT_EQ(kMinRateFactor, 69631.0f / (32768.0f * 131071.0f));
    EXPECT_FLOAT_EQ(kRateSlope, -9.573987e-07f);
    EXPECT_EQ(decodePackedRate(0), 1.0f);
    EXPECT_EQ(decodePackedRate(-3), 1.0f);
    EXPECT_EQ(decodePackedRate(0xFFFFF), 0.0f);
    EXPECT_FLOAT_EQ(decodePackedRate(1), (0xFFFE + 65536) / 131071.0f);
}

TEST(RendererConstantsTest, NoiseFirstValueAndRange)
{
    // The scale is 1/2^34 and the mask 2^35 - 1, so a masked value times the scale lies from 0 to
    // just under 2, and taking 1 off centres it on zero.
    KvlibRandom<std::int64_t> noise(1.0f / 17179869184.0f, (std::int64_t{1} << 35) - 1, 1, 34);
    float v[1000];
    noise.fill(v, 1000);
    EXPECT_FLOAT_EQ(v[0], std::ldexp(1.0f, -34) - 1.0f);
    EXPECT_FLOAT_EQ(v[1], std::ldexp(2.0f, -34) - 1.0f);
    for (float x : v) {
        EXPECT_GE(x, -1.0f);
        EXPECT_LT(x, 1.0f);
    }
    // A reset must bring the sequence back to its first value, not carry on from the 1000 already
    // drawn.
    noise.reset();
    noise.fill(v, 1);
    EXPECT_FLOAT_EQ(v[0], std::ldexp(1.0f, -34) - 1.0f);
}

// 0x10000 is one halving, so 0x30000 gives 1/8. Codes at or below zero are full level, and
// 0x100000, sixteen halvings, is exact silence.
TEST(RendererConstantsTest, AttenuationCodes)
{
    EXPECT_EQ(linearOfCode(0), 1.0f);
    EXPECT_EQ(linearOfCode(-4), 1.0f);
    EXPECT_FLOAT_EQ(linearOfCode(0x10000), 0.5f);
    EXPECT_FLOAT_EQ(linearOfCode(0x30000), 0.125f);
    EXPECT_EQ(linearOfCode(0x100000), 0.0f);
    // Converting to linear and back may be off by one code through float rounding.
    for (std::int32_t c : {0x10000, 0x24000, 0x80000, 0xFE000, 0x1000})
        EXPECT_NEAR(codeOfLinear(linearOfCode(c)), c, 1) << c;
    EXPECT_EQ(codeOfLinear(1.5f), 0);
    // Zero and NaN both map to the highest code, so a bad level ends up quiet instead of loud.
    EXPECT_EQ(codeOfLinear(0.0f), 0xFFFFF);
    EXPECT_EQ(codeOfLinear(std::nanf("")), 0xFFFFF);
    EXPECT_EQ(codeOfStep(-1), 0);
    EXPECT_EQ(codeOfStep(16), 0x10000);
    // A step is worth 0x1000, which would make 255 come to 0xFF000; the last step goes to 0x100000
    // instead, so that it is truly silent.
    EXPECT_EQ(codeOfStep(255), 0x100000);
    EXPECT_EQ(pitchOfCents(1200), 0x10000);
    EXPECT_EQ(pitchOfCents(-1200), -0x10000);
    // 65536 / 1200 is 54.6, cut towards zero, so that equal steps up and down have the same size.
    EXPECT_EQ(pitchOfCents(1), 54);
    EXPECT_EQ(pitchOfCents(-1), -54);
    EXPECT_EQ(centsOfPitch(0x10000), 1200);
}

TEST(RendererConstantsTest, FourCodesAtOnceMatchOneAtATime)
{
    // Every code from below full level to past silence, four per call.
    for (std::int32_t c = -8; c < 0x100008; c += 4) {
        // The lanes must equal the scalar result bit for bit, with no tolerance. The assertion
        // stops at the first mismatch, as the loop covers over a million codes.
        const svtg::f4 v = linearOfCodes(svtg::i4{c, c + 1, c + 2, c + 3});
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(v[k], linearOfCode(c + k)) << c + k;
    }
    // The ends of the 32-bit range show that clamping works without overflow. The lowest value is
    // written as a subtraction because its magnitude does not fit a signed 32-bit literal.
    for (std::int32_t c : {-0x7FFFFFFF - 1, -0x7FFFFFFF, 0x7FFFFFFF, 0x200000})
        EXPECT_EQ(linearOfCodes(svtg::i4{c, c, c, c})[0], linearOfCode(c)) << c;
}

TEST(RendererConstantsTest, TimeTablesAtAnchors)
{
    EXPECT_DOUBLE_EQ(attackTimeSamples(0), 873373);
    EXPECT_DOUBLE_EQ(attackTimeSamples(64), 3037);
    EXPECT_DOUBLE_EQ(attackTimeSamples(123), 129);
    EXPECT_DOUBLE_EQ(decayTimeSamples(0), 8388096);
    EXPECT_DOUBLE_EQ(decayTimeSamples(12), std::round(8388096.0 / (2.0 * 1.5)));
    EXPECT_DOUBLE_EQ(decayTimeSamples(80), 5461);
    EXPECT_DOUBLE_EQ(releaseTimeSamples(95), decayTimeSamples(95));
    EXPECT_DOUBLE_EQ(releaseTimeSamples(127), 93);
    EXPECT_DOUBLE_EQ(glideSecondsPerOctave(64), 0.6);
    // A higher index may never be slower than the one before it; equal neighbours are allowed.
    for (int i = 1; i < 128; ++i) {
        EXPECT_LE(attackTimeSamples(i), attackTimeSamples(i - 1)) << i;
        EXPECT_LE(decayTimeSamples(i), decayTimeSamples(i - 1)) << i;
        EXPECT_LE(releaseTimeSamples(i), releaseTimeSamples(i - 1)) << i;
        EXPECT_LE(glideSecondsPerOctave(i), glideSecondsPerOctave(i - 1)) << i;
    }
}

TEST(RendererConstantsTest, CommonPartTablesAndRateQueries)
{
    float buses[512] = {};
    CSvtgCmnModel c;
    c.init(buses);
    // attackRateFor() goes from a time back to an index and clamps: a time longer than entry 0
    // gives 0, and one shorter than the 129 of entry 123 gives 127.
    EXPECT_EQ(c.attackRateFor(900000), 0);
    EXPECT_EQ(c.attackRateFor(128), 127);
    EXPECT_EQ(c.attackRateFor(3037), 64);
    EXPECT_EQ(c.attackTime(64), 3037);
    EXPECT_EQ(c.releaseTable()[0], 0);
    EXPECT_EQ(c.rampTable()[15], 64 * 0xFF000);
    EXPECT_EQ(c.rampTable()[7], 64 * 0xFF000 / 8192);
    EXPECT_FLOAT_EQ(c.pitchTable()[0], 1.0f);
    // Entry 512 is half an octave, cut down to a multiple of 1/4096: 4096 times the root of 2 is
    // 5792.6, so the ratio is 5792 / 4096 = 1.4140625.
    EXPECT_FLOAT_EQ(c.pitchTable()[512], static_cast<float>(std::floor(4096.0 * std::sqrt(2.0)) / 4096.0));
    EXPECT_EQ(*c.octaveShiftPtr(), 0);

    const std::int32_t decay80 = c.decayTable()[80];
    c.setSampleRate(44100.0f); // same rate: nothing rebuilt
    EXPECT_EQ(c.decayTable()[80], decay80);
    // At half the rate a sample lasts twice as long, so the decay step and the pitch ratio double,
    // and the octave shift becomes 0x10000, one octave in pitch units. The decay check allows 2
    // for rounding.
    c.setSampleRate(22050.0f);
    EXPECT_NEAR(c.decayTable()[80], 2 * decay80, 2);
    EXPECT_FLOAT_EQ(c.pitchTable()[0], 2.0f);
    EXPECT_EQ(*c.octaveShiftPtr(), 0x10000);
    EXPECT_EQ(c.modelConstant(8), 12);
    EXPECT_EQ(c.modelConstant(99), 0);
}

} // namespace
} // namespace tess::synthtest
