// Element driver tables: variants per voice kind, the update indexes that act,
// the pitch corrections by sample rate, the pan law and the random pan seed.

#include <gtest/gtest.h>

#include "synth/drivers/DriverTables.h"
#include "synth/drivers/ElementDrivers.h"

#include <sstream>
#include <vector>

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::DriverVariant;

// Two voice kinds choose special variants: kind 2 moves the amplitude envelope, mixer and
// amplitude to Ntrl, and kind 6 moves both level envelopes, LFO and pitch to Gs. Kinds 0 and 7
// must fall back to Plain in all seven slots.
TEST(DriverTablesTest, VariantsByVoiceKind)
{
    using V = DriverVariant;
    struct Case {
        int kind;
        V aeg, feg, lfo, peg, pitch, mixer, amp;
    };
    // The values follow the field order of Case, so for kind 6 the fourth one, Plain, is the pitch
    // envelope, the odd one out among Gs entries.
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
    // Of the 28 update indexes, 25 act. The three exceptions are spelled out so that shifting the
    // index numbering shows up here.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(kvsyn::pelmar::updateIndexActs(i), i != 14 && i != 21 && i != 24) << i;
}

// Checks the split of a sample rate into two parts and the cents made from them, with 44100 Hz as
// the zero point.
TEST(DriverTablesTest, SampleRateCorrections)
{
    struct Case {
        std::uint32_t rate;
        int c, b, cents;
    };
    // The cents equal 100 c plus b * 100 / 128, with the second term truncated towards zero. For
    // 32000 that is -600 + 44 = -556, for 48000 it is 100 + 46 = 146. For 5512 the b of -1
    // truncates to 0 and leaves -3600.
    for (const Case x : {Case{44100, 0, 0, 0}, Case{32000, -6, 57, -556}, Case{48000, 1, 59, 146},
                         Case{22050, -12, 0, -1200}, Case{5512, -36, -1, -3600}, Case{30000, -7, 42, -668}}) {
        // sampleRateParts returns both parts through these variables, so they are reset for each
        // rate and cannot carry a result over from the previous case.
        int c = 0, b = 0;
        kvsyn::pelmar::sampleRateParts(x.rate, c, b);
        EXPECT_EQ(c, x.c) << x.rate;
        EXPECT_EQ(b, x.b) << x.rate;
        EXPECT_EQ(kvsyn::pelmar::sampleRateCorrection(x.rate), x.cents) << x.rate;
    }
}

// Covers three small lookups, of which the random pan is the only one that carries state from call
// to call.
TEST(DriverTablesTest, PanLawAndRandomSeed)
{
    // The law is flat at 0 up to 17 and then steepens: from 96 to 120 it gains 30 in 24 steps,
    // while the last step alone goes from 102 to 255. The check starts at 1 and makes no statement
    // about 0.
    for (int x = 1; x <= 17; ++x)
        EXPECT_EQ(kvsyn::pelmar::panLaw(x), 0) << x;
    EXPECT_EQ(kvsyn::pelmar::panLaw(64), 8);
    EXPECT_EQ(kvsyn::pelmar::panLaw(96), 23);
    EXPECT_EQ(kvsyn::pelmar::panLaw(120), 53);
    EXPECT_EQ(kvsyn::pelmar::panLaw(126), 102);
    EXPECT_EQ(kvsyn::pelmar::panLaw(127), 255);
    // The caller owns the seed and nextRandomPan advances it in place. The two calls look the same
    // but give 17 and then 116, so their order matters.
    std::uint8_t seed = 0;
    EXPECT_EQ(kvsyn::pelmar::nextRandomPan(seed), 17);
    EXPECT_EQ(kvsyn::pelmar::nextRandomPan(seed), 116);
    // The send table falls as its index rises: the first step already halves 255 to 128, and the
    // end of the range reaches 0 by index 250.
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
    // The invalid flag is independent of the other fields. Formats 0 and 3 are flagged and still
    // carry a nonzero d and n, while 6, 12, 13 and 14 are flagged with both at 0.
    for (const Case c : {Case{0, 1, 0, 2, 1}, Case{3, 1, 4, 2, 3}, Case{6, 1, 6, 0, 0}, Case{9, 0, 2, 4, 3},
                         Case{10, 0, 3, 1, 1}, Case{12, 1, 3, 0, 0}, Case{13, 1, 6, 0, 0}, Case{14, 1, 6, 0, 0}}) {
        const auto f = kvsyn::pelmar::waveFormat(c.format);
        EXPECT_EQ(f.invalid, c.invalid) << c.format;
        EXPECT_EQ(f.kind, c.kind) << c.format;
        EXPECT_EQ(f.d, c.d) << c.format;
        EXPECT_EQ(f.n, c.n) << c.format;
    }
}

