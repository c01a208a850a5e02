// The effect blocks' signal networks, driven directly (the effect unit's
// block step does not run them).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "synth/effects/CCho.h"
#include "synth/effects/CRev.h"
#include "synth/effects/CVar.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::kveff::tavom1;
using kvsyn::CKveffIF;
using kvsyn::kKveffOk;

// Feeds `input` (mono, both channels) through a block in 64-frame calls
// after the type has faded in; returns the left and right output.
struct BlockOutput {
    // Output of the fed blocks only; the frames spent on the fade are not included, so index 0
    // matches input index 0.
    std::vector<float> left, right;
};

// The block keeps its state between calls, so a second run continues from the delay lines and
// settings left by the first. Failures are reported with EXPECT because ASSERT cannot be used in a
// function that returns a value.
BlockOutput runBlock(CUpCalc& b, const std::vector<float>& input)
{
    // The inputs start at zero, which makes the fade-in below run on silence.
    std::vector<float> l(64), r(64), ol(64), orr(64);
    for (int i = 0; i < 200 && (b.pending() || b.gainCurrent() < 1.0f); ++i)
        EXPECT_EQ(b.process({l.data(), r.data()}, {ol.data(), orr.data()}, 64), kKveffOk);
    BlockOutput out;
    // Only whole blocks are fed. A remainder of fewer than 64 frames is dropped, and the output is
    // then shorter than the input.
    for (std::size_t pos = 0; pos + 64 <= input.size(); pos += 64) {
        for (std::size_t i = 0; i < 64; ++i)
            l[i] = r[i] = input[pos + i];
        EXPECT_EQ(b.process({l.data(), r.data()}, {ol.data(), orr.data()}, 64), kKveffOk);
        out.left.insert(out.left.end(), ol.begin(), ol.end());
        out.right.insert(out.right.end(), orr.begin(), orr.end());
    }
    return out;
}

// Sum of squares over from up to, but not including, to. The window is also cut at the end of the
// data, since runBlock may return fewer frames than a test asked for.
double energy(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return e;
}

// Only requests the type; the switch itself happens during process, which runBlock calls until the
// new type has faded in.
void setType(CKveffIF& b, int msb, int lsb)
{
    ASSERT_EQ(b.setValue(CKveffIF::kTypeMsb, 0, static_cast<std::int16_t>(msb)), kKveffOk);
    ASSERT_EQ(b.setValue(CKveffIF::kTypeLsb, 0, static_cast<std::int16_t>(lsb)), kKveffOk);
}

TEST(EffectBlockDspTest, ReverbImpulseDecaysAndTheBlockSleeps)
{
    for (int msb : {1, 2, 4, 16}) {
        auto rev = std::make_unique<CRev>();
        setType(*rev, msb, 0);
        // Four seconds at 44100 Hz. Of the 176400 frames, 2756 whole blocks or 176384 frames come
        // back, so the last energy window below is slightly shortened.
        std::vector<float> in(44100 * 4, 0.0f);
        in[64] = 1.0f;
        const BlockOutput out = runBlock(*rev, in);
        // The windows cover the first half second, 2 to 2.5 s and 3.5 to 4 s. The second must hold
        // less than a tenth of the energy of the first, and the third must be lower still.
        const double early = energy(out.left, 0, 22050) + energy(out.right, 0, 22050);
        const double late = energy(out.left, 88200, 110250) + energy(out.right, 88200, 110250);
        const double tail = energy(out.left, 154350, 176400) + energy(out.right, 154350, 176400);
        EXPECT_GT(early, 1e-4) << msb;
        EXPECT_LT(late, early * 0.1) << msb;
        EXPECT_LT(tail, late) << msb;
        for (float v : out.left)
            ASSERT_TRUE(std::isfinite(v)) << msb;
    }
    // Silence: after 2^17 silent frames the block stops computing.
    auto rev = std::make_unique<CRev>();
    setType(*rev, 18, 0); // no reverb: the output is cleared
    // 0x20000 is 2^17, and the 128 extra frames take the block past the threshold even without
    // counting the fade.
    const BlockOutput out = runBlock(*rev, std::vector<float>(0x20000 + 128, 0.0f));
    EXPECT_FALSE(rev->active());
    std::vector<float> in(128, 0.0f);
    // A single nonzero sample in the first of two blocks must be enough to make the block active
    // again.
    in[5] = 0.5f;
    (void)runBlock(*rev, in);
    EXPECT_TRUE(rev->active()) << "input wakes it";
    EXPECT_EQ(out.left.back(), 0.0f);
}

