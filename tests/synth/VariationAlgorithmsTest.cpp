// The variation block's own algorithms, driven directly: the phaser's
// exponential map, the drive chain, the rotary speaker's two LFOs, the auto
// pan shapes, the early reflections' diffusion, density and high damp,
// karaoke's lattice sections and echo, and the chorus types' second line.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "synth/effects/CCho.h"
#include "synth/effects/ChorusNetwork.h"
#include "synth/effects/CVar.h"
#include "synth/effects/ReflectionNetwork.h"
#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::kveff::tavom1;
using kvsyn::CKveffIF;
using kvsyn::kKveffOk;

// Output of run: both sides have the same length, a multiple of 64.
struct Stereo {
    std::vector<float> left, right;
};

// A variation block of a type, faded in, with parameters set (index, value).
std::unique_ptr<CVar> makeVariation(int msb, int lsb, std::initializer_list<std::pair<int, int>> params,
                                    int connection = 1)
{
    auto v = std::make_unique<CVar>();
    EXPECT_EQ(v->setValue(CKveffIF::kConnection, 0, static_cast<std::int16_t>(connection)), kKveffOk);
    EXPECT_EQ(v->setValue(CKveffIF::kTypeMsb, 0, static_cast<std::int16_t>(msb)), kKveffOk);
    EXPECT_EQ(v->setValue(CKveffIF::kTypeLsb, 0, static_cast<std::int16_t>(lsb)), kKveffOk);
    // Silence goes in during the fade, so no test signal is left in the block when the caller
    // starts. The wait is bounded at 200 blocks, 12800 frames or about 0.29 s, so a block that
    // never settles cannot hang the test.
    std::vector<float> l(64), r(64), ol(64), orr(64);
    for (int i = 0; i < 200 && (v->pending() || v->gainCurrent() < 1.0f); ++i)
        EXPECT_EQ(v->process({l.data(), r.data()}, {ol.data(), orr.data()}, 64), kKveffOk);
    // Parameters go in after the type change has finished and the gain is back at 1. The tests
    // read registers straight after this returns, so setValue alone must bring them up to date.
    for (auto [index, value] : params)
        EXPECT_EQ(v->setValue(CKveffIF::kParameter, index, static_cast<std::int16_t>(value)), kKveffOk);
    return v;
}

// Feeds the same signal to both channels in 64-frame calls.
Stereo run(CUpCalc& b, const std::vector<float>& input)
{
    std::vector<float> l(64), r(64), ol(64), orr(64);
    Stereo out;
    // Only whole blocks are processed and a shorter remainder is dropped: 44100 input samples give
    // 689 blocks, 44096 output samples. The effect keeps its state between calls, so successive
    // runs on one block continue each other.
    for (std::size_t pos = 0; pos + 64 <= input.size(); pos += 64) {
        for (std::size_t i = 0; i < 64; ++i)
            l[i] = r[i] = input[pos + i];
        EXPECT_EQ(b.process({l.data(), r.data()}, {ol.data(), orr.data()}, 64), kKveffOk);
        out.left.insert(out.left.end(), ol.begin(), ol.end());
        out.right.insert(out.right.end(), orr.begin(), orr.end());
    }
    return out;
}

// The phase is computed from the sample index in double precision, so no error builds up over long
// signals.
std::vector<float> sine(double hz, std::size_t frames, double amplitude = 0.5)
{
    std::vector<float> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0));
    return x;
}

// RMS from sample `from` to the end, which lets a test skip the settling part. `from` must be
// below the size, or the division has no valid count.
double rms(const std::vector<float>& x, std::size_t from)
{
    double e = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        e += static_cast<double>(x[i]) * x[i];
    return std::sqrt(e / static_cast<double>(x.size() - from));
}