// Pins the two ends of the curve exactly and its middle only by bounds, so its shape may be
// retuned as long as it starts at 0, never falls and ends at 127.
TEST(DriverTablesTest, HeldTimeCurveRisesFromZero)
{
    using kvsyn::pelmar::heldTimeIndex;
    EXPECT_EQ(heldTimeIndex(0), 0);
    // The top index is reached just before 2000 and then held. The largest 32-bit value must give
    // 127 as well, which catches an overflow in the scaling.
    EXPECT_EQ(heldTimeIndex(1999), 127);
    EXPECT_EQ(heldTimeIndex(2000), 127);
    EXPECT_EQ(heldTimeIndex(0xFFFFFFFFu), 127);
    // Starts at 1 because s is unsigned, and s - 1 at 0 would wrap to the largest value.
    for (std::uint32_t s = 1; s < 2000; ++s)
        ASSERT_GE(heldTimeIndex(s), heldTimeIndex(s - 1)) << s;
    // Most of the range within the first second.
    EXPECT_GT(heldTimeIndex(1000), 96);
    EXPECT_LT(heldTimeIndex(10), 16);
}

// Checks a cents table that is centred on 128 and a scale table that is indexed by note and
// saturates at the top of 16 bits.
TEST(DriverTablesTest, DetuneTablesAtTheirAnchors)
{
    using kvsyn::pelmar::detuneCents;
    using kvsyn::pelmar::gsDetuneScale;
    struct Case {
        int v, cents;
    };
    // The anchors fit (v - 128) * 100 / 256 truncated towards zero: 63 gives -25.4 and so -25, 255
    // gives 49.6 and so 49. Truncation also makes a flat spot at 0 around the centre, seen here at
    // 126, 128 and 130.
    for (const Case c : {Case{0, -50}, Case{126, 0}, Case{128, 0}, Case{130, 0}, Case{255, 49}, Case{63, -25}})
        EXPECT_EQ(detuneCents(c.v), c.cents) << c.v;
    for (int v = 1; v < 256; ++v)
        ASSERT_GE(detuneCents(v), detuneCents(v - 1)) << v;
    // The flag selects between two different scales, shown here at the same note.
    EXPECT_EQ(gsDetuneScale(false, 69), 1594);
    EXPECT_EQ(gsDetuneScale(true, 69), 1625);
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(gsDetuneScale(true, n), 65535) << n;
    // Note 11 is the first below the ceiling, so a table shifted by one note fails either here or
    // in the loop above.
    EXPECT_LT(gsDetuneScale(true, 11), 65535);
    // About a semitone ratio per note where nothing saturates.
    for (int n = 12; n < 127; ++n) {
        // The scale falls as the note rises, so the lower note is the numerator. 1.0595 is the
        // twelfth root of two. The loop ends at 126 because it reads n + 1, and the tolerance
        // leaves room for whole-number steps, which weigh more as the values shrink.
        const double ratio = static_cast<double>(gsDetuneScale(true, n)) / gsDetuneScale(true, n + 1);
        EXPECT_NEAR(ratio, 1.0595, 0.03) << n;
    }
}

