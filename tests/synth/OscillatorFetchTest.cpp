// Sample fetch: where looping and one-shot waves go, and that no record, however
// wrong, makes the oscillator read outside the sample area.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "synth/CSvtgCmnModel.h"
#include "synth/CSvtgUnitOsc.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using namespace kvsyn::pelmar::svtg;

// 16-bit wave whose sample i holds the value i, so a fetched word is its index.
std::vector<std::uint8_t> rampWave(int samples)
{
    std::vector<std::uint8_t> w(static_cast<std::size_t>(samples) * 2);
    for (int i = 0; i < samples; ++i) {
        w[2 * i] = static_cast<std::uint8_t>(i & 0xFF);
        w[2 * i + 1] = static_cast<std::uint8_t>((i >> 8) & 0x7F);
    }
    return w;
}

class OscillatorFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        common.init(buses);
        osc.init(common);
    }

    VtgOscBlock block(const std::vector<std::uint8_t>& w, int loopMode, std::uint32_t attack, std::uint32_t loop)
    {
        VtgOscBlock b;
        b.formatCode = 3;
        b.loopMode = loopMode;
        b.waveBase = w.data();
        b.waveBytes = static_cast<std::uint32_t>(w.size());
        b.waveOffset = attack * 2;
        b.attackLength = attack;
        b.loopLength = loop;
        return b;
    }

    // One block into lane 0; returns the interpolated, unscaled sample words
    // (with the ramp wave: the fractional sample position).
    bool render(std::vector<float>& v)
    {
        const bool ended = osc.renderLane(0);
        v.assign(64, 0.0f);
        for (int h = 0; h < 64; ++h)
            v[h] = common.work()[4 * h];
        return ended;
    }

    float buses[512] = {};
    CSvtgCmnModel common;
    CSvtgUnitOsc00_16 osc;
};

TEST_F(OscillatorFetchTest, LoopWrapsAndReadsTheGuardSample)
{
    const auto w = rampWave(11); // loop of 10 plus its guard sample
    osc.setup(block(w, 0, 0, 10));
    osc.setPitch(0);
    EXPECT_EQ(osc.step(), 32768);
    std::vector<float> v;
    EXPECT_FALSE(render(v));
    for (int h = 0; h < 64; ++h)
        EXPECT_EQ(v[h], static_cast<float>(h % 10));

    // Half a sample per frame: odd frames mix a pair; at position 9 the pair's
    // second word is the guard sample after the loop end (10), not the loop start.
    osc.setup(block(w, 0, 0, 10));
    osc.setPitch(-0x10000);
    EXPECT_EQ(osc.step(), 16384);
    render(v);
    for (int h = 0; h < 40; ++h)
        EXPECT_EQ(v[h], static_cast<float>(h / 2 % 10) + (h % 2 ? 0.5f : 0.0f)) << h;
    EXPECT_EQ(v[19], 9.5f);
}

TEST_F(OscillatorFetchTest, StepLargerThanTheLoopWrapsSeveralTimes)
{
    const auto w = rampWave(4);
    osc.setup(block(w, 0, 0, 3));
    osc.setPitch(0x30000); // eight samples per frame
    EXPECT_EQ(osc.step(), 8 * 32768);
    std::vector<float> v;
    render(v);
    int p = 0;
    for (int h = 0; h < 64; ++h) {
        EXPECT_EQ(v[h], static_cast<float>(p));
        p = (p + 8) % 3;
    }
}

TEST_F(OscillatorFetchTest, AttackPartPlaysFirstAndLoopTuneWaitsForTheLoop)
{
    const auto w = rampWave(100 + 50 + 1);
    VtgOscBlock b = block(w, 0, 100, 50);
    b.loopTune = 64; // 1/32 octave
    osc.setup(b);
    EXPECT_EQ(osc.position(), -100);
    osc.setPitch(0);
    EXPECT_EQ(osc.step(), 32768);
    std::vector<float> v;
    render(v);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[63], 63.0f);
    osc.setPitch(0);
    EXPECT_EQ(osc.step(), 32768); // still in the attack part
    render(v);
    EXPECT_GE(osc.position(), 0);
    osc.setPitch(0);
    EXPECT_GT(osc.step(), 32768);
    EXPECT_EQ(osc.step(), static_cast<std::int32_t>(32768.0f * common.pitchTable()[2048 >> 6]));
}