TEST(VariationAlgorithmsTest, ExponentialCoefficientMap)
{
    struct Case {
        float e;
        float expected;
    };
    // Between whole exponents the map is linear, not a true power: 4.25 gives 2^4 x 1.25 = 20,
    // over 256. Inputs below 0 hold at 1/256 and inputs above 8 hold at 1.
    const Case cases[] = {{0.0f, 1.0f / 256}, {-3.0f, 1.0f / 256}, {1.0f, 2.0f / 256}, {1.5f, 3.0f / 256},
                          {4.25f, 20.0f / 256}, {7.0f, 0.5f},       {7.5f, 0.75f},      {8.0f, 1.0f},
                          {9.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(exponentialCoefficient(c.e), c.expected) << c.e;
}

// With no depth and no feedback, N stages tuned to k put the first notch
// where tan(pi f / rate) = k tan(pi / 2N); k = the exponential map of
// 8 x centre, centre = trunc(512 offset / 127) / 512.
TEST(VariationAlgorithmsTest, PhaserNotchMovesOnTheExponentialMap)
{
    struct Case {
        int offset;
        int stages;
    };
    const Case cases[] = {{40, 6}, {80, 6}, {110, 6}, {80, 10}};
    double previous = 0.0;
    for (const Case& c : cases) {
        // Offset 80 with 6 stages: centre = 40960 / 127 = 322, exponent 5.03125, k = 33/256, and
        // the notch falls near 485 Hz. The integer division matters, since the block works with
        // the truncated code.
        const int centre = 512 * c.offset / 127;
        const float k = exponentialCoefficient(8.0f * static_cast<float>(centre) / 512.0f);
        const double t = k * std::tan(std::numbers::pi / (2.0 * c.stages));
        const double notch = 44100.0 / std::numbers::pi * std::atan(t);
        // At the notch each of the N stages turns the phase by pi / N, so the chain turns it by
        // half a turn and cancels the dry signal. Depth 0 keeps the notch still while it is
        // measured.
        auto v = makeVariation(72, 0, {{1, 0}, {2, c.offset}, {3, 64}, {9, 64}, {10, c.stages}}, 0);
        const double atNotch = rms(run(*v, sine(notch, 32768)).left, 16384);
        // A fresh block for the second tone keeps the first tone's tail out of the reading. Both
        // readings use the second half of the signal, after the filters have settled.
        auto w = makeVariation(72, 0, {{1, 0}, {2, c.offset}, {3, 64}, {9, 64}, {10, c.stages}}, 0);
        const double offNotch = rms(run(*w, sine(notch * 2.5, 32768)).left, 16384);
        EXPECT_LT(atNotch, 0.03 * offNotch) << c.offset << " notch at " << notch << " Hz";
        // The notch also depends on the stage count: offset 80 gives about 485 Hz with 6 stages
        // but 287 Hz with 10. The rising check therefore leaves the 10-stage case out.
        if (c.stages == 6) {
            EXPECT_GT(notch, previous * 1.5) << "a higher offset moves the notch up";
        }
        previous = notch;
    }
}

// Checks the shaping curve as a pure function first, then the registers that feed it, then the
// sound of a whole block.
TEST(VariationAlgorithmsTest, DriveChainTransfer)
{
    struct Case {
        int edge;
        float u;
        float expected;
    };
    // edge 127: x = 1, make-up 1, f = 1 - (q + q^2 + .. + q^5) / 5.
    const Case cases[] = {{127, 0.0f, 0.0f},       {127, 0.1f, 0.262882f},  {127, 0.25f, 0.542383f},
                          {127, 0.5f, 0.80625f},   {127, -0.5f, -0.80625f}, {127, 0.9999695f, 0.999994f},
                          {64, 0.1f, 0.318963f},   {64, 0.5f, 0.881713f},   {0, 0.1f, 0.348404f},
                          {0, 0.5f, 0.91594f},     {0, -0.9999695f, -0.999999f}};
    for (const Case& c : cases) {
        // Edge 64 gives x = 191 / 128, about 1.492. A lower edge gives a larger x and a steeper
        // curve: an input of 0.1 comes out at 0.263 for edge 127 and 0.348 for edge 0.
        const float x = static_cast<float>(255 - c.edge) / 128.0f;
        // The same six values, in the same order, as the registers from kClip on: 512 stands for
        // 1.0, the next four hold x in 1/128 steps, and the make-up is in 1/512 steps.
        const float coefficients[6] = {1.0f, x, x, x, x, static_cast<float>(CVarUpCalc::driveMakeUpCode(c.edge)) / 512.0f};
        EXPECT_NEAR(driveShape(c.u, coefficients), c.expected, 2e-6) << c.edge << " " << c.u;
    }
    // These three codes fit 512 x 5 / (1 + x + x^2 + x^3 + x^4), cut to an integer. At edge 64 the
    // sum is about 13.0, which gives 196.
    EXPECT_EQ(CVarUpCalc::driveMakeUpCode(127), 512);
    EXPECT_EQ(CVarUpCalc::driveMakeUpCode(64), 196);
    EXPECT_EQ(CVarUpCalc::driveMakeUpCode(0), 83);

    // The block's registers: 512, four times 255 - edge, the make-up; the
    // drive code into both drive registers.
    auto v = makeVariation(73, 0, {{0, 127}, {10, 100}});
    EXPECT_EQ(v->coefficientReg(modreg::kClip), 512);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(v->coefficientReg(modreg::kClip + k), 155);
    EXPECT_EQ(v->coefficientReg(modreg::kClip + 5), CVarUpCalc::driveMakeUpCode(100));
    EXPECT_EQ(v->coefficientReg(modreg::kDrive), 512);
    EXPECT_EQ(v->coefficientReg(modreg::kDriveRight), 512);
    // Driven hard, a sine comes out bounded, with odd harmonics.
    const Stereo out = run(*v, sine(441.0, 8192, 0.8));
    // The bounds are wide on purpose of the check: the output must be audible and must not run
    // away, with no exact level expected.
    float peak = 0.0f;
    for (float s : out.left)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 4.0f);
}

// Tremolo's signed amplitude code and the auto wah's codes; the wah's band
// peaks where its frequency coefficient (the exponential map of 8 x the
// cutoff code / 512) puts it: 2 sin(pi f / rate) = k.
TEST(VariationAlgorithmsTest, TremoloAndAutoWahCodes)
{
    struct AmCase {
        int depth;
        int code;
    };
    // Codes above 512 are negative 10-bit numbers, read as code - 1024: 766 is -258, about half
    // depth, and 513 is -511, full depth.
    for (const AmCase& c : {AmCase{0, 0}, AmCase{64, 766}, AmCase{127, 513}}) {
        auto v = makeVariation(70, 0, {{1, c.depth}});
        EXPECT_EQ(v->coefficientReg(modreg::kDepthA), c.code) << c.depth;
    }
    struct WahCase {
        int offset;
        int resonance;
        int centreCode;
        int resonanceCode;
    };
    // The centre codes fit 192 + 320 x offset / 127, truncated: offset 64 gives 192 + 161 = 353.
    // Read as code - 1024, the resonance codes are -511, -85 and -42, which fit -5120 / resonance
    // held at -511, so a higher resonance means less damping.
    const WahCase cases[] = {{0, 10, 192, 513}, {64, 60, 353, 939}, {120, 120, 494, 982}};
    for (const WahCase& c : cases) {
        // With parameter 1 at 0 the sweep register is 0, so the band stays at its centre and can
        // be measured with steady tones.
        auto v = makeVariation(78, 0, {{1, 0}, {2, c.offset}, {3, c.resonance}});
        EXPECT_EQ(v->coefficientReg(modreg::kCentre), c.centreCode) << c.offset;
        EXPECT_EQ(v->coefficientReg(modreg::kSweep), 0) << c.offset;
        EXPECT_EQ(v->coefficientReg(modreg::kResonance), c.resonanceCode) << c.resonance;
        const float k = exponentialCoefficient(8.0f * static_cast<float>(c.centreCode) / 512.0f);
        // Code 353 gives the exponent 5.515625, k = 0.1895 and a peak near 1332 Hz. The other two
        // codes put it near 219 Hz and 6235 Hz.
        const double peak = 44100.0 / std::numbers::pi * std::asin(k / 2.0);
        auto a = makeVariation(78, 0, {{1, 0}, {2, c.offset}, {3, c.resonance}});
        const double atPeak = rms(run(*a, sine(peak, 16384)).left, 8192);
        auto b = makeVariation(78, 0, {{1, 0}, {2, c.offset}, {3, c.resonance}});
        // Four times the highest peak would be about 24.9 kHz, beyond the 22050 Hz limit of the
        // sample rate, so the comparison tone is held at 20 kHz.
        const double above = rms(run(*b, sine(std::min(peak * 4.0, 20000.0), 16384)).left, 8192);
        EXPECT_GT(atPeak, 2.0 * above) << c.offset << " peak " << peak << " Hz";
    }
}

// The rotor's horn and drum turn on two phase accumulators with their own
// rates; each side reads its LFO a quarter turn apart.
TEST(VariationAlgorithmsTest, RotaryRunsTwoLfos)
{
    auto v = makeVariation(69, 0, {{0, 100}, {1, 40}});
    EXPECT_NE(v->coefficientReg(modreg::kLfoRate), v->coefficientReg(modreg::kLfoRate2));
    EXPECT_EQ(v->coefficientReg(modreg::kDepthA), v->coefficientReg(modreg::kDepthC));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(v->coefficientReg(modreg::kTapDepth + t), 160) << "depth / 2 samples";
    std::vector<float> input(64);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = (i % 7 == 0) ? 0.3f : -0.05f;
    int crossings[2] = {};
    // Starts at 0, which counts as not positive, so a first positive reading adds one crossing.
    // That is far too little to upset the comparisons below.
    float last[2] = {};
    double sideProduct = 0.0;
    // One 64-frame block per turn of the loop, 128000 frames or about 2.9 s in all, with the LFOs
    // sampled once per block. More than 20 crossings means at least ten turns in that time.
    for (int block = 0; block < 2000; ++block) {
        (void)run(*v, input);
        for (int a = 0; a < 2; ++a) {
            const float now = v->modulation().lfoValue(a, 0);
            if ((now > 0.0f) != (last[a] > 0.0f))
                ++crossings[a];
            last[a] = now;
        }
        // Two sines a quarter turn apart average to zero when multiplied. In step, they would
        // average half the squared amplitude, so a value near 0 shows the shift between the sides.
        sideProduct += v->modulation().lfoValue(0, 0) * v->modulation().lfoValue(0, 1);
    }
    EXPECT_GT(crossings[0], 20);
    EXPECT_GT(crossings[1], 20);
    EXPECT_GT(crossings[0], crossings[1]) << "the horn turns faster than the drum";
    EXPECT_LT(std::fabs(sideProduct / 2000.0), 0.1) << "left and right a quarter turn apart";
}

// Symphonic: the second tap pair follows a second accumulator that runs
// at its own, slower rate.
TEST(VariationAlgorithmsTest, SymphonicRunsTwoAccumulators)
{
    auto v = makeVariation(68, 0, {{0, 90}});
    EXPECT_EQ(v->coefficientReg(9), chorusLfoCode(90));
    // The second accumulator takes the rate six parameter steps below the first, 84 for 90.
    EXPECT_EQ(v->coefficientReg(104), chorusLfoCode(84));
    std::vector<float> input(64 * 64, 0.1f);
    (void)run(*v, input);
    // Both blocks receive 4096 frames, so a zero phase afterwards means the accumulator did not
    // run.
    const std::uint32_t first = v->chorusNetwork().phase();
    const std::uint32_t second = v->chorusNetwork().secondPhase();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // The chorus block never starts it.
    auto cho = std::make_unique<CCho>();
    ASSERT_EQ(cho->setValue(CKveffIF::kTypeMsb, 0, 66), kKveffOk);
    (void)run(*cho, input);
    EXPECT_EQ(cho->network().secondPhase(), 0u);
}

// Auto pan: constant input, the right side's gain traced per frame.
TEST(VariationAlgorithmsTest, AutoPanShapes)
{
    struct Case {
        int direction;
        int phase1, phase2; // LFO phase codes
        bool frontBack;      // the turns move the position too
        double risingMin, risingMax;
        bool square;
    };
    // Sixty parameter steps make 512, half of the 1024-step phase range, and the mask wraps
    // negative results: 124 gives 512, 94 gives -256, stored as 768, and 84 gives -170, stored as
    // 854.
    const auto code = [](int v) { return ((64 - v) * 512 / 60) & 1023; };
    // The share of rising samples tells the shapes apart: about half for an even swing, nearly all
    // for a slow rise with a quick return, nearly none for the reverse. For the switching shape it
    // says nothing, so its range is left open.
    const Case cases[] = {{0, 64, 124, false, 0.4, 0.6, false}, {1, 84, 64, false, 0.85, 1.0, false},
                          {2, 64, 84, false, 0.0, 0.15, false}, {3, 94, 64, true, 0.4, 0.6, false},
                          {4, 64, 94, true, 0.4, 0.6, false},   {5, 64, 124, false, 0.0, 1.0, true}};
    for (const Case& c : cases) {
        auto v = makeVariation(71, 0, {{0, 60}, {1, 127}, {2, 127}, {3, c.direction}});
        EXPECT_EQ(v->coefficientReg(modreg::kPhase1), code(c.phase1)) << c.direction;
        EXPECT_EQ(v->coefficientReg(modreg::kPhase), code(c.phase2)) << c.direction;
        EXPECT_EQ(v->coefficientReg(modreg::kDepthB) != 0, c.frontBack) << c.direction;
        const Stereo out = run(*v, std::vector<float>(44100, 0.5f));
        int rising = 0, moving = 0, extreme = 0;
        float lo = 10.0f, hi = -10.0f;
        // The first 100 ms are skipped while the output settles. Starting above 0 also keeps the i
        // - 1 below inside the vector.
        for (std::size_t i = 4410; i < out.right.size(); ++i) {
            lo = std::min(lo, out.right[i]);
            hi = std::max(hi, out.right[i]);
        }
        for (std::size_t i = 4410; i < out.right.size(); ++i) {
            const float d = out.right[i] - out.right[i - 1];
            // Changes this small are rounding noise or flat stretches and would blur the rising
            // share. The ASSERT below keeps the division valid if nothing moves at all.
            if (std::fabs(d) > 1e-7f) {
                ++moving;
                rising += d > 0.0f;
            }
            // Counts samples in the lowest or highest tenth of the range. A sine spends about 41 %
            // of its time there and a triangle 20 %, both under the 0.45 limit, while a square
            // sits there for nearly the whole time.
            if (out.right[i] < lo + 0.1f * (hi - lo) || out.right[i] > hi - 0.1f * (hi - lo))
                ++extreme;
        }
        EXPECT_GT(hi - lo, 0.5f) << c.direction;
        ASSERT_GT(moving, 0) << c.direction;
        const double risingShare = static_cast<double>(rising) / moving;
        EXPECT_GE(risingShare, c.risingMin) << c.direction;
        EXPECT_LE(risingShare, c.risingMax) << c.direction;
        const double extremeShare = static_cast<double>(extreme) / static_cast<double>(out.right.size() - 4410);
        if (c.square) {
            EXPECT_GT(extremeShare, 0.6) << "L/R switches";
        } else {
            EXPECT_LT(extremeShare, 0.45) << c.direction;
        }
    }
}

TEST(VariationAlgorithmsTest, ReflectionRegisters)
{
    struct DensityCase {
        int density;
        bool section1, section2;
    };
    // Densities 0 and 1 leave both lattice sections off, 2 turns on the second alone, and 3 turns
    // on both.
    const DensityCase densities[] = {{0, false, false}, {1, false, false}, {2, false, true}, {3, true, true}};
    for (const DensityCase& c : densities) {
        auto v = makeVariation(9, 0, {{11, c.density}});
        EXPECT_EQ(v->coefficientReg(reflreg::kLattice1Coefficient) != 0, c.section1) << c.density;
        EXPECT_EQ(v->coefficientReg(reflreg::kLattice2Coefficient) != 0, c.section2) << c.density;
        // Off: 0, 0, 0, 128 passes the input through.
        if (!c.section1) {
            EXPECT_EQ(v->coefficientReg(reflreg::kLattice1Coefficient + 3), 128);
        }
    }
    // The distance from write to read address is the section's delay in samples. Diffusion
    // lengthens both sections by the same amount: at 10 they are 113 + 263 = 376 and 83 + 263 =
    // 346.
    for (int d : {0, 5, 10}) {
        auto v = makeVariation(9, 0, {{2, d}});
        EXPECT_EQ(v->addressReg(reflreg::kLattice1Read) - v->addressReg(reflreg::kLattice1Write),
                  113 + reflectionDiffusion(d));
        EXPECT_EQ(v->addressReg(reflreg::kLattice2Read) - v->addressReg(reflreg::kLattice2Write),
                  83 + reflectionDiffusion(d));
    }
    EXPECT_EQ(reflectionDiffusion(0), 0);
    EXPECT_EQ(reflectionDiffusion(10), 263);
    // Code 191 is unity gain, 512, and each step down is 0.375 dB, so 16 steps give about half.
    EXPECT_EQ(reflectionGainCode(191), 512);
    EXPECT_EQ(reflectionGainCode(175), 257) << "16 steps = 6 dB";

    // Tap addresses: base + initial delay + room factor x tap time / 10.
    auto v = makeVariation(9, 1, {{0, 2}, {1, 44}, {3, 10}});
    // Parameter 0 selects row 2 of the tap table, and the LSB of 1 makes it the Er2 table. In the
    // sum below the base is 1 and the room factor 20, so each tap sits at twice its table time
    // after the initial delay.
    const ReflectionTap* row = reflectionTaps(ReflectionKind::Er2, 2);
    for (int j = 0; j < reflreg::kTaps; ++j)
        EXPECT_EQ(v->addressReg(reflreg::kTap + j),
                  1 + v->samplesOf100us(reverbDelayTenths(10)) + 20 * v->samplesOf10us(row[j].time) / 10) << j;

    // Gate: flat, then cut; reverse gate: rising.
    auto gate = makeVariation(10, 0, {{10, 5}});
    auto reverse = makeVariation(11, 0, {{10, 5}});
    const auto magnitude = [](const CVar& b, int j) {
        // Tap gains are signed 10-bit codes, so 1000 stands for -24. The checks compare sizes,
        // because a tap's sign does not change how loud it is.
        const int code = b.coefficientReg(modreg::kTapGain + j);
        return code <= 512 ? code : 1024 - code;
    };
    for (int j = 1; j < 10; ++j)
        EXPECT_EQ(magnitude(*gate, j), magnitude(*gate, 0)) << j;
    // Less than a quarter means the tap is more than 12 dB below the first one.
    EXPECT_LT(magnitude(*gate, 13), magnitude(*gate, 0) / 4);
    for (int j = 1; j < reflreg::kTaps; ++j)
        EXPECT_GT(magnitude(*reverse, j), magnitude(*reverse, j - 1)) << j;
    // Liveness raises the later taps.
    auto dead = makeVariation(9, 0, {{10, 0}});
    auto live = makeVariation(9, 0, {{10, 10}});
    EXPECT_GT(magnitude(*live, 12), magnitude(*dead, 12));
    // The first tap is the reference: liveness must leave it alone while it lifts the later ones.
    EXPECT_EQ(magnitude(*live, 0), magnitude(*dead, 0));
}

// Counts samples above a small level: more diffusion sections, denser tail.
std::size_t busySamples(const std::vector<float>& x, std::size_t to)
{
    std::size_t n = 0;
    // The 0.01 threshold is 40 dB below the unit impulse the callers send.
    for (std::size_t i = 0; i < to && i < x.size(); ++i)
        n += std::fabs(x[i]) > 1e-2f;
    return n;
}

// Sums the squared differences between neighbouring samples. Differencing weights a frequency by 2
// sin(pi f / rate), so high frequencies dominate. The figure has no absolute meaning and serves to
// compare outputs of equal length.
double highBandEnergy(const std::vector<float>& x)
{
    double e = 0.0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        const double d = static_cast<double>(x[i]) - x[i - 1];
        e += d * d;
    }
    return e;
}