// Checks a table of semitone distance against time setting, first at exact points and then by its
// direction along both axes.
TEST(DriverTablesTest, PortamentoTableAtItsAnchorsAndBetween)
{
    using kvsyn::pelmar::portamentoModeOneRate;
    // Column k of each row belongs to the time kCols[k]; for example, 12 semitones at time 64 must
    // give 64.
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
            // Row 0 is left out of the comparison between rows. No distance gives 127 at all the
            // sampled times, while row 1 drops to 0 at time 127, so the rule holds only from row 1
            // upwards.
            if (d > 1) {
                ASSERT_GE(portamentoModeOneRate(d, c), portamentoModeOneRate(d - 1, c)) << d << "/" << c;
            }
        }
    }
}

// These tables are addressed by a row of 0 to 2, which is found from the program number, and by a
// parameter of 0 to 127.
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
    // The depth limit is not monotonic: 63 gives 400, its neighbour 64 gives 0, and 127 gives 400
    // again. A rising-order check like the one for the delays would fail here.
    EXPECT_EQ(gsLfoPitchLimitB(64), 0);
    EXPECT_EQ(gsLfoPitchLimitB(127), 400);
    EXPECT_EQ(gsLfoPitchLimitB(63), 400);
    // The row start is the row times 128, so row 2 starts at 256 and adding a parameter of up to
    // 127 stays below 384.
    for (int program = 0; program < 128; ++program) {
        ASSERT_GE(gsLfoRow(program), 0);
        ASSERT_LE(gsLfoRow(program), 2);
        ASSERT_EQ(gsLfoRateRowStart(program), gsLfoRow(program) * 128);
    }
}

// The rate and delay limit tables of the drivers, entry by entry.
std::vector<int> numbers(const char* text)
{
    // The adjacent string literals passed in are joined without a separator, so all but the last
    // piece must end in a space. Without it, "56" and "55" would be read as 5655.
    std::istringstream in(text);
    std::vector<int> v;
    // Extraction fails at the end of the text or at the first thing that is not a number, and
    // either one ends the loop. A typing error therefore shortens the list instead of raising an
    // error.
    for (int x = 0; in >> x;)
        v.push_back(x);
    return v;
}

