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

TEST(DriverTablesTest, WaveFormatTable)
{
    struct Case {
        int format, invalid, kind, d, n;
    };
    for (const Case c : {Case{0, 1, 0, 2, 1}, Case{3, 1, 4, 2, 3}, Case{6, 1, 6, 0, 0}, Case{9, 0, 2, 4, 3},
                         Case{10, 0, 3, 1, 1}, Case{12, 1, 3, 0, 0}, Case{13, 1, 6, 0, 0}, Case{14, 1, 6, 0, 0}}) {
        const auto f = kvsyn::pelmar::waveFormat(c.format);
        EXPECT_EQ(f.invalid, c.invalid) << c.format;
        EXPECT_EQ(f.kind, c.kind) << c.format;
        EXPECT_EQ(f.d, c.d) << c.format;
        EXPECT_EQ(f.n, c.n) << c.format;
    }
}

TEST(DriverTablesTest, HeldTimeCurveRisesFromZero)
{
    using kvsyn::pelmar::heldTimeIndex;
    EXPECT_EQ(heldTimeIndex(0), 0);
    EXPECT_EQ(heldTimeIndex(1999), 127);
    EXPECT_EQ(heldTimeIndex(2000), 127);
    EXPECT_EQ(heldTimeIndex(0xFFFFFFFFu), 127);
    for (std::uint32_t s = 1; s < 2000; ++s)
        ASSERT_GE(heldTimeIndex(s), heldTimeIndex(s - 1)) << s;
    // Most of the range within the first second.
    EXPECT_GT(heldTimeIndex(1000), 96);
    EXPECT_LT(heldTimeIndex(10), 16);
}

TEST(DriverTablesTest, DetuneTablesAtTheirAnchors)
{
    using kvsyn::pelmar::detuneCents;
    using kvsyn::pelmar::gsDetuneScale;
    struct Case {
        int v, cents;
    };
    for (const Case c : {Case{0, -50}, Case{126, 0}, Case{128, 0}, Case{130, 0}, Case{255, 49}, Case{63, -25}})
        EXPECT_EQ(detuneCents(c.v), c.cents) << c.v;
    for (int v = 1; v < 256; ++v)
        ASSERT_GE(detuneCents(v), detuneCents(v - 1)) << v;
    EXPECT_EQ(gsDetuneScale(false, 69), 1594);
    EXPECT_EQ(gsDetuneScale(true, 69), 1625);
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(gsDetuneScale(true, n), 65535) << n;
    EXPECT_LT(gsDetuneScale(true, 11), 65535);
    // About a semitone ratio per note where nothing saturates.
    for (int n = 12; n < 127; ++n) {
        const double ratio = static_cast<double>(gsDetuneScale(true, n)) / gsDetuneScale(true, n + 1);
        EXPECT_NEAR(ratio, 1.0595, 0.03) << n;
    }
}

TEST(DriverTablesTest, PortamentoTableAtItsAnchorsAndBetween)
{
    using kvsyn::pelmar::portamentoModeOneRate;
    static constexpr int kCols[8] = {0, 1, 16, 32, 64, 96, 126, 127};
    struct Row {
        int semitones;
        int at[8];
    };
    for (const Row r : {Row{0, {127, 127, 127, 127, 127, 127, 127, 127}}, Row{1, {127, 120, 59, 32, 12, 3, 0, 0}},
                        Row{12, {127, 127, 112, 96, 64, 32, 2, 1}}, Row{24, {127, 127, 119, 107, 83, 48, 6, 4}},
                        Row{127, {127, 127, 126, 123, 112, 93, 26, 21}}})
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(portamentoModeOneRate(r.semitones, kCols[k]), r.at[k]) << r.semitones << "/" << kCols[k];
    // Longer times are slower; longer glides at one time are faster.
    for (int d = 1; d < 128; ++d) {
        for (int c = 1; c < 128; ++c) {
            ASSERT_LE(portamentoModeOneRate(d, c), portamentoModeOneRate(d, c - 1)) << d << "/" << c;
            if (d > 1) {
                ASSERT_GE(portamentoModeOneRate(d, c), portamentoModeOneRate(d - 1, c)) << d << "/" << c;
            }
        }
    }
}

TEST(DriverTablesTest, GsLfoTablesAtTheirAnchors)
{
    using namespace kvsyn::pelmar;
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(gsLfoDelayLimit(0, p), 0) << p;
    EXPECT_EQ(gsLfoDelayLimit(0, 127), 412);
    EXPECT_EQ(gsLfoDelayLimit(1, 127), 510);
    EXPECT_EQ(gsLfoDelayLimit(2, 127), 510);
    for (int r = 0; r < 3; ++r)
        for (int p = 1; p < 128; ++p)
            ASSERT_GE(gsLfoDelayLimit(r, p), gsLfoDelayLimit(r, p - 1)) << r << "/" << p;
    // 64 caps no rate, and the pitch-depth limits meet 0 at 64.
    EXPECT_EQ(gsLfoRateLimit(64), 1016);
    EXPECT_EQ(gsLfoPitchLimitB(64), 0);
    EXPECT_EQ(gsLfoPitchLimitB(127), 400);
    EXPECT_EQ(gsLfoPitchLimitB(63), 400);
    for (int program = 0; program < 128; ++program) {
        ASSERT_GE(gsLfoRow(program), 0);
        ASSERT_LE(gsLfoRow(program), 2);
        ASSERT_EQ(gsLfoRateRowStart(program), gsLfoRow(program) * 128);
    }
}

} // namespace
} // namespace tess::synthtest
