// Where a zone's generator values come from (the instrument's global zone,
// the preset zones' offsets, the key-number scaling), what the sample offsets
// and the vibrato make of them, under which banks the voices are found, and
// the kit's note records.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ConvertedImage.h"
#include "synth/CKvsynIF.h"
#include "synth/ToneGeneratorTestSupport.h"
#include "synth/control/PVD_C.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/ElementDrivers.h"

namespace tess::tooltest {
namespace {

namespace lay = kvsyn::pelmar::layout;
std::int16_t keyRange(int lo, int hi)
{
    return static_cast<std::int16_t>(lo | hi << 8);
}

TEST(ZoneGeneratorConversionTest, GlobalZoneAndPresetZonesSetTheZoneValues)
{
    // The instrument's global zone gives every zone the generators it does not
    // set itself; a preset zone's generators add to the instrument's, and a
    // preset global zone's stand for those its zones leave out. Attenuation
    // 100 cB is 11 steps above the 44 of headroom, 200 cB 21; pan 250 is 95,
    // -250 33.
    struct Case {
        const char* what;
        Gens instrumentGlobal, zone, presetGlobal, preset;
        int level, pan;
    };
    const Case cases[] = {
        {"global attenuation", {{48, 100}}, {}, {}, {}, 55, 64},
        {"global pan, the zone's own attenuation", {{17, 250}}, {{48, 100}}, {}, {}, 55, 95},
        {"the zone's pan over the global one", {{17, 250}}, {{17, -250}}, {}, {}, 44, 33},
        {"preset attenuation alone", {}, {}, {}, {{48, 100}}, 55, 64},
        {"preset attenuation on the instrument's", {}, {{48, 100}}, {}, {{48, 100}}, 65, 64},
        {"preset attenuation on the global zone's", {{48, 100}}, {}, {}, {{48, 100}}, 65, 64},
        {"preset pan on the zone's", {}, {{17, 125}}, {}, {{17, 125}}, 44, 95},
        {"preset global attenuation", {}, {{48, 100}}, {{48, 100}}, {}, 65, 64},
        {"the preset zone's own over its global zone", {}, {}, {{48, 500}}, {{48, 100}}, 55, 64},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.zone,
                                                      .instrumentGlobalGens = c.instrumentGlobal,
                                                      .presetGens = c.preset,
                                                      .presetGlobalGens = c.presetGlobal});
        EXPECT_EQ(img.entry(0)[lay::kWLevel], c.level) << c.what;
        EXPECT_EQ(img.entry(0)[lay::kWPan], c.pan) << c.what;
        // The kit's zones alike, 32 steps louder.
        EXPECT_EQ(img.entry(1)[lay::kWLevel], c.level - 32) << c.what;
    }
}

TEST(ZoneGeneratorConversionTest, PresetTuningAddsToTheInstruments)
{
    // Coarse and fine tune are additive too: the preset's semitones and cents
    // on the instrument's.
    const ConvertedImage img =
        convert(Sf2Builder{.zoneGens = {{51, 2}, {52, 10}}, .presetGens = {{51, -5}, {52, 15}}});
    EXPECT_EQ(static_cast<std::int8_t>(img.entry(0)[lay::kWCoarse]), -3);
    EXPECT_EQ(static_cast<std::int8_t>(img.entry(0)[lay::kWFine]), 25);
}

TEST(ZoneGeneratorConversionTest, HoldAndDecayFollowTheKey)
{
    // keynumToVolEnvHold / Decay: timecents per key below key 60, so 100 halves
    // the time an octave up and doubles it an octave down; key 60 is unchanged.
    // A hold is decay 1 back to the peak (half the code range at its rate);
    // the decay counts 100 dB, the renderer's range 95.96 dB.
    using tools::decayRateForSeconds;
    const auto hold = [](double s) { return decayRateForSeconds(s * 0xFF000 / 0x80000); };
    const auto decay = [](double s) { return decayRateForSeconds(s * 0.9596); };
    const int quickDecay = decay(0.001);
    struct Case {
        const char* what;
        Gens gens;
        int decay1, decay2;
    };
    const Case cases[] = {
        {"hold 1 s at key 60", {{43, keyRange(60, 60)}, {35, 0}, {39, 100}}, hold(1.0), quickDecay},
        {"hold an octave up", {{43, keyRange(72, 72)}, {35, 0}, {39, 100}}, hold(0.5), quickDecay},
        {"hold an octave down", {{43, keyRange(48, 48)}, {35, 0}, {39, 100}}, hold(2.0), quickDecay},
        {"hold scaled against the key", {{43, keyRange(72, 72)}, {35, 0}, {39, -100}}, hold(2.0), quickDecay},
        {"decay 0.5 s at key 60", {{43, keyRange(60, 60)}, {36, -1200}, {40, 100}}, decay(0.5), 127},
        {"decay an octave up", {{43, keyRange(72, 72)}, {36, -1200}, {40, 100}}, decay(0.25), 127},
        {"decay an octave down", {{43, keyRange(48, 48)}, {36, -1200}, {40, 100}}, decay(1.0), 127},
        {"decay after a keyed hold",
         {{43, keyRange(48, 48)}, {35, 0}, {36, -1200}, {39, 100}, {40, 100}},
         hold(2.0),
         decay(1.0)},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens});
        EXPECT_EQ(img.entry(0)[lay::kSAmpRates + 1], c.decay1) << c.what;
        EXPECT_EQ(img.entry(0)[lay::kSAmpRates + 2], c.decay2) << c.what;
    }
}