TEST_F(OscillatorFetchTest, OneShotStopsOnItsLastPair)
{
    struct Case {
        std::uint32_t length;
        int lastFirstWord;
    };
    for (const Case c : {Case{2, 0}, Case{10, 8}, Case{1, 0}, Case{0, 0}}) {
        const auto w = rampWave(std::max<int>(c.length, 2));
        osc.setup(block(w, 1, 0, c.length));
        ASSERT_EQ(osc.mode(), 2) << c.length;
        osc.setPitch(0);
        std::vector<float> v;
        EXPECT_TRUE(render(v)) << c.length;
        for (int h = 0; h < 64; ++h)
            EXPECT_EQ(v[h], static_cast<float>(std::min(h, c.lastFirstWord))) << c.length << " frame " << h;
        EXPECT_TRUE(render(v)); // stays at the end
        EXPECT_EQ(v[0], static_cast<float>(c.lastFirstWord));
    }
}

// The one-shot rule frame by frame (fetch, then advance only while the next
// position stays below the last), against the unit's block loops: the end may
// fall in any frame of a block, after an attack part, at any step.
TEST_F(OscillatorFetchTest, OneShotEndsOnTheSameFrameAsTheFrameRule)
{
    struct Case {
        std::uint32_t attack;
        std::uint32_t length;
        std::int32_t pitch; // pitch code
    };
    const Case cases[] = {
        {0, 100, 0},         // ends inside the second block
        {0, 64, 0},          // last pair reached at a block boundary
        {0, 65, 0},
        {20, 200, 0x8000},   // half an octave up, after an attack part
        {0, 300, -0x14000},  // slower than one sample per frame
        {5, 1000, 0x30000},  // eight samples per frame
        {0, 3, 0x10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " length " << c.length << " pitch " << c.pitch);
        const auto w = rampWave(static_cast<int>(c.attack + c.length));
        osc.setup(block(w, 1, c.attack, c.length));
        ASSERT_EQ(osc.mode(), 2);
        std::int32_t pos = -static_cast<std::int32_t>(c.attack);
        std::int32_t frac = 0;
        const auto last = static_cast<std::int32_t>(c.length) - 1;
        bool endedBefore = false;
        for (int b = 0; b < 12; ++b) {
            osc.setPitch(c.pitch);
            const std::int32_t step = osc.step();
            bool ended = false;
            std::vector<float> want(64);
            for (int h = 0; h < 64; ++h) {
                const float a = static_cast<float>(pos + static_cast<std::int32_t>(c.attack));
                want[h] = a + (a + 1.0f - a) * (static_cast<float>(frac >> 5) / 1024.0f);
                const std::int32_t sum = frac + step;
                if (pos + (sum >> 15) < last) {
                    pos += sum >> 15;
                    frac = sum & 0x7FFF;
                } else {
                    ended = true;
                }
            }
            std::vector<float> got;
            ASSERT_EQ(render(got), ended) << "block " << b;
            for (int h = 0; h < 64; ++h)
                ASSERT_EQ(got[h], want[h]) << "block " << b << " frame " << h;
            EXPECT_EQ(osc.position(), pos);
            EXPECT_EQ(osc.fraction(), frac);
            if (endedBefore) {
                EXPECT_TRUE(ended); // once at the end, it stays there
            }
            endedBefore = ended;
        }
        EXPECT_TRUE(endedBefore);
    }
}

