// The effect filter sections, buffer routines and the filter design with
// its quantization.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "synth/effects/CUpCalc.h"
#include "synth/effects/EffectFilterDesign.h"
#include "synth/effects/EffectFilters.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::kveff::tavom1;

// The averaging section computes 0.5 * x[n] + 0.5 * x[n-1] from a zero history, so inputs 2, 4
// give 1, 3. The following call sees input 0 and the remembered 4, which gives 2.
TEST(EffectFiltersTest, SectionsAndBufferRoutines)
{
    CSysFilter1F avg;
    avg.b0 = 0.5f;
    avg.b1 = 0.5f;
    float x[3] = {2.0f, 4.0f, 0.0f};
    // Input and output are the same buffer, so the section must keep each input before overwriting
    // it. Reading the already written 1 as the previous input would give 2.5 instead of 3.
    avg.process(x, x, 2);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[1], 3.0f);
    avg.process(x + 2, x + 2, 1); // the last input carries over calls
    EXPECT_EQ(x[2], 2.0f);

    // Runs a length of 64 and one that is not a multiple of four, so any routine working in groups
    // must also handle the leftover frames.
    for (int frames : {64, 7}) {
        std::vector<float> l(static_cast<std::size_t>(frames), 1.0f), r(l);
        // The gain at frame i is i / frames, rising from the third argument towards the second.
        // The end value itself is not reached inside the block: the last gain is 63/64 or 6/7.
        fadePair({l.data(), r.data()}, 1.0f, 0.0f, frames);
        EXPECT_EQ(l[0], 0.0f);
        EXPECT_FLOAT_EQ(r[static_cast<std::size_t>(frames - 1)], static_cast<float>(frames - 1) / static_cast<float>(frames));
        fadePair({l.data(), r.data()}, 0.0f, 0.0f, frames);
        EXPECT_EQ(r[1], 0.0f);
    }
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    EXPECT_FALSE(peakReaches({l.data(), r.data()}, kSignalThreshold, 64));
    // Sits on the right channel, is negative and lies exactly at the threshold, so the check must
    // cover both channels, take the magnitude and count equality as reached.
    r[40] = -kSignalThreshold;
    EXPECT_TRUE(peakReaches({l.data(), r.data()}, kSignalThreshold, 64));

    std::vector<float> a = {1, 2, 3, 4, 5}, b = {10, 20, 30, 40, 50}, d(5), e(5);
    // The last element is 5 * 2 + 50 * 0.5 = 35.
    mixScaled(a.data(), 2.0f, b.data(), 0.5f, a.data(), 5); // destination is a source
    EXPECT_EQ(a[4], 35.0f);
    splitScaled(b.data(), 1.0f, -1.0f, d.data(), e.data(), 5);
    EXPECT_EQ(e[4], -50.0f);
    addPair({d.data(), e.data()}, {d.data(), e.data()}, 5);
    EXPECT_EQ(d[2], 60.0f);
    unsigned char bytes[40];
    // Starting one byte in makes it likely that the pointer really has to move. It skips at most
    // 15 bytes, so the result stays inside the 40.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alignedStart(bytes + 1, 16)) % 16, 0u);
}

TEST(EffectFiltersTest, DesignAnchorAndQuantization)
{
    // First-order low-pass at 20 kHz, 44.1 kHz: b0 = b1 ~ 0.872, quantized to
    // 112 each with errors of ~+0.41; their sum is above 0.5 so B1 drops to 111.
    const FilterCoefficients c = designCoefficients(44100, 0, 60, 64, 0);
    // tan(pi * 20000 / 44100) is about 6.80, and the low-pass then has b0 = 6.80 / 7.80 = 0.872.
    EXPECT_NEAR(filterFrequencyTan(44100, 60), 6.80, 0.01);
    EXPECT_NEAR(c.b0, 0.872, 0.001);
    const FilterCodes q = quantizeFirstOrder(c);
    EXPECT_EQ(q.b0, 112);
    // The exact sum is 2 * 111.59 = 223.2, so 112 + 111 is closer than 112 + 112 and keeps the
    // gain at DC nearer to 1.
    EXPECT_EQ(q.b1, 111);
    EXPECT_EQ(q.a1, -381);

    // A high shelf at gain 64 is flat: b0 = 1, b1 = -a1.
    const FilterCoefficients flat = designCoefficients(44100, 3, 30, 64, 0);
    EXPECT_DOUBLE_EQ(flat.b0, 1.0);
    // With b0 = 1 and b1 = -a1 the numerator equals the denominator, so they cancel and the gain
    // is 1 at every frequency.
    EXPECT_DOUBLE_EQ(flat.b1, -flat.a1);
    // Width 0 is taken as 1.
    const FilterCoefficients w0 = designCoefficients(44100, 8, 30, 64, 0);
    const FilterCoefficients w1 = designCoefficients(44100, 8, 30, 64, 1);
    EXPECT_DOUBLE_EQ(w0.b0, w1.b0);
    // Unsupported rates and table ends.
    EXPECT_EQ(filterFrequencyTan(32000, 30), 0.0);
    // Index 60 is 20 kHz, far above half of 11025 Hz, so it gives the same result as index 48.
    EXPECT_EQ(filterFrequencyTan(11025, 60), filterFrequencyTan(11025, 48));
    EXPECT_DOUBLE_EQ(filterGain(64), 1.0);
    // The gain does not simply rise with the index: 64 and 92 both give 1.
    EXPECT_DOUBLE_EQ(filterGain(92), 1.0);
    EXPECT_DOUBLE_EQ(filterGain(108), 128.0);
    EXPECT_EQ(filterGain(20), 0.0);
}