TEST(ZoneGeneratorConversionTest, VibratoRateDepthAndDelay)
{
    // freqVibLFO in absolute cents from 8.176 Hz: the speed byte is the one
    // whose rate lies nearest; the depth is the cents of vibLfoToPitch and the
    // delay (timecents) in 1/100 s.
    struct Case {
        const char* what;
        Gens gens;
        double hertz;
        int depth, delay;
    };
    const Case cases[] = {
        {"default 8.176 Hz", {}, 8.176, 0, 0},
        {"5 Hz, 30 cents", {{24, -851}, {6, 30}}, 5.0, 30, 0},
        {"1 Hz", {{24, -3637}}, 1.0, 0, 0},
        {"0.1 Hz", {{24, -7624}}, 0.1, 0, 0},
        {"past the fastest", {{24, 2000}}, 8.176 * std::pow(2.0, 2000 / 1200.0), 0, 0},
        {"a second's delay", {{23, 0}, {6, 50}}, 8.176, 50, 100},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens});
        const std::uint8_t* e = img.entry(0);
        const double target = c.hertz * 100.0;
        const int speed = e[lay::kSLfoSpeed];
        EXPECT_GE(speed, 2) << c.what;
        EXPECT_LE(speed, 93) << c.what;
        for (int v = 2; v <= 93; ++v)
            EXPECT_LE(std::fabs(kvsyn::pelmar::lfoSpeedRate(speed) - target),
                      std::fabs(kvsyn::pelmar::lfoSpeedRate(v) - target))
                << c.what << ": speed " << v << " is nearer than " << speed;
        EXPECT_EQ(static_cast<std::int8_t>(e[lay::kSLfoPitchDepth]), c.depth) << c.what;
        EXPECT_EQ(lay::u16(e + lay::kSLfoDelay) & 0x7FF, c.delay) << c.what;
    }
}

TEST(ZoneGeneratorConversionTest, CoarseOffsetsMoveBy32768Samples)
{
    // A 40000-sample sine looped over its whole length. The coarse offsets
    // move start, end, loop start and loop end by 32768 samples each (the
    // fine ones by one); a loop left outside the played range plays once.
    // The record counts from the wave's start: length to the loop end (or
    // end) with the guard sample.
    struct Case {
        const char* what;
        Gens gens;
        int length, loopStart, loopEnd, loopMode;
    };
    const Case cases[] = {
        {"as recorded", {}, 40001, 0, 40000, 0},
        {"loop end 32768 earlier", {{50, -1}}, 7233, 0, 7232, 0},
        {"loop end, coarse and fine", {{50, -1}, {3, 100}}, 7333, 0, 7332, 0},
        {"loop start 32768 later", {{45, 1}}, 40001, 32768, 40000, 0},
        {"start 32768 later with the loop", {{4, 1}, {45, 1}}, 7233, 0, 7232, 0},
        {"start past the loop start", {{4, 1}}, 7233, 0, 0, 1},
        {"end 32768 earlier with the loop end", {{12, -1}, {50, -1}}, 7233, 0, 7232, 0},
        {"end before the loop end", {{12, -1}}, 7233, 0, 0, 1},
        {"a loop of two samples", {{45, 1}, {2, 7230}}, 40001, 39998, 40000, 0},
        {"a loop of one sample plays once", {{45, 1}, {2, 7231}}, 40001, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens}, 2000);
        const std::uint8_t* r = img.waveRecord();
        EXPECT_EQ(lay::u32(r + lay::kRLength), static_cast<std::uint32_t>(c.length)) << c.what;
        EXPECT_EQ(lay::u32(r + lay::kRLoopStart), static_cast<std::uint32_t>(c.loopStart)) << c.what;
        EXPECT_EQ(lay::u32(r + lay::kRLoopEnd), static_cast<std::uint32_t>(c.loopEnd)) << c.what;
        EXPECT_EQ(r[lay::kRLoopMode], c.loopMode) << c.what;
    }
}

