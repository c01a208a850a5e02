/*
 * Checks the chroma path from song bytes to repeated regions: beat chroma is extracted, bars are
 * compared in a distance matrix, repeats are grouped, and the groups are matched with rhythm runs
 * and bar energy. ChromaSong prepares the chroma of a composed song, and plainBarDistances
 * recomputes the bar matrix the slow way as a reference. Other tests pass hand-made matrices or
 * energies straight to one step, so that a limit can be tested on its own.
 */
#include "SongRecords.h"
#include "engine/analysis/ChromaSimilarity.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

using Velbrook::tBeatChroma;

// The extractor needs both the parsed file and the song records, so the constructor reads the
// composed bytes into smf and fills info from the same composer before it extracts.
struct ChromaSong {
    CSmf smf;
    CInfoSmf info;
    tBeatChroma accomp, melody, drums;

    explicit ChromaSong(const SongComposer& c)
    {
        EXPECT_EQ(smf.readFromBytes(c.smf()), kOk);
        fillRecords(specOf(c), info);
        Velbrook::ChromaVectorExtractor(&smf, &info).extract(accomp, melody, drums);
    }
};

// The plain form: the whole beat matrix first, then the bar matrix from it.
tBarMatrix plainBarDistances(const tBeatChroma& t, const std::vector<uint32_t>& lines, uint32_t div)
{
    const std::size_t B = t.beats(), m = lines.size();
    std::vector<int64_t> beat(B * B);
    for (std::size_t i = 0; i < B; ++i)
        for (std::size_t j = 0; j < B; ++j)
            beat[i * B + j] = ChromaSimilarity::beatDistance(t, i, j);
    std::vector<int64_t> cells(m * m, 0);
    for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < m; ++l) {
            // Cells stay whole numbers until the end, with -1 standing for bars that cannot be
            // compared. The diagonal gets -1 too, so a bar never counts as a repeat of itself.
            int64_t& c = cells[k * m + l];
            if (k == l) {
                c = -1;
            } else if (k == m - 1 || l == m - 1) {
                // The last bar line has no following line to close its bar, so its row and column
                // are 0 instead of a measured distance.
                c = 0;
            } else if (lines[k] % div == 0 && lines[k + 1] % div == 0 && lines[l] % div == 0 &&
                       lines[l + 1] % div == 0 &&
                       lines[k + 1] / div - lines[k] / div == lines[l + 1] / div - lines[l] / div) {
                // Reached only when both bars start and end on whole beats and hold equally many.
                // A 5/8 bar at division 480 is 1200 ticks, and 1200 % 480 is 240, so one of its
                // two edges is always off the beat and the cell becomes -1.
                for (std::size_t q = 0; q < lines[k + 1] / div - lines[k] / div; ++q) {
                    const std::size_t i = lines[k] / div + q, j = lines[l] / div + q;
                    // A bar can reach past the last beat of the chroma. Such a beat, like one for
                    // which beatDistance returns a negative value, makes the whole bar pair
                    // incomparable, whatever was summed so far.
                    const int64_t d = i < B && j < B ? beat[i * B + j] : -1;
                    if (d < 0) {
                        c = -1;
                        break;
                    }
                    c += d;
                }
            } else {
                c = -1;
            }
        }
    int64_t max = 0;
    for (int64_t c : cells)
        max = std::max(max, c);
    tBarMatrix out{m, std::vector<double>(m * m)};
    // Distances are scaled by the largest one, and incomparable pairs get 1.0, the greatest
    // distance. If all the bars are alike the maximum is 0, and dividing by 1 instead avoids 0 /
    // 0.
    for (std::size_t i = 0; i < cells.size(); ++i)
        out.v[i] = cells[i] < 0 ? 1.0 : double(cells[i]) / double(max == 0 ? 1 : max);
    return out;
}