// Gain of a sine of frequency f through a section run sample by sample,
// measured after the transient.
double measuredGain(CSysFilter2F s, double f)
{
    // One second of signal, of which the first half is left for the transient to die away. The
    // section arrives by value, so its history is not carried back to the caller.
    constexpr int kN = 44100;
    std::vector<float> x(kN);
    for (int i = 0; i < kN; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * i / 44100.0));
    std::vector<float> y(kN);
    s.process(y.data(), x.data(), kN);
    double peak = 0.0;
    // At 100, 1000 and 8000 Hz the samples repeat every 441 and cover 441 evenly spaced phases, so
    // the largest sample lies very close to the true peak.
    for (int i = kN / 2; i < kN; ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(y[static_cast<std::size_t>(i)])));
    return peak;
}

double analyticGain(const CSysFilter2F& s, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * f / 44100.0);
    const std::complex<double> z2 = z1 * z1;
    const auto num = static_cast<double>(s.b0) + static_cast<double>(s.b1) * z1 + static_cast<double>(s.b2) * z2;
    // The section adds its feedback terms, y = ... + a1 * y1 + a2 * y2, hence the minus signs
    // here.
    const auto den = 1.0 - static_cast<double>(s.a1) * z1 - static_cast<double>(s.a2) * z2;
    return std::abs(num / den);
}

TEST(EffectFiltersTest, ResponsesMatchTheirCoefficients)
{
    struct Case {
        int kind;
        int frequency;
        int gain;
        int width;
        // Gain 76 is 12 steps above the neutral 64 and gives +12 dB, a factor of 3.98; 52 gives
        // -12 dB, or 0.251.
        double centreGain; // expected |H| at the design frequency, or < 0 to skip
    };
    for (const Case c : {Case{10, 34, 76, 10, 3.98}, Case{10, 34, 52, 10, 0.251}, Case{6, 20, 76, 0, -1},
                         Case{7, 50, 52, 0, -1}, Case{4, 40, 64, 7, -1}, Case{5, 20, 64, 7, -1}}) {
        const FilterCodes q = quantizeSecondOrder(designCoefficients(44100, c.kind, c.frequency, c.gain, c.width));
        CSysFilter2F s;
        // The values go through the quantized codes and back to float, so both gains below
        // describe the section as it really runs. Only the comparison with centreGain sees the
        // quantization error, hence its wider 15 percent.
        s.b0 = coefficientValue(kFormatFixedX4, code10(q.b0));
        s.b1 = coefficientValue(kFormatFixedX4, code10(q.b1));
        s.b2 = coefficientValue(kFormatFixedX4, code10(q.b2));
        s.a1 = coefficientValue(kFormatFixedX4, code10(q.a1));
        s.a2 = coefficientValue(kFormatFixedX4, code10(q.a2));
        for (double f : {100.0, 1000.0, static_cast<double>(filterFrequencyHz(c.frequency)), 8000.0}) {
            // The added 1e-3 keeps the tolerance usable where the filter lets almost nothing
            // through and 2 percent of the gain would be close to zero.
            EXPECT_NEAR(measuredGain(s, f), analyticGain(s, f), 0.02 * analyticGain(s, f) + 1e-3)
                << "kind " << c.kind << " at " << f;
        }
        if (c.centreGain > 0) {
            EXPECT_NEAR(analyticGain(s, filterFrequencyHz(c.frequency)), c.centreGain, 0.15 * c.centreGain)
                << "kind " << c.kind;
        }
    }
}

} // namespace
} // namespace tess::synthtest
