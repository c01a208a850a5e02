// Element driver tables: variants per voice kind, the update indexes that act,
// the pitch corrections by sample rate, the pan law and the random pan seed.

#include <gtest/gtest.h>

#include "synth/drivers/DriverTables.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::DriverVariant;

TEST(DriverTablesTest, VariantsByVoiceKind)
{
    using V = DriverVariant;
    struct Case {
        int kind;
        V aeg, feg, lfo, peg, pitch, mixer, amp;
    };
    for (const Case c : {Case{2, V::Ntrl, V::Plain, V::Plain, V::Plain, V::Plain, V::Ntrl, V::Ntrl},
                         Case{6, V::Gs, V::Gs, V::Gs, V::Plain, V::Gs, V::Plain, V::Plain},
                         Case{0, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain},
                         Case{7, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain, V::Plain}}) {
        const auto d = kvsyn::pelmar::driversForVoiceKind(c.kind);
        EXPECT_EQ(d.amplitudeEnvelope, c.aeg) << c.kind;
        EXPECT_EQ(d.filterEnvelope, c.feg) << c.kind;
        EXPECT_EQ(d.lfo, c.lfo) << c.kind;
        EXPECT_EQ(d.pitchEnvelope, c.peg) << c.kind;
        EXPECT_EQ(d.pitch, c.pitch) << c.kind;
        EXPECT_EQ(d.mixer, c.mixer) << c.kind;
        EXPECT_EQ(d.amplitude, c.amp) << c.kind;
    }
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(kvsyn::pelmar::updateIndexActs(i), i != 14 && i != 21 && i != 24) << i;
}

TEST(DriverTablesTest, SampleRateCorrections)
{
    struct Case {
        std::uint32_t rate;
        int c, b, cents;
    };
    for (const Case x : {Case{44100, 0, 0, 0}, Case{32000, -6, 57, -556}, Case{48000, 1, 59, 146},
                         Case{22050, -12, 0, -1200}, Case{5512, -36, -1, -3600}, Case{30000, -7, 42, -668}}) {
        int c = 0, b = 0;
        kvsyn::pelmar::sampleRateParts(x.rate, c, b);
        EXPECT_EQ(c, x.c) << x.rate;
        EXPECT_EQ(b, x.b) << x.rate;
        EXPECT_EQ(kvsyn::pelmar::sampleRateCorrection(x.rate), x.cents) << x.rate;
    }
}

TEST(DriverTablesTest, PanLawAndRandomSeed)
{
    for (int x = 1; x <= 17; ++x)
        EXPECT_EQ(kvsyn::pelmar::panLaw(x), 0) << x;
    EXPECT_EQ(kvsyn::pelmar::panLaw(64), 8);
    EXPECT_EQ(kvsyn::pelmar::panLaw(96), 23);
    EXPECT_EQ(kvsyn::pelmar::panLaw(120), 53);
    EXPECT_EQ(kvsyn::pelmar::panLaw(126), 102);
    EXPECT_EQ(kvsyn::pelmar::panLaw(127), 255);
    std::uint8_t seed = 0;
    EXPECT_EQ(kvsyn::pelmar::nextRandomPan(seed), 17);
    EXPECT_EQ(kvsyn::pelmar::nextRandomPan(seed), 116);
    EXPECT_EQ(kvsyn::pelmar::sendTable(0), 255);
    EXPECT_EQ(kvsyn::pelmar::sendTable(1), 128);
    EXPECT_EQ(kvsyn::pelmar::sendTable(16), 64);
    EXPECT_EQ(kvsyn::pelmar::sendTable(64), 32);
    EXPECT_EQ(kvsyn::pelmar::sendTable(128), 16);
    EXPECT_EQ(kvsyn::pelmar::sendTable(240), 1);
    EXPECT_EQ(kvsyn::pelmar::sendTable(250), 0);
}

} // namespace
} // namespace tess::synthtest
