// The plain x86-64 loops and the AVX2/FMA loops render the same voices, to
// within float rounding.

#include <gtest/gtest.h>

#include <cmath>

#include "SynthTestSupport.h"
#include "synth/SvtgKernels.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::svtg::useWideKernels;

struct PathCase {
    const char* name;
    int voices;          // 1 to 32: full and partly filled groups of four
    int bytesPerSample;
    std::int32_t filterType;
    std::int16_t resonance;
    bool allSends;
    int loopMode;        // 0 loop, 1 one-shot
};

// All eight buses over `blocks` blocks.
std::vector<float> renderCase(const PathCase& c, const std::vector<std::uint8_t>& wave, int blocks)
{
    // A new harness for each call keeps the wide and plain runs from sharing voices or state, so
    // the outputs differ only through the loops that made them.
    RendererHarness h;
    const std::uint32_t samples = static_cast<std::uint32_t>(wave.size() / c.bytesPerSample) - 1;
    for (int n = 0; n < c.voices; ++n) {
        _VTG_CHNL& r = h.record(n);
        setLoopingWave(r, wave, c.bytesPerSample, samples);
        r.osc.loopMode = c.loopMode;
        // Every voice gets its own pitch and cutoff, so a mix-up between voices of a group shows
        // in the sum. For 32 voices the pitch offset runs from -2400 to 2870 and the cutoff from
        // 9000 to 18300, both within 16 bits.
        r.pitchOffset = static_cast<std::int16_t>(-2400 + 170 * n);
        r.filter[0].type = c.filterType;
        r.filter[0].cutoff = static_cast<std::int16_t>(9000 + 300 * n);
        r.filter[0].resonance = c.resonance;
        setModulatedVoice(r, n, n % 13);
        if (c.allSends)
            r.send1 = r.send2 = r.send3 = static_cast<std::int16_t>(8 * (n % 4));
        h.renderer->keyOn(&r, 0, 0);
    }
    h.renderer->commitKeyOns();
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b) {
        h.renderBlock();
        out.insert(out.end(), h.buses, h.buses + 8 * 64);
        // Voice 0 is released after block b has been rendered. With 120 blocks that is after the
        // 61st, so the last 59 compare the release as well.
        if (b == blocks / 2)
            h.renderer->keyOff(&h.record(0), 0, 0);
    }
    return out;
}

class KernelPathsTest : public ::testing::TestWithParam<PathCase> {
protected:
    // The kernel choice outlives a test, so it is put back here even when an assertion ends the
    // body early with the plain loops selected.
    void TearDown() override { useWideKernels(true); }
};

TEST_P(KernelPathsTest, WideLoopsMatchPlainLoops)
{
    // The call both selects the loops and reports whether the wide ones are now in use, so the
    // first render below already runs on them.
    if (!useWideKernels(true))
        GTEST_SKIP() << "no AVX2/FMA on this CPU";
    const PathCase c = GetParam();
    const auto wave = packSamples(sineSamples(100, 20, 0.5), c.bytesPerSample);
    const auto wide = renderCase(c, wave, 120);
    ASSERT_FALSE(useWideKernels(false));
    const auto plain = renderCase(c, wave, 120);
    ASSERT_EQ(wide.size(), plain.size());

    double signal = 0.0;
    double error = 0.0;
    double peakDiff = 0.0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const double d = static_cast<double>(wide[i]) - plain[i];
        signal += static_cast<double>(plain[i]) * plain[i];
        error += d * d;
        peakDiff = std::max(peakDiff, std::fabs(d));
    }
    // Two silent renders would agree perfectly, so the comparison means something only if there is
    // energy in the output.
    EXPECT_GT(signal, 1.0) << c.name; // something sounded
    EXPECT_LT(peakDiff, 1e-5) << c.name;
    // Identical output is accepted first, which avoids dividing by zero. Otherwise 110 dB means
    // the squared error stays below 1e-11 of the signal energy: a signal of 1000 allows less than
    // 1e-8.
    EXPECT_TRUE(error == 0.0 || 10.0 * std::log10(signal / error) > 110.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Voices, KernelPathsTest,
                         ::testing::Values(PathCase{"SixteenBitLowPass", 32, 2, 0, 0, false, 0},
                                           PathCase{"AllSendsResonant", 32, 2, 0, -40, true, 0},
                                           PathCase{"OnePoleSevenVoices", 7, 2, 8, 32, true, 0},
                                           PathCase{"OneVoice", 1, 2, 0, 0, false, 0},
                                           PathCase{"EightBitOneShot", 13, 1, 0, 0, true, 1},
                                           PathCase{"TwentyFourBit", 10, 3, 0, 10, false, 0}),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace tess::synthtest
