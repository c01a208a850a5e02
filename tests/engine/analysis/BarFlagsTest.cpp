/*
 * Checks which bars the analysis flags for tempo, irregular meter, count and DBC. Each case fills
 * the song records of a fresh Stage, through fillRecords or by hand, runs one marking call of
 * analyzeSMF, and compares the flags it left in the CAnadInfo with a list of bar indexes. Several
 * cases set a flag before the run, which shows whether a marking replaces older flags or leaves
 * them alone.
 */
#include "SongRecords.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeTempoDistribute.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// The member pointer chooses which flag to read, so one loop serves each flag kind. Bars come out
// in ascending order, so the result compares directly with a literal list.
std::vector<int32_t> flagged(const CBarFlags& f, bool (CBarFlags::*is)(int32_t) const)
{
    std::vector<int32_t> out;
    for (int32_t b = 0; b < f.size(); ++b)
        if ((f.*is)(b))
            out.push_back(b);
    return out;
}

// smf keeps the addresses of its sibling members, so they must be declared before it, and a Stage
// has to stay where it was built. The records may be filled after construction because the marking
// calls read them later.
struct Stage {
    CInfoSmf info;
    CAnadInfo anad;
    std::vector<tSecCandi> candidates;
    analyzeSMF smf{nullptr, &info, &anad, &candidates, nullptr, nullptr, 60, StyleEnvPrm{}};
};

TEST(BarFlags, TempoStandsOutOnlyWhereItMoves)
{
    struct Case {
        const char* what;
        std::vector<tTempoInfo> tempos;
        std::vector<int32_t> want;
        // Expected number of tempo ranges: one for each bar up to the bar of the last tempo entry.
        // An entry in bar 10 gives 11, and an empty tempo list gives 0.
        std::size_t pairs;
    };
    const uint32_t bar = 1920;
    // Tempos are microseconds per quarter note, so 500000 is 120 and 666667 about 90. Tick 10 *
    // 1920 + 480 = 19680 lies inside bar 10, so that bar alone holds both speeds. In the
    // late-entry case 600000 is 100, and it stands out in bar 2 because 120 applies before the
    // first entry.
    const Case cases[] = {
        {"one entry at tick 0", {{0, 500000}}, {}, 1},
        {"90 inside bar 10 of 11", {{0, 500000}, {int32_t(10 * bar + 480), 666667}}, {10}, 11},
        {"no tempo", {}, {}, 0},
        {"late first entry moves from 120", {{int32_t(2 * bar), 600000}}, {2}, 3},
        {"change in bar 3, nothing after it counts",
         {{0, 500000}, {int32_t(3 * bar + 960), 400000}}, {3}, 4},
    };
    for (const Case& c : cases) {
        Stage s;
        SongSpec spec;
        spec.barLines = evenBarLines(11);
        spec.tempos = c.tempos;
        // The only note is in bar 12, behind every tempo entry, so the expected counts show that
        // the ranges follow the tempo list and not the notes.
        spec.notes = {stepNote(0, 12, 0, 60)};
        fillRecords(spec, s.info);
        std::vector<std::pair<double, double>> ranges;
        analyzeTempoDistribute::getBarTempoRanges(s.info, ranges);
        EXPECT_EQ(ranges.size(), c.pairs) << c.what;
        s.smf.markSongBarFlags();
        EXPECT_EQ(flagged(s.anad.barFlags, &CBarFlags::isTempo), c.want) << c.what;
    }
}

TEST(BarFlags, TempoPairsOfTheElevenBarExample)
{
    CInfoSmf info;
    info.BarLine = evenBarLines(11);
    info.tempo = {{0, 500000}, {10 * 1920 + 100, 666667}};
    std::vector<std::pair<double, double>> ranges;
    analyzeTempoDistribute::getBarTempoRanges(info, ranges);
    ASSERT_EQ(ranges.size(), 11u);
    EXPECT_DOUBLE_EQ(ranges[0].first, 120.0);
    EXPECT_NEAR(ranges[10].first, 90.0, 0.001);
    // The lower tempo comes first in the pair, although 120 is the earlier one in bar 10. The 90
    // is compared with a tolerance because 60000000 / 666667 is not a whole number.
    EXPECT_DOUBLE_EQ(ranges[10].second, 120.0);
}