TEST(DriverTablesTest, RateAndDelayLimitTables)
{
    namespace k = kvsyn::pelmar;
    // Takes the list by value and returns the extended copy, which lets calls be nested with the
    // innermost run placed first.
    auto run = [](std::vector<int> v, int value, int count) {
        v.insert(v.end(), static_cast<std::size_t>(count), value);
        return v;
    };
    const std::vector<int> fegLow = numbers("96 90 86 83 81 79 77 75 74 73 72 72 70 69 67 66 65 64 62 61 60 59 58 57 56 "
                                            "55 54 53 52 51 50 49 49 48 47 46 46 45 44");
    const std::vector<int> fegHigh = numbers("110 103 98 93 90 87 84 82 80 78 76 75 73 73 72 70 68 67 65 64 63 61 60 59 "
                                             "58 57 56 55 54 52 51 51 51 51 51 51 50 50 49 49 48 48 47 46 45 44 43 43 "
                                             "42 41 40 40 39 37 36 34 32 30 27 24 20 15 9");
    const std::vector<int> gsFegLow = numbers("91 88 83 82 81 80 79 77 75 74 73 72 72 70 68 67 66 64 63 61 59 57 55 53 50 "
                                              "49 48 46 45 44 43 43 43 42 42 41 41 40 40");
    const std::vector<int> gsFegHigh = numbers("91 88 83 82 81 80 79 78 77 76 75 74 74 73 72 72 70 68 67 66 64 63 61 60 "
                                               "59 57 56 55 53 51 50 49 48 46 45 44 43 43 43 42 42 41 41 40 40 39 38 38 "
                                               "37 36 35 34 33 32 31 30 28 26 24 22 18 14 6");
    // The runs fill the first 16 + 14 + 8 + 6 + 4 + 4 = 52 entries and the 76 numbers below
    // complete 128. Index 64 is then number 12 of that list, counted from 0, which is 12.
    std::vector<int> delay = run(run(run(run(run(run({}, 1, 16), 2, 14), 3, 8), 4, 6), 5, 4), 6, 4);
    for (int x : numbers("7 7 7 8 8 9 9 10 10 11 11 12 12 13 14 14 15 16 17 18 18 20 21 22 23 24 25 27 28 30 32 33 35 "
                         "37 39 42 44 47 49 52 55 59 62 66 69 74 78 83 88 93 98 104 111 117 124 132 140 149 158 168 "
                         "178 189 201 213 227 241 256 272 290 308 327 348 371 394 420 447"))
        delay.push_back(x);
    std::vector<int> gsRelease = numbers(
        "92 92 90 88 88 85 83 82 82 82 80 75 74 73 72 70 68 68 66 66 66 64 64 62 62 60 60 58 58 56 56 54 54 52 52 50 50 "
        "50 48 48 46 46 44 44 42 42 40 40 40 38 36 36 34 34 34 32 32 30 28 28 28 26 26 24 24 22 22 20 20 18 18 18 16 16 "
        "14 14 12 12 10 10 8 8 6 6 4 4 2 2");
    // The 88 listed values are followed by 23 twos and a closing 0, so the curve ends at index
    // 111.
    gsRelease = run(run(gsRelease, 2, 23), 0, 1);
    struct Table {
        const char* name;
        // A plain function pointer, so a lookup has to take one int to be listed here.
        int (*at)(int);
        // The parameter that belongs to values[0]; the following values belong to consecutive
        // parameters.
        int first;
        std::vector<int> values;
    };
    // The filter envelope tables are split because they start anew above the centre: 63 gives 44
    // but 65 gives 110. Parameter 64 lies between the two ranges and is in neither.
    const Table tables[] = {
        {"attack limit", k::attackLimit, 1,
         numbers("88 81 76 72 69 66 63 60 58 56 53 51 49 47 45 43 42 40 39 37 36 34 33 32 31 29 28 27 26 25 24 23 22 "
                 "21 20 20 19 18 17 16 16 15 14 13 13 12 11 11 10 9 9 9 9 8 7 7 6 5 5 4 4 3 3")},
        {"release limit", k::releaseLimit, 1,
         numbers("90 89 87 85 83 82 80 79 77 76 75 74 73 72 72 71 69 67 66 65 64 63 61 60 59 57 57 56 54 53 52 51 50 "
                 "49 48 48 46 45 44 43 42 41 41 40 39 38 37 36 36 35 34 33 33 32 32 31 30 29 28 27 27 26 26")},
        {"GS attack limit", k::gsAttackLimit, 1,
         numbers("84 77 72 68 66 62 58 56 54 52 50 48 46 46 44 44 42 42 40 40 38 36 34 34 34 32 30 30 28 28 26 26 26 "
                 "24 24 24 22 22 20 20 18 18 18 16 16 16 14 14 12 12 12 10 10 8 8 6 6 6 4 4 4 2 2")},
        {"GS release curve", k::gsReleaseCurve, 0, gsRelease},
        {"GS release rows", k::gsReleaseRow, 0, numbers("21 20 23 24 18 15 14 10 34 47 36 30 29 39 46 32")},
        {"pitch envelope rate limit", k::pegRateLimit, 0,
         numbers("127 49 43 41 38 36 35 33 33 32 31 30 29 28 28 27 27 26 26 25 25 25 24 24 24 24 24 24 24 23 23 23 23 "
                 "22 22 22 22 21 21 21 21 20 20 19 19 18 18 17 17 16 15 14 13 12 11 10 9 8 6 5 4 2 1 0 0")},
        {"filter envelope, low parameters", k::fegRateLimit, 0, run({}, 119, 25)},
        {"filter envelope, 25 to 63", k::fegRateLimit, 25, fegLow},
        {"filter envelope, 65 to 127", k::fegRateLimit, 65, fegHigh},
        {"GS filter envelope, low parameters", k::gsFegRateLimit, 0, run({}, 127, 25)},
        {"GS filter envelope, 25 to 63", k::gsFegRateLimit, 25, gsFegLow},
        {"GS filter envelope, 65 to 127", k::gsFegRateLimit, 65, gsFegHigh},
        {"LFO delay", k::lfoDelayLimit, 0, delay},
    };
    for (const Table& t : tables)
        for (std::size_t i = 0; i < t.values.size(); ++i)
            EXPECT_EQ(t.at(t.first + static_cast<int>(i)), t.values[i]) << t.name << " at " << t.first + int(i);
    // The loop above runs over the expected values, so a list that is too short would simply check
    // less. These sizes guard the two lists that are assembled from runs.
    EXPECT_EQ(gsRelease.size(), 112u);
    EXPECT_EQ(delay.size(), 128u);
    EXPECT_EQ(k::lfoDelayLimit(64), 12);
}