// The looping rule frame by frame against the unit's block loops, with waves
// sized to the last word they may read (the guard word after the loop), so a
// block loop that reads ahead past it shows up under the address sanitizer.
TEST_F(OscillatorFetchTest, LoopingWavesFollowTheFrameRuleUpToTheirLastWord)
{
    struct Case {
        std::uint32_t attack;
        std::uint32_t loop;
        std::int32_t pitch; // pitch code
    };
    const Case cases[] = {
        {0, 40, 0},
        {30, 100, 0x8000},
        {0, 333, -0x14000},
        {0, 100, 0x10000},  // two samples per frame
        {10, 150, 0x12000}, // a little more than two
        {0, 17, 0},         // shorter than eight frames' reach ahead
        {3, 18, 0x4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " loop " << c.loop << " pitch " << c.pitch);
        const auto w = rampWave(static_cast<int>(c.attack + c.loop + 1));
        osc.setup(block(w, 0, c.attack, c.loop));
        ASSERT_EQ(osc.mode(), 1);
        std::int32_t pos = -static_cast<std::int32_t>(c.attack);
        std::int32_t frac = 0;
        const auto loop = static_cast<std::int32_t>(c.loop);
        for (int b = 0; b < 12; ++b) {
            osc.setPitch(c.pitch);
            const std::int32_t step = osc.step();
            std::vector<float> want(64);
            for (int h = 0; h < 64; ++h) {
                const float a = static_cast<float>(pos + static_cast<std::int32_t>(c.attack));
                want[h] = a + (a + 1.0f - a) * (static_cast<float>(frac >> 5) / 1024.0f);
                const std::int32_t sum = frac + step;
                pos += sum >> 15;
                frac = sum & 0x7FFF;
                while (pos >= loop)
                    pos -= loop;
            }
            std::vector<float> got;
            EXPECT_FALSE(render(got));
            for (int h = 0; h < 64; ++h)
                ASSERT_EQ(got[h], want[h]) << "block " << b << " frame " << h;
            ASSERT_EQ(osc.position(), pos) << "block " << b;
            ASSERT_EQ(osc.fraction(), frac) << "block " << b;
        }
    }
}

TEST_F(OscillatorFetchTest, PitchCodesAreClampedToEightOctaves)
{
    const auto w = rampWave(11);
    osc.setup(block(w, 0, 0, 10));
    osc.setPitch(0x90000);
    EXPECT_EQ(osc.step(), 1 << 23);
    osc.setPitch(-0x90000);
    EXPECT_EQ(osc.step(), 1 << 7);
}