TEST(VariationAlgorithmsTest, ReflectionDensityAndHighDampAreHeard)
{
    for (int msb : {9, 10, 11}) {
        std::vector<float> impulse(8192, 0.0f);
        impulse[0] = 1.0f;
        // The two blocks differ in density alone. Diffusion is at 10, so the lattice sections have
        // their longest delays when they are on.
        auto sparse = makeVariation(msb, 0, {{11, 0}, {2, 10}, {12, 10}, {6, 60}});
        auto dense = makeVariation(msb, 0, {{11, 3}, {2, 10}, {12, 10}, {6, 60}});
        const std::size_t a = busySamples(run(*sparse, impulse).left, 8192);
        const std::size_t b = busySamples(run(*dense, impulse).left, 8192);
        EXPECT_GT(b, a + a / 2) << msb << ": density diffuses the reflections";

        std::vector<float> noise(16384);
        // A fixed seed gives the same noise on each run and for both blocks, so the energies can
        // be compared directly.
        std::uint32_t seed = 12345;
        for (float& s : noise) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed, less half their range and divided by 2^24, give samples
            // from -0.5 up to just under 0.5.
            s = static_cast<float>(static_cast<std::int32_t>(seed >> 8) - 0x800000) / 16777216.0f;
        }
        auto bright = makeVariation(msb, 0, {{12, 10}, {6, 60}});
        auto damped = makeVariation(msb, 0, {{12, 1}, {6, 60}});
        const double hb = highBandEnergy(run(*bright, noise).left);
        const double hd = highBandEnergy(run(*damped, noise).left);
        EXPECT_LT(hd, 0.6 * hb) << msb << ": high damp";
    }
}

