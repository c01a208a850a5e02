// A small render of modulated voices compared with a stored reference by its
// signal-to-noise ratio, so that a change in the render path shows up as a
// number rather than as a byte difference (vector paths and compilers round
// differently). Rewrite the reference after a deliberate change with
// TESS_WRITE_REFERENCE_RENDER=1 and review the SNR the old one gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "SynthTestSupport.h"

namespace tess::synthtest {
namespace {

constexpr int kBlocks = 64; // 4096 frames
const std::string kReference = std::string(TESS_TEST_DATA_DIR) + "/reference_render.f32";

// Eight voices over two waves: pitch, filter and level LFOs, pans spread, one
// voice releasing half-way, so the oscillator, filter, envelope and mixer all
// leave their mark. Buses 0 and 1 end to end, interleaved.
std::vector<float> render()
{
    static const auto sine = packSamples(sineSamples(100, 4, 0.5), 2);
    static const auto saw = [] {
        std::vector<double> x(257);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = 0.4 * (static_cast<double>(i % 256) / 128.0 - 1.0);
        return packSamples(x, 3);
    }();
    RendererHarness h;
    for (int n = 0; n < 8; ++n) {
        auto& r = h.record(n);
        if (n % 2)
            setLoopingWave(r, saw, 3, 256);
        else
            setLoopingWave(r, sine, 2, 400);
        setModulatedVoice(r, n, n % 4);
        r.pitchOffset = static_cast<std::int16_t>(n * 150 - 500);
        r.filter[0].cutoff = static_cast<std::int16_t>(3000 + 2000 * n);
        r.level = static_cast<std::int16_t>(8 + 2 * n);
        h.play(n);
    }
    std::vector<float> out;
    for (int b = 0; b < kBlocks; ++b) {
        if (b == kBlocks / 2)
            h.renderer->keyOff(&h.record(3), 0, 0);
        h.renderBlock();
        for (int i = 0; i < 64; ++i) {
            out.push_back(h.buses[i]);
            out.push_back(h.buses[64 + i]);
        }
    }
    return out;
}

TEST(ReferenceRender, ModulatedVoicesMatchTheStoredRender)
{
    const std::vector<float> got = render();
    if (std::getenv("TESS_WRITE_REFERENCE_RENDER")) {
        std::ofstream f(kReference, std::ios::binary);
        f.write(reinterpret_cast<const char*>(got.data()), static_cast<std::streamsize>(got.size() * sizeof(float)));
    }
    std::ifstream f(kReference, std::ios::binary);
    ASSERT_TRUE(f) << kReference;
    std::vector<float> want(got.size());
    f.read(reinterpret_cast<char*>(want.data()), static_cast<std::streamsize>(want.size() * sizeof(float)));
    ASSERT_EQ(f.gcount(), static_cast<std::streamsize>(want.size() * sizeof(float)));

    double signal = 0.0, noise = 0.0, peakDiff = 0.0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double d = static_cast<double>(got[i]) - want[i];
        signal += static_cast<double>(want[i]) * want[i];
        noise += d * d;
        peakDiff = std::max(peakDiff, std::fabs(d));
    }
    ASSERT_GT(signal, 1.0); // the reference is not silence
    const double snr = noise > 0.0 ? 10.0 * std::log10(signal / noise) : 200.0;
    EXPECT_GT(snr, 90.0) << "SNR " << snr << " dB";
    EXPECT_LT(peakDiff, 1e-4) << "SNR " << snr << " dB";
}

} // namespace
} // namespace tess::synthtest