TEST_F(OscillatorFetchTest, SilentUnitWritesNothingAndNeverEnds)
{
    CSvtgUnitOsc plain;
    plain.init(common);
    const auto w = rampWave(11);
    VtgOscBlock b = block(w, 1, 0, 10);
    b.formatCode = 2;
    plain.setup(b);
    plain.setPitch(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(plain.renderLane(1));
    const auto* lanes = static_cast<OscLaneParams*>(common.tableAddress(6, 0));
    EXPECT_EQ(lanes->scale[1], 0.0f);
}

TEST_F(OscillatorFetchTest, DisabledOrInvalidWavesAreSilent)
{
    const auto w = rampWave(11);
    VtgOscBlock b = block(w, 0, 0, 10);
    b.oscDisabled = 1;
    osc.setup(b);
    EXPECT_EQ(osc.mode(), 0);
    b = block(w, 0, 0, 10);
    b.waveInvalid = 7;
    osc.setup(b);
    EXPECT_EQ(osc.mode(), 0);
    b = block(w, 0, 0, 0); // loop of length 0
    osc.setup(b);
    EXPECT_EQ(osc.mode(), 0);
    b = block(w, 4, 0, 10);
    osc.setup(b);
    EXPECT_EQ(osc.mode(), 0);
}

TEST_F(OscillatorFetchTest, ExtremeThirtyTwoBitWordsInterpolateWithoutOverflow)
{
    // Alternating full-scale words: their difference does not fit in 32 bits.
    std::vector<std::uint8_t> w;
    for (int i = 0; i < 17; ++i) {
        const std::uint32_t v = i % 2 ? 0x7FFFFFFFu : 0x80000000u;
        for (int b = 0; b < 4; ++b)
            w.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    }
    CSvtgUnitOsc00_32 wide;
    wide.init(common);
    VtgOscBlock b;
    b.formatCode = 5;
    b.waveBase = w.data();
    b.waveBytes = static_cast<std::uint32_t>(w.size());
    b.loopLength = 16;
    wide.setup(b);
    wide.setPitch(-0x10000); // half a sample per frame: every other frame is a midpoint
    wide.renderLane(0);
    for (int h = 0; h < 64; ++h) {
        const float v = common.work()[4 * h];
        if (h % 2)
            EXPECT_NEAR(v, 0.0f, 256.0f) << h;
        else
            EXPECT_EQ(std::fabs(v), 2147483648.0f) << h;
    }
}

// Records that point past the sample area, in every way a broken wave table can.
struct BadRecord {
    const char* name;
    int loopMode;
    std::uint32_t offsetSamples;
    std::uint32_t attack;
    std::uint32_t loop;
    int expectedMode;
};

class BadRecordTest : public ::testing::TestWithParam<BadRecord> {};

TEST_P(BadRecordTest, FetchStaysInsideTheSampleArea)
{
    const BadRecord c = GetParam();
    constexpr int kSamples = 64;
    float buses[512] = {};
    CSvtgCmnModel common;
    common.init(buses);
    for (int width = 1; width <= 4; ++width) {
        std::unique_ptr<CSvtgUnitOsc> osc;
        switch (width) {
        case 1: osc = std::make_unique<CSvtgUnitOsc00_08>(); break;
        case 2: osc = std::make_unique<CSvtgUnitOsc00_16>(); break;
        case 3: osc = std::make_unique<CSvtgUnitOsc00_24>(); break;
        default: osc = std::make_unique<CSvtgUnitOsc00_32>(); break;
        }
        osc->init(common);
        // Exactly sized buffer: AddressSanitizer sees any over-read.
        std::vector<std::uint8_t> w(kSamples * width, 0x11);
        VtgOscBlock b;
        b.formatCode = 3;
        b.loopMode = c.loopMode;
        b.waveBase = w.data();
        b.waveBytes = static_cast<std::uint32_t>(w.size());
        b.waveOffset = c.offsetSamples * width;
        b.attackLength = c.attack;
        b.loopLength = c.loop;
        osc->setup(b);
        EXPECT_EQ(osc->mode(), c.expectedMode) << c.name << " width " << width;
        const std::int64_t available = static_cast<std::int64_t>(w.size()) / width;
        for (int code : {0, 0x80000, 0x45678, -0x30000}) {
            for (int blk = 0; blk < 40; ++blk) {
                osc->setPitch(code);
                osc->renderLane(blk & 3);
                if (osc->mode() != 0) {
                    const std::int64_t index = c.offsetSamples + static_cast<std::int64_t>(osc->position());
                    ASSERT_GE(index, 0) << c.name;
                    ASSERT_LT(index + 1, available) << c.name;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BrokenWaveTables, BadRecordTest,
    ::testing::Values(BadRecord{"OffsetPastEnd", 0, 1000, 0, 10, 0},
                      BadRecord{"OffsetAtEnd", 1, 65, 0, 10, 0},
                      BadRecord{"LoopTooLong", 0, 0, 0, 0xFFFFFFFFu, 1},
                      BadRecord{"LoopWithoutGuard", 0, 0, 0, 64, 1},
                      BadRecord{"AttackBeforeStart", 0, 4, 1000, 8, 1},
                      BadRecord{"OneShotTooLong", 1, 10, 5, 5000, 2},
                      BadRecord{"OneShotAtLastSample", 1, 63, 0, 1, 0},
                      BadRecord{"OneShotLastSampleWithAttack", 1, 63, 3, 1, 2},
                      BadRecord{"EverythingHuge", 1, 0xFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}),
    [](const ::testing::TestParamInfo<BadRecord>& i) { return std::string(i.param.name); });

TEST(BadRecordTest, NullOrEmptySampleAreaIsSilent)
{
    float buses[512] = {};
    CSvtgCmnModel common;
    common.init(buses);
    CSvtgUnitOsc00_16 osc;
    osc.init(common);
    VtgOscBlock b;
    b.formatCode = 3;
    b.loopLength = 10;
    osc.setup(b); // no base
    EXPECT_EQ(osc.mode(), 0);
    std::vector<std::uint8_t> w(2, 0);
    b.waveBase = w.data();
    b.waveBytes = 0;
    osc.setup(b);
    EXPECT_EQ(osc.mode(), 0);
    osc.setPitch(0);
    EXPECT_FALSE(osc.renderLane(0));
}

} // namespace
} // namespace tess::synthtest