// Karaoke runs the reverb network: its type's density switches the lattice
// sections, three taps sit at the delay, feedback repeats the echo.
TEST(VariationAlgorithmsTest, KaraokeLatticeAndEcho)
{
    struct Case {
        int lsb;
        bool section2, outputSections;
    };
    // Going from LSB 0 to 2 drops section 2 first and then the output sections, so type 2 has no
    // lattice left to smear an echo. The echo measurement below uses it for that reason.
    const Case cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        auto v = makeVariation(20, c.lsb, {});
        EXPECT_EQ(v->coefficientReg(56) != 0, c.section2) << c.lsb;
        EXPECT_EQ(v->coefficientReg(69) != 0, c.outputSections) << c.lsb;
        EXPECT_EQ(v->coefficientReg(81) != 0, c.outputSections) << c.lsb;
        EXPECT_EQ(v->coefficientReg(41), 0) << c.lsb << ": density 2 leaves section 1 off";
    }
    auto v = makeVariation(20, 2, {{0, 20}, {1, 127}, {2, 0}, {3, 60}});
    // The delay in samples; the three read and write address pairs below must be exactly this far
    // apart.
    const int d = v->samplesOf100us(reverbDelayTenths(20));
    EXPECT_EQ(v->addressReg(8) - v->addressReg(17), d);
    EXPECT_EQ(v->addressReg(12) - v->addressReg(31), d);
    EXPECT_EQ(v->addressReg(28) - v->addressReg(33), d);
    // A feedback parameter of 64 gives 0 here. 127 gives 7875 / 32 = 246, a gain of 246 / 512 or
    // about 0.48.
    EXPECT_EQ(v->coefficientReg(90), (127 * 125 - 8000) / 32);
    EXPECT_EQ(v->coefficientReg(93), (127 * 125 - 8000) / 32);
    // 6400 samples must hold the second echo and its search window, up to index 2d + 5, because
    // peakNear does no range check.
    std::vector<float> impulse(64 * 100, 0.0f);
    impulse[0] = 1.0f;
    const Stereo out = run(*v, impulse);
    // Searches four samples either side, so a small shift in the echo's position does not fail the
    // test.
    const auto peakNear = [&](const std::vector<float>& x, int at) {
        float p = 0.0f;
        for (int i = at - 4; i <= at + 4; ++i)
            p = std::max(p, std::fabs(x[static_cast<std::size_t>(i)]));
        return p;
    };
    const float first = peakNear(out.left, d + 1);
    const float second = peakNear(out.left, 2 * d + 1);
    EXPECT_GT(first, 0.5f);
    // The second echo has passed the feedback once more than the first, so their ratio is the
    // feedback gain.
    EXPECT_NEAR(second / first, 246.0 / 512.0, 0.05) << "feedback repeats the echo";
    EXPECT_NEAR(peakNear(out.right, d + 1), first, 1e-4) << "the right echo line alike";
    // Half way to the first echo the output must still be silent, so neither the dry impulse nor
    // an earlier tap reaches it.
    EXPECT_LT(std::fabs(out.left[static_cast<std::size_t>(d / 2)]), 1e-6f);
}