// Position of the largest output sample within a window after an impulse.
std::size_t peakDelay(const std::vector<float>& x, std::size_t from, std::size_t length)
{
    // Stays 0 when the window is silent, and the strict comparison below keeps the first of equal
    // peaks. The window is not checked against the size, so callers must keep from + length within
    // the data.
    std::size_t best = 0;
    float peak = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        if (std::fabs(x[from + i]) > peak) {
            peak = std::fabs(x[from + i]);
            best = i;
        }
    }
    return best;
}

// Sends impulses through the chorus and measures how far the position of the largest output sample
// wanders between them.
TEST(EffectBlockDspTest, ChorusModulatesItsDelay)
{
    auto cho = std::make_unique<CCho>();
    setType(*cho, 65, 0);
    ASSERT_EQ(cho->setValue(CKveffIF::kParameter, 0, 127), kKveffOk); // fastest LFO, ~40 Hz
    ASSERT_EQ(cho->setValue(CKveffIF::kParameter, 1, 127), kKveffOk);
    std::vector<float> in(64 * 200, 0.0f);
    std::vector<std::size_t> at;
    // The impulses are 1303 frames apart, wider than the 1200-frame search window, so one echo is
    // not taken for the next. At about 40 Hz a cycle lasts some 1100 frames, so successive
    // impulses meet the LFO at different phases. The limit of 4096 keeps the search inside the
    // data.
    for (std::size_t t = 1024; t + 4096 < in.size(); t += 1024 + 279) {
        in[t] = 1.0f;
        at.push_back(t);
    }
    const BlockOutput out = runBlock(*cho, in);
    // Start values outside the possible delays, so the first measurement replaces the minimum.
    std::size_t minDelay = 100000, maxDelay = 0;
    for (std::size_t t : at) {
        const std::size_t d = peakDelay(out.left, t, 1200);
        minDelay = std::min(minDelay, d);
        maxDelay = std::max(maxDelay, d);
    }
    EXPECT_GT(maxDelay - minDelay, 50u) << "the tap moves with the LFO";
    EXPECT_GT(cho->network().increment(), 0);
}

// Turns off feedback, centre tap and dry signal, so that the largest sample on each side is the
// echo of its own tap.
TEST(EffectBlockDspTest, VariationDelayLcrEchoesAtItsTaps)
{
    auto var = std::make_unique<CVar>();
    setType(*var, 5, 0);
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 4, 64), kKveffOk);  // no feedback
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 5, 0), kKveffOk);   // no centre
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 9, 127), kKveffOk); // all wet
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 0, 100), kKveffOk); // left 10 ms
    ASSERT_EQ(var->setValue(CKveffIF::kParameter, 1, 200), kKveffOk); // right 20 ms
    std::vector<float> in(64 * 40, 0.0f);
    in[64] = 1.0f;
    const BlockOutput out = runBlock(*var, in);
    // 100 units are 10 ms, about 441 samples at 44100 Hz, and the right tap lies at twice that.
    // Two samples of tolerance are allowed.
    EXPECT_NEAR(static_cast<double>(peakDelay(out.left, 64, 2000)), var->samplesOf100us(100), 2.0);
    EXPECT_NEAR(static_cast<double>(peakDelay(out.right, 64, 2000)), var->samplesOf100us(200), 2.0);

    // For these types only a minimum of output energy and finite samples are required, not a
    // particular response.
    for (int msb : {1, 6, 7, 8, 65, 66, 67}) {
        auto v = std::make_unique<CVar>();
        setType(*v, msb, 0);
        std::vector<float> burst(64 * 200, 0.0f);
        burst[64] = 1.0f;
        const BlockOutput o = runBlock(*v, burst);
        EXPECT_GT(energy(o.left, 0, o.left.size()) + energy(o.right, 0, o.right.size()), 1e-4) << msb;
        for (float x : o.right)
            ASSERT_TRUE(std::isfinite(x)) << msb;
    }
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