TEST(ZoneGeneratorConversionTest, ZonesWhoseWaveLiesOutsideTheSampleDataAreSkipped)
{
    // The sine's 2000 samples are followed by the 46 silent ones every sample
    // ends with, so the data holds 2046: a zone may end there but not past it,
    // must start inside it and keep at least two samples, and its sample must
    // state a rate from 1 to 192000 Hz. Both presets share the instrument, so
    // skipping its zone leaves nothing to play, and the conversion says so.
    struct Case {
        const char* what;
        Gens gens;
        std::uint32_t rate;
        int skipped, waves;
    };
    const Case cases[] = {
        {"as recorded", {}, 44100, 0, 1},
        {"start before the data", {{0, -1}}, 44100, 2, 0},
        {"end at the data's end", {{1, 46}}, 44100, 0, 1},
        {"end past the data", {{1, 47}}, 44100, 2, 0},
        {"end 32768 past the data", {{12, 1}}, 44100, 2, 0},
        {"two samples left", {{0, 1998}}, 44100, 0, 1},
        {"one sample left", {{0, 1999}}, 44100, 2, 0},
        {"rate 0", {}, 0, 2, 0},
        {"rate 1", {}, 1, 0, 1},
        {"rate 192000", {}, 192000, 0, 1},
        {"rate 192001", {}, 192001, 2, 0},
    };
    for (const Case& c : cases) {
        const auto sf2 = Sf2Builder{.zoneGens = c.gens, .sampleRate = c.rate}.build(100);
        tools::Sf2File sf;
        std::string error;
        ASSERT_TRUE(tools::readSf2(sf2.data(), sf2.size(), sf, error)) << error;
        std::vector<std::uint8_t> image;
        tools::ConversionReport report;
        EXPECT_EQ(tools::buildWaveTable(sf, image, report, error), c.waves > 0) << c.what;
        EXPECT_EQ(report.skippedZones, c.skipped) << c.what;
        if (c.waves > 0)
            EXPECT_EQ(report.waves, c.waves) << c.what;
        else
            EXPECT_EQ(error, "no playable preset") << c.what;
    }
}

TEST(ZoneGeneratorConversionTest, BanksTheVoicesAreFoundUnder)
{
    // A melodic bank b is found under MSB 0, 119 and 121 with LSB b; bank 0
    // also under MSB 8, LSB 0, where a variation bank with no voice of its own
    // falls back to. The kit (bank 128) under all four kit MSBs, LSB 0.
    struct Case {
        int melodicBank, msb, lsb, program;
        const char* found; // "melodic", "kit" or "none"
    };
    const Case cases[] = {
        {0, 0, 0, 0, "melodic"}, {0, 119, 0, 0, "melodic"}, {0, 121, 0, 0, "melodic"}, {0, 8, 0, 0, "melodic"},
        {0, 127, 0, 0, "kit"},   {0, 126, 0, 0, "kit"},     {0, 120, 0, 0, "kit"},     {0, 118, 0, 0, "kit"},
        {0, 0, 0, 1, "none"},    {0, 127, 0, 1, "none"},    {0, 120, 1, 0, "none"},    {0, 8, 1, 0, "none"},
        {5, 0, 5, 0, "melodic"}, {5, 119, 5, 0, "melodic"}, {5, 121, 5, 0, "melodic"}, {5, 0, 0, 0, "none"},
        {5, 8, 0, 0, "none"},    {5, 8, 5, 0, "none"},      {5, 118, 0, 0, "kit"},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.melodicBank = static_cast<std::uint16_t>(c.melodicBank)});
        const std::uint8_t* samples = img.bytes.data() + kvsyn::kWaveTableHeaderLength;
        kvsyn::pelmar::PVD_C bank;
        ASSERT_TRUE(bank.init(img.bank(), lay::u32(img.bank() + lay::kHSize), samples,
                              lay::u32(img.bytes.data() + kvsyn::kWaveTableLengthField)));
        const std::uint8_t* v = bank.voice(c.msb, c.lsb, c.program);
        const std::string found = !v ? "none" : (bank.voiceFlags(v) & 1) ? "kit" : "melodic";
        EXPECT_EQ(found, c.found) << "bank " << c.melodicBank << ", MSB " << c.msb << " LSB " << c.lsb
                                  << " program " << c.program;
        EXPECT_EQ(lay::u32(img.bank() + lay::kHPianoDirectory), 0u); // a SoundFont has no piano data
    }
}

