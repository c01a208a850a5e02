// The image converted from the General MIDI SoundFont at build time loads,
// every program sounds (melodic ones at the played pitch) and so does the
// standard drum kit.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "SynthTestSupport.h"
#include "synth/CKvsynIF.h"

namespace tess::synthtest {
namespace {

constexpr double kRate = 44100.0;

// Sum of the first harmonics' amplitudes of a fundamental.
double harmonicEnergy(const std::vector<float>& x, double f0, std::size_t from)
{
    double e = 0.0;
    for (int h = 1; h <= 4; ++h)
        e += toneAmplitude(x, f0 * h, kRate, from);
    return e;
}

class GmImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream in(TESS_WAVETABLE_IMAGE, std::ios::binary);
        if (!in)
            GTEST_SKIP() << "no " << TESS_WAVETABLE_IMAGE << " (install fluid-soundfont-gm)";
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        kvsyn::WaveTableInfo info;
        ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
        tg.reset(kvsyn::createToneGenerator(&info));
        ASSERT_TRUE(tg);
        ASSERT_EQ(tg->setSampleRate(44100.0f), 0u);
        (void)render(4410); // master fade-in
    }
    void send(std::initializer_list<int> bytes)
    {
        std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
        ASSERT_EQ(tg->sendMidi(b.data(), static_cast<int>(b.size())), 0u);
    }
    std::vector<float> render(int frames)
    {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
        float* out[2] = {l.data(), r.data()};
        EXPECT_EQ(tg->render(out, frames), 0u);
        for (std::size_t i = 0; i < l.size(); ++i)
            l[i] += r[i];
        return l;
    }

    std::vector<std::uint8_t> image;
    std::unique_ptr<kvsyn::CKvsynIF> tg;
};

TEST_F(GmImage, EveryProgramSoundsAndMelodicOnesAtPitch)
{
    const int note = 57;
    const double f0 = 220.0;
    int pitched = 0;
    for (int program = 0; program < 128; ++program) {
        send({0xC0, program});
        send({0x90, note, 100});
        const auto x = render(22050);
        send({0x80, note, 0});
        send({0xB0, 120, 0});
        (void)render(2205);
        // The image leaves 16.5 dB of headroom: a quiet program sits near 1e-3.
        EXPECT_GT(rms(x, 2205), 1e-4) << "program " << program;
        if (program >= 112)
            continue; // percussive and sound effects: no pitch to check
        const double at = harmonicEnergy(x, f0, 2205);
        const double up = harmonicEnergy(x, f0 * std::pow(2.0, 1.0 / 12.0), 2205);
        const double down = harmonicEnergy(x, f0 / std::pow(2.0, 1.0 / 12.0), 2205);
        EXPECT_GT(at, up) << "program " << program;
        EXPECT_GT(at, down) << "program " << program;
        pitched += at > up && at > down;
    }
    EXPECT_GE(pitched, 100);
}

TEST_F(GmImage, StandardDrumKitSounds)
{
    for (int n : {35, 36, 38, 42, 46, 49, 51}) {
        send({0x99, n, 110});
        const auto x = render(8820);
        EXPECT_GT(rms(x), 1e-3) << "note " << n;
        send({0x89, n, 0});
    }
}

} // namespace
} // namespace tess::synthtest