SongComposer verseChorusSong(uint16_t division = 480)
{
    // The sections start at bars 0, 2, 10, 18, 26 and 34, one chord per bar.
    // VerseRepeatsAndTheChorusDiffers addresses them by index, so a section added or moved here
    // changes what it checks.
    SongComposer c(division);
    c.section("Intro A", {"C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .repeat("Main B", {"F", "G", "Em", "Am", "Dm", "G", "C", "C"}, 1, Groove::Busy)
        .repeat("Main A", {"C", "Am", "F", "G"}, 2)
        .section("Ending A", {"C", "C"}, Groove::Sparse);
    return c;
}

TEST(Chroma, BarDistancesMatchThePlainForm)
{
    std::vector<SongComposer> songs;
    songs.push_back(verseChorusSong());
    songs.push_back(verseChorusSong(96));
    SongComposer waltz(480);
    waltz.timeSignature(3, 4).repeat("Main A", {"C", "F", "G7", "C"}, 3).section("Main B", {"Am", "Dm"}, Groove::Busy);
    songs.push_back(waltz);
    SongComposer odd(480);
    odd.timeSignature(5, 8).repeat("Main A", {"C", "G"}, 3);
    songs.push_back(odd);
    for (const SongComposer& c : songs) {
        ChromaSong s(c);
        for (const tBeatChroma* t : {&s.accomp, &s.melody}) {
            // The two matrices are compared for exact equality. That works because whole distances
            // are summed and divided just once; adding up fractions could differ in the last bit.
            const tBarMatrix fast = ChromaSimilarity::barDistanceMatrix(*t, s.info.BarLine, s.info.division);
            const tBarMatrix plain = plainBarDistances(*t, s.info.BarLine, uint32_t(s.info.division));
            ASSERT_EQ(fast.m, plain.m);
            EXPECT_EQ(fast.v, plain.v) << "song of " << c.bars() << " bars at " << c.division();
        }
    }
}

TEST(Chroma, FiveEightHasNothingToCompare)
{
    SongComposer c(480);
    c.timeSignature(5, 8).repeat("Main A", {"C", "G", "Am", "F"}, 6);
    ChromaSong s(c);
    EXPECT_TRUE(ChromaSimilarity::barEnergy(s.accomp, s.info.BarLine, s.info.division).empty());
    const tBarMatrix d = ChromaSimilarity::barDistanceMatrix(s.accomp, s.info.BarLine, s.info.division);
    // With no comparable pair, only the row and column of the last bar line stay 0.0, apart from
    // their shared diagonal cell. Everything else is 1.0.
    const std::size_t last = d.m - 1;
    for (std::size_t k = 0; k < d.m; ++k)
        for (std::size_t l = 0; l < d.m; ++l)
            EXPECT_EQ(d.at(k, l), (k != l && (k == last || l == last)) ? 0.0 : 1.0) << k << "," << l;

    CAnadInfo anad;
    std::vector<tSecCandi> cands;
    analyzeSMF smf(&s.smf, &s.info, &anad, &cands, nullptr, nullptr, 60, StyleEnvPrm{});
    std::vector<tRhythmRun> regions;
    // The run covers bars 0 to 20, yet no region may come out, because without comparable bars
    // there are no repeats for it to match.
    smf.findChromaRegions({tRhythmRun{0, 20, 2, 0, {}}}, regions);
    EXPECT_TRUE(regions.empty());
}

TEST(Chroma, NoSegmentInSixteenBarLines)
{
    // Identical bars everywhere; only the length of the bar-line list varies.
    struct Case {
        std::size_t lines;
        std::size_t groups;
    };
    for (const Case& c : {Case{8, 0}, Case{16, 0}, Case{17, 1}, Case{18, 2}}) {
        // A matrix of zeros makes every pair of bars a perfect match and the energy is the same
        // throughout, so the number of lines alone decides whether a group appears.
        tBarMatrix zero{c.lines, std::vector<double>(c.lines * c.lines, 0.0)};
        const auto groups = ChromaSimilarity::groupRepeats(zero, std::vector<double>(c.lines, 1.0), 0.2, 0.5);
        EXPECT_EQ(groups.size(), c.groups) << c.lines;
    }
}

TEST(Chroma, LagEightInTheFirstThirdIsIgnored)
{
    // 40 bar lines: a lag-8 repeat from bar 0 lies in the first third, one
    // from bar 20 does not; lag 9 from bar 0 is never ignored for that.
    const std::size_t m = 40;
    // Clears eight cells along one diagonal, so bars s0 to s0 + 7 repeat lag bars later and
    // nothing else matches. only(20, 8) clears the cells from (20, 28) to (27, 35). s0 + lag + 7
    // must stay below m, or the writes leave their row.
    auto only = [&](std::size_t s0, std::size_t lag) {
        tBarMatrix d{m, std::vector<double>(m * m, 1.0)};
        for (std::size_t i = 0; i < 8; ++i)
            d.v[(s0 + i) * m + s0 + i + lag] = 0.0;
        return ChromaSimilarity::groupRepeats(d, std::vector<double>(m, 1.0), 0.2, 0.5).size();
    };
    EXPECT_EQ(only(0, 8), 0u);
    EXPECT_EQ(only(20, 8), 1u);
    EXPECT_EQ(only(0, 9), 1u);
}

TEST(Chroma, AccompanimentAFifthUpIsTheSame)
{
    SongComposer::Band band;
    band.arpeggio = 255;
    SongComposer c(480);
    // One chord per bar, so bars 0 to 3 are C, G, Am and F, and bar 4 is C again.
    c.band(band).repeat("Main A", {"C", "G", "Am", "F"}, 2);
    ChromaSong s(c);
    const tBarMatrix dA = ChromaSimilarity::barDistanceMatrix(s.accomp, s.info.BarLine, s.info.division);
    EXPECT_EQ(dA.at(0, 1), 0.0); // C and G major, same figure
    EXPECT_EQ(dA.at(0, 4), 0.0); // the same bar again
    EXPECT_GT(dA.at(0, 2), 0.0); // a minor chord is not a rotation of a major one
    const tBarMatrix dM = ChromaSimilarity::barDistanceMatrix(s.melody, s.info.BarLine, s.info.division);
    // The melody is compared without rotation, so the step from C to G that counts as equal in the
    // accompaniment is a real difference here.
    EXPECT_GT(dM.at(0, 1), 0.0);
}

TEST(Chroma, MasterVolumeZeroSilencesWhatFollows)
{
    TrackBuilder t;
    t.noteOn(0, 1, 60, 100).noteOff(480, 1, 60);
    // The universal MIDI master volume message with value 0. It comes at tick 480, after the first
    // note ends and before the second starts.
    t.sysEx(0, {0x7F, 0x7F, 0x04, 0x01, 0x00, 0x00, 0xF7});
    t.noteOn(0, 1, 64, 100).noteOff(480, 1, 64).endOfTrack();
    SmfBuilder b;
    b.header(0, 1, 480).track(t);
    CSmf smf;
    ASSERT_EQ(smf.readFromBytes(b.bytes()), kOk);
    CInfoSmf info;
    info.division = 480;
    info.SongLength = 960;
    // The notes are on channel 1, so the records need at least two entries.
    info.trkInfo.resize(2);
    tBeatChroma a, m, d;
    Velbrook::ChromaVectorExtractor(&smf, &info).extract(a, m, d);
    // 960 ticks make two beats, and the list holds one more. Note 60 is pitch class 0 in beat 0,
    // where 100 * 100 / 127 gives 78 in whole numbers; note 64 is pitch class 4 in beat 1 and must
    // be silent.
    ASSERT_EQ(a.beats(), 3u);
    EXPECT_EQ(a.pc[0][0], 100 * 100 / 127);
    EXPECT_EQ(a.pc[4][1], 0);
}

TEST(Chroma, RegionsHoldTheRepeatBarItself)
{
    // Repeat-bar number 5 is bar index 4.
    const std::vector<double> E{0.9, 0.9, 0.9, 0.9, 0.9, 0.9, 0.2, 0.2, 0.9, 0.9};
    struct Case {
        const char* what;
        tRhythmRun run;
        int32_t weight; // 0: no region
    };
    // The expected weights fit ten times the mean energy of the run, cut to a whole number. Bars 4
    // to 7 average (0.9 + 0.9 + 0.2 + 0.2) / 4 = 0.55, which gives 5. The run to bar 12 averages
    // only the six values that exist, 4.0 / 6, which gives 6.
    const Case cases[] = {
        {"run holding bar 4", {3, 5, 2, 0, {}}, 9},
        {"run starting two bars later", {6, 9, 2, 0, {}}, 0},
        {"quiet run", {4, 7, 2, 0, {}}, 5},
        {"run past the energy list", {4, 12, 2, 0, {}}, 6},
    };
    for (const Case& c : cases) {
        std::vector<tRhythmRun> regions;
        ChromaSimilarity::regionsFromRuns({5}, {c.run}, E, regions);
        ASSERT_EQ(regions.size(), c.weight ? 1u : 0u) << c.what;
        if (c.weight) {
            EXPECT_EQ(regions[0].kind, c.weight) << c.what;
        }
    }
    // Runs of minor groups do not count when there are many groups.
    std::vector<tRhythmRun> regions;
    // The first run is the one that earned weight 9 above. Only the added run of group 9 makes it
    // drop out.
    ChromaSimilarity::regionsFromRuns({5}, {{3, 5, 2, 0, {}}, {8, 9, 9, 0, {}}}, E, regions);
    EXPECT_TRUE(regions.empty());
}

TEST(Chroma, VerseRepeatsAndTheChorusDiffers)
{
    const SongComposer c = verseChorusSong();
    ChromaSong s(c);
    std::vector<uint8_t> marks;
    std::vector<tRhythmRun> runs;
    // The constructor fills runs, which findChromaRegions needs below. A step is an eighth of a
    // quarter note, 60 ticks at division 480, so a 4/4 bar has 32 steps.
    analyzeRhythmAlliance3 rhythm(&s.info, int32_t(c.division() / 8), &marks, &runs);
    CAnadInfo anad;
    std::vector<tSecCandi> cands;
    analyzeSMF smf(&s.smf, &s.info, &anad, &cands, nullptr, nullptr, int32_t(c.division() / 8), StyleEnvPrm{});
    std::vector<tRhythmRun> regions;
    smf.findChromaRegions(runs, regions);
    ASSERT_EQ(regions.size(), 2u);
    // One region in each verse block; none in the chorus.
    const auto& secs = c.sections();
    for (const tRhythmRun& r : regions) {
        EXPECT_GE(r.kind, 4);
        // Run ends are inclusive, hence the strict comparison. A region passes if it lies in bars
        // 2 to 17 or 26 to 33; one that touches the chorus in bars 18 to 25 fails both conditions.
        const bool firstVerses = uint32_t(r.start) >= secs[1].firstBar && uint32_t(r.end) < secs[3].firstBar;
        const bool lastVerse = uint32_t(r.start) >= secs[4].firstBar && uint32_t(r.end) < secs[5].firstBar;
        EXPECT_TRUE(firstVerses || lastVerse) << r.start << ".." << r.end;
    }
}

} // namespace
} // namespace tess::test