TEST(ZoneGeneratorConversionTest, KitNotesLeaveTheZoneAsItSounds)
{
    // A kit note's drum-setup rows start where they change nothing the
    // SoundFont's zone says: pitch, level, pan, filter, envelope, EQ gains and
    // the velocity senses at their centre (64), rows 20 and 21 at the drum
    // table's defaults (0, 64), the EQ at its default frequencies, the
    // variation send at its default (127), note-on received.
    struct Row {
        int row, value;
    };
    const Row rows[] = {{0, 64},  {1, 64},  {2, 64},  {4, 64},  {7, 127}, {10, 1},  {11, 64},
                        {12, 64}, {13, 64}, {14, 64}, {15, 64}, {16, 64}, {17, 64}, {18, 12},
                        {19, 54}, {20, 0},  {21, 64}, {22, 64}, {23, 64}};
    const ConvertedImage img = convert(Sf2Builder{});
    for (int note : {13, 69, 91})
        for (const Row& r : rows)
            EXPECT_EQ(img.kitNote(note)[r.row], r.value) << "note " << note << " row " << r.row;
}

TEST(ZoneGeneratorConversionTest, KitNotesTakeTheZonesExclusiveClassAndLoop)
{
    // Every note the kit zone covers, the first and last of the kit's 13..91
    // included, takes its exclusive class as the alternate group (row 3); a
    // looped sample must hear its note-off (row 9), a one-shot need not.
    struct Case {
        const char* what;
        Gens gens;
        std::uint16_t loopMode;
        int group, noteOff;
    };
    const Case cases[] = {
        {"looped, no class", {}, 1, 0, 1},
        {"looped, class 3", {{57, 3}}, 1, 3, 1},
        {"one-shot, class 5", {{57, 5}}, 0, 5, 0},
    };
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens, .loopMode = c.loopMode});
        for (int note : {13, 14, 69, 90, 91}) {
            EXPECT_EQ(img.kitNote(note)[3], c.group) << c.what << ", note " << note;
            EXPECT_EQ(img.kitNote(note)[9], c.noteOff) << c.what << ", note " << note;
        }
    }
}

TEST(ZoneGeneratorConversionTest, OverridingRootKeyNamesTheWavesRoot)
{
    // overridingRootKey 0..127 stands for the sample's own pitch (69 here);
    // -1, its default, and values past 127 leave the sample's. A sample's
    // pitch past 127 (255 is "unpitched") counts as middle C.
    struct Case {
        Gens gens;
        std::uint8_t originalKey;
        int root;
    };
    const Case cases[] = {{{}, 69, 69},         {{{58, 60}}, 69, 60},  {{{58, 0}}, 69, 0}, {{{58, 127}}, 69, 127},
                          {{{58, -1}}, 69, 69}, {{{58, 128}}, 69, 69}, {{}, 127, 127},     {{}, 128, 60},
                          {{}, 255, 60},        {{{58, 64}}, 255, 64}};
    for (const Case& c : cases) {
        const ConvertedImage img = convert(Sf2Builder{.zoneGens = c.gens, .originalKey = c.originalKey});
        const int given = c.gens.empty() ? -1 : c.gens[0].second;
        EXPECT_EQ(img.waveRecord()[lay::kRRootKey], c.root) << given << " over " << int(c.originalKey);
        EXPECT_EQ(img.entry(0)[lay::kWCentre], c.root) << given << " over " << int(c.originalKey);
    }
}

TEST(ZoneGeneratorConversionTest, KitNoteSoundsAtOnePitchWhateverItsVelocity)
{
    // The kit's sine (root key 69, 441 Hz) struck soft and hard on channel 10,
    // its pitch read from 0.05 s to 0.45 s.
    const ConvertedImage img = convert(Sf2Builder{});
    double hertz[2] = {};
    const int velocities[2] = {20, 127};
    for (int k = 0; k < 2; ++k) {
        synthtest::ToneGenerator g(img.bytes);
        ASSERT_TRUE(g.tg);
        g.send({0x99, 69, velocities[k]});
        const std::vector<float> l = g.render(22050);
        hertz[k] = synthtest::zeroCrossingFrequency({l.begin() + 2204, l.begin() + 19845}, 44100.0);
        ASSERT_GT(hertz[k], 0.0) << velocities[k];
        EXPECT_NEAR(hertz[k], 441.0, 3.0) << velocities[k];
    }
    EXPECT_NEAR(1200.0 * std::log2(hertz[1] / hertz[0]), 0.0, 2.0);
}

} // namespace
} // namespace tess::tooltest