// step is the phase advance per frame in radians; at 44100 Hz, 0.03 is a tone of about 210 Hz.
std::vector<float> sine(int frames, double step, float amplitude)
{
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] = amplitude * static_cast<float>(std::sin(step * i));
    return x;
}

// Largest absolute sample in the window, cut at the end of the data. It gives 0 when the window is
// empty.
float peakOf(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < x.size(); ++i)
        p = std::max(p, std::fabs(x[i]));
    return p;
}

TEST(EffectBlockDspTest, VariationModulationDriveAndFilterTypes)
{
    // Every type sounds and stays finite on a sine.
    for (int msb : {68, 69, 70, 71, 72, 73, 74, 75, 76, 78, 9, 10, 11, 20}) {
        auto v = std::make_unique<CVar>();
        setType(*v, msb, 0);
        const BlockOutput o = runBlock(*v, sine(64 * 100, 0.03, 0.5f));
        EXPECT_GT(energy(o.left, 0, o.left.size()) + energy(o.right, 0, o.right.size()), 1e-3) << msb;
        for (std::size_t i = 0; i < o.left.size(); ++i) {
            ASSERT_TRUE(std::isfinite(o.left[i]) && std::isfinite(o.right[i])) << msb;
            // A coarse bound against runaway feedback: 16 is 32 times the input peak of 0.5.
            ASSERT_LT(std::fabs(o.left[i]), 16.0f) << msb;
        }
    }
}