// Both conversions stretch their top value by one, so that 127 reaches a full 128 or 64 and
// matches the size of the negative end.
TEST(DriverTablesTest, SignedCurveValuesAndCentredParameters)
{
    namespace k = kvsyn::pelmar;
    // T(b): b up to 126, 128 for 127, b - 256 from 128; centred p - 64, 127 gives +64.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(k::signedCurve(static_cast<std::uint8_t>(b)), b <= 126 ? b : (b == 127 ? 128 : b - 256)) << b;
    for (int p = 0; p < 128; ++p)
        EXPECT_EQ(k::centredParameter(p), p == 127 ? 64 : p - 64) << p;
    // The entries after the fifth are zero by aggregate initialisation, which is why index 5 must
    // read 0. Bytes 127, 128 and 255 then come back as 128, -128 and -1.
    const std::uint8_t curve[128] = {0, 126, 127, 128, 255};
    for (const auto& [index, value] : {std::pair{1, 126}, {2, 128}, {3, -128}, {4, -1}, {5, 0}})
        EXPECT_EQ(k::curveAt(curve, index), value) << index;
    // A missing curve counts as flat and gives 0.
    EXPECT_EQ(k::curveAt(nullptr, 2), 0);
}

TEST(DriverTablesTest, LfoSpeedRatesAndRateLimitAnchors)
{
    namespace k = kvsyn::pelmar;
    // R[v] = 3.125 v up to 64, 200 + 28.125 (v - 64) above, halves going up;
    // the speed is first held to 2 to 93.
    for (const auto& [speed, rate] : {std::pair{0, 6}, {1, 6}, {2, 6}, {3, 9}, {5, 16}, {64, 200}, {65, 228},
                                      {66, 256}, {67, 284}, {93, 1016}, {100, 1016}, {255, 1016}})
        EXPECT_EQ(k::lfoSpeedRate(speed), rate) << speed;
    const std::vector<int> low = numbers("15 20 25 30 35 40 46 51 57 63");
    for (std::size_t p = 0; p < low.size(); ++p)
        EXPECT_EQ(k::lfoRateLimit(static_cast<int>(p)), low[p]) << p;
    // Even the limit at 127 is 1000, numerically below the 1016 at which lfoSpeedRate tops out.
    EXPECT_EQ(k::lfoRateLimit(64), 455);
    EXPECT_EQ(k::lfoRateLimit(95), 715);
    EXPECT_EQ(k::lfoRateLimit(127), 1000);
    for (int p = 1; p < 128; ++p)
        EXPECT_GE(k::lfoRateLimit(p), k::lfoRateLimit(p - 1)) << p;
}
} // namespace
} // namespace tess::synthtest
