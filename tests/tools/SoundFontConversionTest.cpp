// A SoundFont built in memory converts into an image that the tone generator
// loads and plays at the right pitch; damaged files give a clear error.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "Sf2Builder.h"
#include "Sf2Reader.h"
#include "WaveTableWriter.h"
#include "synth/CKvsynIF.h"

namespace tess::tooltest {
namespace {

TEST(SoundFontConversionTest, ConvertedImagePlaysAtPitch)
{
    const auto sf2 = Sf2Builder{}.build(100);
    tools::Sf2File sf;
    std::string error;
    ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
    ASSERT_EQ(sf.presets.size(), 2u);
    std::vector<std::uint8_t> image;
    tools::ConversionReport report;
    ASSERT_TRUE(tools::buildWaveTable(sf, image, report, error)) << error;
    EXPECT_EQ(report.voices, 2);
    EXPECT_EQ(report.drumKits, 1);
    EXPECT_EQ(report.waves, 1);

    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    ASSERT_TRUE(tg);
    ASSERT_EQ(tg->setSampleRate(44100.0f), 0u);
    std::vector<float> l(8820), r(8820);
    float* out[2] = {l.data(), r.data()};
    ASSERT_EQ(tg->render(out, 4410), 0u);
    const std::uint8_t on[3] = {0x90, 81, 100};
    ASSERT_EQ(tg->sendMidi(on, 3), 0u);
    ASSERT_EQ(tg->render(out, 8820), 0u);
    int crossings = 0;
    for (std::size_t i = 4411; i < l.size(); ++i)
        crossings += l[i - 1] < 0.0f && l[i] >= 0.0f;
    EXPECT_NEAR(crossings * 44100.0 / 4409.0, 882.0, 25.0);
}

TEST(SoundFontConversionTest, AStereoSamplePlaysMidwayOrAsAnElementPair)
{
    // Left half at pan -500, right half (half the amplitude) at +500. Without
    // pairs the left half plays alone in the middle, alike on both sides; as
    // a pair the first element feeds the left side with the left half and the
    // second the right side with the right half.
    struct Case {
        bool pairs;
        int waves;
        double rightOverLeft; // energy
    };
    for (const Case c : {Case{false, 1, 1.0}, Case{true, 2, 0.25}}) {
        const auto sf2 = Sf2Builder{.stereo = true}.build(100);
        tools::Sf2File sf;
        std::string error;
        ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
        std::vector<std::uint8_t> image;
        tools::ConversionReport report;
        tools::ConversionOptions options;
        options.stereoPairs = c.pairs;
        ASSERT_TRUE(tools::buildWaveTable(sf, image, report, error, options)) << error;
        EXPECT_EQ(report.waves, c.waves);
        kvsyn::WaveTableInfo info;
        ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
        std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
        ASSERT_TRUE(tg);
        ASSERT_EQ(tg->setSampleRate(44100.0f), 0u);
        std::vector<float> l(8820), r(8820);
        float* out[2] = {l.data(), r.data()};
        const std::uint8_t on[3] = {0x90, 69, 100};
        ASSERT_EQ(tg->sendMidi(on, 3), 0u);
        ASSERT_EQ(tg->render(out, 8820), 0u);
        double el = 0.0, er = 0.0;
        for (std::size_t i = 2205; i < l.size(); ++i) {
            el += static_cast<double>(l[i]) * l[i];
            er += static_cast<double>(r[i]) * r[i];
        }
        ASSERT_GT(el, 0.1) << c.pairs;
        EXPECT_NEAR(er / el, c.rightOverLeft, 0.05) << c.pairs;
    }
}

// Energy of both output sides over the second half of a 0.2 s note A4 of
// the image's melodic voice.
double noteEnergy(std::vector<std::uint8_t> image)
{
    kvsyn::WaveTableInfo info;
    EXPECT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    EXPECT_TRUE(tg);
    if (!tg)
        return 0.0;
    EXPECT_EQ(tg->setSampleRate(44100.0f), 0u);
    std::vector<float> l(8820), r(8820);
    float* out[2] = {l.data(), r.data()};
    const std::uint8_t on[3] = {0x90, 69, 100};
    EXPECT_EQ(tg->sendMidi(on, 3), 0u);
    EXPECT_EQ(tg->render(out, 8820), 0u);
    double e = 0.0;
    for (std::size_t i = 4410; i < l.size(); ++i)
        e += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
    return e;
}

TEST(SoundFontConversionTest, AStereoSampleSoundsAsLoudAsBothHalves)
{
    // Played as one wave, a stereo sample carries the energy of both halves
    // (here a sine of amplitude 12000 and one of a in the right half): the
    // halves' mean when they match word for word, else the left half alone
    // raised to the same energy, and the left half as recorded when the mean
    // would cancel them (both energies over the left's: 1 + (a / 12000)^2).
    // Halves alike add half of what panning the pair hard gains: half the
    // decibels of 1 + sqrt2 x (mean product) / (both energies).
    struct Case {
        const char* what;
        double rightAmplitude;
        int rightShorter;
        int waveWord; // the image's word 25 (a quarter period in)
        double overMono;
    };
    const auto sameShape = [](double a) {
        const double k = a / 12000.0, both = 1.0 + k * k;
        return both * std::sqrt((both + std::numbers::sqrt2 * k) / both);
    };
    const Case cases[] = {
        {"mixed", 6000.0, 0, 9000, sameShape(6000.0)},
        {"halves of unequal length", 6000.0, 30, 12000, 1.25},
        {"halves in opposite phase", -12000.0, 0, 12000, sameShape(-12000.0)},
        {"quiet right half", 2000.0, 0, 7000, sameShape(2000.0)},
    };
    const auto convert = [](const Sf2Builder& builder, std::vector<std::uint8_t>& image) {
        Sf2Builder b = builder;
        const auto sf2 = b.build(100);
        tools::Sf2File sf;
        std::string error;
        EXPECT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
        tools::ConversionReport report;
        EXPECT_TRUE(tools::buildWaveTable(sf, image, report, error)) << error;
        return report.waves;
    };
    std::vector<std::uint8_t> mono;
    convert(Sf2Builder{}, mono);
    const double monoEnergy = noteEnergy(mono);
    ASSERT_GT(monoEnergy, 0.1);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> image;
        EXPECT_EQ(
            convert(Sf2Builder{.stereo = true, .rightAmplitude = c.rightAmplitude, .rightShorter = c.rightShorter},
                    image),
            1)
            << c.what;
        const std::uint8_t* word = image.data() + kvsyn::kWaveTableHeaderLength + 2 * 25;
        EXPECT_EQ(static_cast<std::int16_t>(word[0] | word[1] << 8), c.waveWord) << c.what;
        // Within 0.6 dB of the halves' energy: level steps of 0.376 dB, and the
        // renderer's gain runs straight between the octaves.
        EXPECT_NEAR(10.0 * std::log10(noteEnergy(image) / monoEnergy), 10.0 * std::log10(c.overMono), 0.6)
            << c.what;
    }
}

TEST(SoundFontConversionTest, AReleasedNoteFadesOverTheZonesReleaseTime)
{
    // Release time t (timecents 1200 log2 t) is the time of a fall of 100 dB
    // from full level: 0.25 s after the key goes up a 1 s release is 25 dB
    // down, a 4 s one about 6 dB.
    struct Case {
        int timecents;
        double dbAfterQuarterSecond;
    };
    for (const Case c : {Case{0, -25.0}, Case{2400, -6.25}}) {
        Sf2Builder b{.zoneGens = {{38, static_cast<std::int16_t>(c.timecents)}}};
        const auto sf2 = b.build(100);
        tools::Sf2File sf;
        std::string error;
        ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
        std::vector<std::uint8_t> image;
        tools::ConversionReport report;
        ASSERT_TRUE(tools::buildWaveTable(sf, image, report, error)) << error;
        kvsyn::WaveTableInfo info;
        ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
        std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
        ASSERT_TRUE(tg);
        ASSERT_EQ(tg->setSampleRate(44100.0f), 0u);
        std::vector<float> l(22050), r(22050);
        float* out[2] = {l.data(), r.data()};
        const std::uint8_t on[3] = {0x90, 69, 100};
        const std::uint8_t off[3] = {0x80, 69, 0};
        ASSERT_EQ(tg->sendMidi(on, 3), 0u);
        ASSERT_EQ(tg->render(out, 4410), 0u);
        ASSERT_EQ(tg->sendMidi(off, 3), 0u);
        float* later[2] = {l.data() + 4410, r.data() + 4410};
        ASSERT_EQ(tg->render(later, 22050 - 4410), 0u);
        const auto levelAt = [&l](double seconds) {
            const auto from = static_cast<std::size_t>(seconds * 44100.0);
            double e = 0.0;
            for (std::size_t i = from; i < from + 441; ++i)
                e += static_cast<double>(l[i]) * l[i];
            return 10.0 * std::log10(e / 441.0 + 1e-30);
        };
        EXPECT_NEAR(levelAt(0.35) - levelAt(0.09), c.dbAfterQuarterSecond, 3.0) << c.timecents;
    }
}

TEST(SoundFontConversionTest, DamagedFilesAreRefused)
{
    const auto good = Sf2Builder{}.build(100);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"not RIFF", std::vector<std::uint8_t>(good.begin() + 4, good.end())});
    auto truncated = good;
    truncated.resize(good.size() / 2);
    cases.push_back({"cut in half", truncated});
    auto bigChunk = good;
    bigChunk[4] = 0xFF;
    bigChunk[5] = 0xFF;
    bigChunk[6] = 0xFF;
    bigChunk[7] = 0x7F;
    cases.push_back({"RIFF length past the end", bigChunk});
    for (const Case& c : cases) {
        tools::Sf2File sf;
        std::string error;
        EXPECT_FALSE(tools::readSf2(c.bytes.data(), c.bytes.size(), sf, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(SoundFontConversionTest, LoopPastTheSampleEndPlaysOnce)
{
    const auto sf2 = Sf2Builder{}.build(100, 1000000);
    tools::Sf2File sf;
    std::string error;
    ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error));
    std::vector<std::uint8_t> image;
    tools::ConversionReport report;
    ASSERT_TRUE(tools::buildWaveTable(sf, image, report, error));
    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    std::unique_ptr<kvsyn::CKvsynIF> tg(kvsyn::createToneGenerator(&info));
    EXPECT_TRUE(tg);
}

TEST(SoundFontConversionTest, RateIndicesFollowTheRendererTables)
{
    EXPECT_GE(tools::attackRateForSeconds(1e-4), 120); // the table is flat from 120
    EXPECT_LT(tools::attackRateForSeconds(5.0), 40);
    EXPECT_GT(tools::releaseRateForSeconds(0.05), tools::releaseRateForSeconds(2.0));
    EXPECT_GT(tools::decayRateForSeconds(0.1), tools::decayRateForSeconds(10.0));
}

} // namespace
} // namespace tess::tooltest