TEST(EffectBlockDspTest, VariationTremoloPanDistortionAndEq)
{
    // Tremolo: a steady input comes out with a moving level.
    auto trem = std::make_unique<CVar>();
    setType(*trem, 70, 0);
    ASSERT_EQ(trem->setValue(CKveffIF::kParameter, 0, 100), kKveffOk);
    // A constant input has no level changes of its own, so the spread measured below comes from
    // the effect.
    std::vector<float> dc(64 * 200, 0.5f);
    BlockOutput o = runBlock(*trem, dc);
    float lo = 10.0f, hi = 0.0f;
    // The first 4096 frames, about 93 ms, are skipped so that the start of the response does not
    // count as modulation.
    for (std::size_t i = 4096; i < o.left.size(); ++i) {
        lo = std::min(lo, o.left[i]);
        hi = std::max(hi, o.left[i]);
    }
    EXPECT_GT(hi - lo, 0.3f);

    // Auto pan: the louder side changes over time.
    auto pan = std::make_unique<CVar>();
    setType(*pan, 71, 0);
    ASSERT_EQ(pan->setValue(CKveffIF::kParameter, 1, 127), kKveffOk);
    o = runBlock(*pan, dc);
    bool leftLouder = false, rightLouder = false;
    for (std::size_t i = 0; i < o.left.size(); i += 64) {
        // Looks at one frame per block. Each side must lead by more than 0.1 at some time, so a
        // fixed offset to one side does not pass.
        leftLouder = leftLouder || o.left[i] > o.right[i] + 0.1f;
        rightLouder = rightLouder || o.right[i] > o.left[i] + 0.1f;
    }
    EXPECT_TRUE(leftLouder && rightLouder);

    // Distortion at full drive clips a quiet sine towards a square: the peak
    // rises far less than the drive and the output stays bounded.
    auto dist = std::make_unique<CVar>();
    setType(*dist, 73, 0);
    ASSERT_EQ(dist->setValue(CKveffIF::kParameter, 0, 127), kKveffOk);
    ASSERT_EQ(dist->setValue(CKveffIF::kParameter, 9, 127), kKveffOk);
    // The input peak is 0.05, so the two bounds ask for at least a doubling and less than a
    // sixtyfold rise.
    o = runBlock(*dist, sine(64 * 100, 0.05, 0.05f));
    EXPECT_GT(peakOf(o.left, 2048, o.left.size()), 0.1f);
    EXPECT_LT(peakOf(o.left, 2048, o.left.size()), 3.0f);

    // 3-band EQ with every gain at 64 is (nearly) flat.
    auto eq = std::make_unique<CVar>();
    setType(*eq, 76, 0);
    for (int i : {0, 2, 4})
        ASSERT_EQ(eq->setValue(CKveffIF::kParameter, i, 64), kKveffOk);
    // The same block is used for the flat and the boosted measurement, so only parameter 0 differs
    // between them.
    const std::vector<float> in = sine(64 * 100, 0.05, 0.5f);
    o = runBlock(*eq, in);
    EXPECT_NEAR(peakOf(o.left, 2048, o.left.size()), 0.5f, 0.05f);
    ASSERT_EQ(eq->setValue(CKveffIF::kParameter, 0, 76), kKveffOk); // +12 dB low band
    // A step of 0.002 is about 14 Hz, well inside the low band. 12 dB is roughly a factor of 4,
    // taking 0.1 to about 0.4, so 0.25 leaves a margin. One cycle lasts some 3142 frames and fits
    // into the part after 2048.
    o = runBlock(*eq, sine(64 * 100, 0.002, 0.1f));
    EXPECT_GT(peakOf(o.left, 2048, o.left.size()), 0.25f);
}

TEST(EffectBlockDspTest, VariationKaraokeAndReflectionsEcho)
{
    auto k = std::make_unique<CVar>();
    setType(*k, 20, 0);
    ASSERT_EQ(k->setValue(CKveffIF::kParameter, 9, 127), kKveffOk);
    ASSERT_EQ(k->setValue(CKveffIF::kParameter, 2, 0), kKveffOk);
    ASSERT_EQ(k->setValue(CKveffIF::kParameter, 3, 60), kKveffOk);
    std::vector<float> in(64 * 100, 0.0f);
    in[64] = 1.0f;
    const BlockOutput o = runBlock(*k, in);
    // The expected delay comes from table entry 63, which is 99.3 ms or about 4379 samples at
    // 44100 Hz. The 6400 input frames are long enough to contain it.
    const std::size_t delay = static_cast<std::size_t>(k->samplesOf100us(reverbDelayTenths(63)));
    // Karaoke 1's lattice sections spread the echo, so its start marks the delay.
    std::size_t start = 0;
    // Finds the first sample of at least 0.01 after the impulse. The length check ends the search
    // if there is no echo, and the comparison below then fails.
    while (64 + start < o.left.size() && std::fabs(o.left[64 + start]) < 0.01f)
        ++start;
    EXPECT_NEAR(static_cast<double>(start), static_cast<double>(delay), 3.0);

    auto er = std::make_unique<CVar>();
    setType(*er, 9, 0);
    const BlockOutput e = runBlock(*er, in);
    int taps = 0;
    // Counts frames and not separate echoes: a frame that is loud on both sides counts once, and a
    // reflection spread over several loud frames counts several times.
    for (std::size_t i = 64; i < e.left.size(); ++i)
        taps += std::fabs(e.left[i]) > 0.05f || std::fabs(e.right[i]) > 0.05f ? 1 : 0;
    EXPECT_GE(taps, 7) << "a spread of reflections, not one echo";
}

} // namespace
} // namespace tess::synthtest