TEST(BarFlags, IrrMeterMarksOneOddBarBetweenEqualMeters)
{
    struct Case {
        const char* what;
        std::vector<tTimeSig> sigs;
        std::vector<int32_t> want;
    };
    // Bars 0-7 of 4/4, bar 8 of 2/4, bar 9 of 2/4, then 4/4.
    std::vector<uint32_t> lines;
    // The two short bars shift everything after them: bar 8 starts at tick 15360, bar 9 at 16320
    // and bar 10 at 17280.
    for (uint32_t b = 0, t = 0; b < 16; ++b) {
        lines.push_back(t);
        t += (b == 8 || b == 9) ? 960 : 1920;
    }
    // A bar is marked when its meter lasts exactly one bar and the entries on both sides agree. In
    // the first case 2/4 runs from 15360 to 16320, which is bar 8. In the third it runs to 17280
    // and so covers two bars. With only two entries, neither has a neighbour on both sides.
    const Case cases[] = {
        {"4/4, 2/4 for bar 8, 4/4", {{0, 4, 4}, {7 * 1920 + 1920, 2, 4}, {8 * 1920 + 960, 4, 4}}, {8}},
        {"3/4 returns instead", {{0, 4, 4}, {8 * 1920, 2, 4}, {8 * 1920 + 960, 3, 4}}, {}},
        {"2/4 lasts two bars", {{0, 4, 4}, {8 * 1920, 2, 4}, {8 * 1920 + 1920, 4, 4}}, {}},
        {"first and last entries never", {{0, 2, 4}, {8 * 1920, 4, 4}}, {}},
    };
    for (const Case& c : cases) {
        Stage s;
        s.info.BarLine = lines;
        s.info.TS = c.sigs;
        (void)s.anad.barFlags.setIrrMeter(3); // stale flag from an earlier run
        // None of the expected lists holds bar 3, so the marking has to clear older flags even
        // when it finds nothing to mark.
        s.smf.markIrrMeterBars();
        EXPECT_EQ(flagged(s.anad.barFlags, &CBarFlags::isIrrMeter), c.want) << c.what;
    }
}

TEST(BarFlags, CountCoversTheDrumsBeforeTheBand)
{
    struct Case {
        const char* what;
        std::vector<ComposedNote> notes;
        std::vector<int32_t> want;
    };
    std::vector<ComposedNote> twoKits, oneKit, noDrums;
    // The hi-hat plays from bar 0, the bass drum joins in bar 2 and the band in bar 4. twoKits and
    // oneKit differ only in whether the hi-hat has channel 8 to itself or shares channel 9 with
    // the bass drum.
    for (uint32_t b = 0; b < 6; ++b) {
        for (uint32_t s = 0; s < 32; s += 4) {
            twoKits.push_back(stepNote(8, b, s, 42));
            oneKit.push_back(stepNote(9, b, s, 42));
        }
        if (b >= 2) {
            twoKits.push_back(stepNote(9, b, 0, 36));
            oneKit.push_back(stepNote(9, b, 0, 36)); // same channel: never shortens
        }
        if (b >= 4) {
            twoKits.push_back(stepNote(0, b, 0, 72, 8));
            oneKit.push_back(stepNote(0, b, 0, 72, 8));
        }
        noDrums.push_back(stepNote(0, b, 0, 72, 8));
    }
    // With two kit channels the count ends with the bar in which the second one enters, bar 2.
    // With one it runs to bar 3, the last before the band. Bar 5 is flagged before each run: it
    // disappears where drums are found and survives where there are none.
    const Case cases[] = {
        {"hi-hat alone, bass drum joins in bar 2", twoKits, {0, 1, 2}},
        {"one kit channel runs to the band", oneKit, {0, 1, 2, 3}},
        {"no drums leaves the flags as they were", noDrums, {5}},
    };
    for (const Case& c : cases) {
        Stage s;
        SongSpec spec;
        spec.kinds[8] = ChKind::drums;
        spec.barLines = evenBarLines(6);
        spec.notes = c.notes;
        fillRecords(spec, s.info);
        (void)s.anad.barFlags.setCount(5);
        s.smf.markSongBarFlags();
        EXPECT_EQ(flagged(s.anad.barFlags, &CBarFlags::isCount), c.want) << c.what;
    }
}

TEST(BarFlags, DbcListsOfEveryChannel)
{
    Stage s;
    s.info.BarLine = evenBarLines(8);
    s.info.trkInfo.resize(10);
    // The second number of an entry is its bar. Bars -3 and 1 << 30 lie outside the song and must
    // leave no flag, channel 2 contributes bar 1 beside channel 9, and the flag set on bar 2
    // beforehand is replaced.
    s.info.trkInfo[9].agregate.DBC = {{49, 4}, {57, 6}, {49, -3}, {49, 1 << 30}};
    s.info.trkInfo[2].agregate.DBC = {{49, 1}};
    (void)s.anad.barFlags.setDbc(2);
    s.smf.markSongBarFlags();
    EXPECT_EQ(flagged(s.anad.barFlags, &CBarFlags::isDbc), (std::vector<int32_t>{1, 4, 6}));
}

} // namespace
} // namespace tess::test