// Chorus input mode 1: the right channel's own line starts half way into
// the chorus block's ring but a quarter into the variation's.
TEST(VariationAlgorithmsTest, ChorusSecondLine)
{
    struct Case {
        int mode;
        int block, variation;
    };
    // 4096 is half of an 8192-sample ring, and 16384 is a quarter of a 65536-sample one. Mode 0
    // starts the right channel at the same place as the left.
    const Case cases[] = {{0, 0, 0}, {1, 4096, 16384}};
    for (const Case& c : cases) {
        auto cho = std::make_unique<CCho>();
        ASSERT_EQ(cho->setValue(CKveffIF::kTypeMsb, 0, 65), kKveffOk);
        std::vector<float> l(64), r(64), ol(64), orr(64);
        // The same bounded fade-in as in makeVariation, so that the mode is set after the type
        // change is complete.
        for (int i = 0; i < 200 && (cho->pending() || cho->gainCurrent() < 1.0f); ++i)
            ASSERT_EQ(cho->process({l.data(), r.data()}, {ol.data(), orr.data()}, 64), kKveffOk);
        ASSERT_EQ(cho->setValue(CKveffIF::kParameter, 14, static_cast<std::int16_t>(c.mode)), kKveffOk);
        EXPECT_EQ(cho->addressReg(22), c.block);
        auto v = makeVariation(65, 0, {{14, c.mode}});
        // The variation block holds the chorus address registers at an offset, so this is the same
        // register 22 as above.
        EXPECT_EQ(v->addressReg(22 + varreg::kChorusAddressOffset), c.variation);
    }
    // Dry x 0.7071; wet halved unless input mode is 1.
    auto half = makeVariation(65, 0, {{9, 64}, {14, 0}}, 0);
    auto full = makeVariation(65, 0, {{9, 64}, {14, 1}}, 0);
    // 256 is 0.5 and 512 is 1.0. The dry code is 512 x 0.7071 = 362, truncated.
    EXPECT_EQ(half->coefficientReg(varreg::kWet), 256);
    EXPECT_EQ(full->coefficientReg(varreg::kWet), 512);
    EXPECT_EQ(full->coefficientReg(varreg::kDry), 362);
}

} // namespace
} // namespace tess::synthtest
