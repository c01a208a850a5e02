// Per-bar channel-suite labelling: label stretches and label patterns become
// main candidates, bars beside them fill candidates.
#include "SongRecords.h"
#include "engine/OrvathConfig.h"
#include "engine/analysis/estimateSectionCandidate.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

constexpr uint32_t kBar = 1920;

// Bars labelled as given, one rhythm run over all of them, no flags.
struct Labels {
    CInfoSmf info;
    OrvathConfig config;
    std::vector<tBarChSuite> suites;
    std::vector<tChSuite> order;
    std::vector<uint8_t> marks;
    std::vector<tRhythmRun> runs;
    CBarFlags flags;
    std::vector<tRhythmRun> chroma;
    std::vector<tSecCandi> list;

    explicit Labels(const std::vector<int32_t>& labels, const std::vector<int32_t>& supers = {})
    {
        SongSpec spec;
        spec.barLines = evenBarLines(uint32_t(labels.size()));
        for (uint32_t b = 0; b < labels.size(); ++b)
            spec.notes.push_back(stepNote(1, b, 0, 48, 30));
        fillRecords(spec, info);
        for (std::size_t b = 0; b < labels.size(); ++b) {
            suites.push_back({labels[b], b < supers.size() ? supers[b] : 0, {}});
            if (std::none_of(order.begin(), order.end(), [&](const tChSuite& s) { return s.id == labels[b]; }))
                order.push_back({labels[b], 0x2, {0, 0}});
        }
        // The suite list covers every bar line.
        suites.resize(info.BarLine.size(), suites.empty() ? tBarChSuite{} : suites.back());
        marks.assign(labels.size(), 0);
        runs.push_back({0, int32_t(labels.size()) - 1, 2, 0, {}});
    }
    estimateSectionCandidate est() const
    {
        return estimateSectionCandidate(&config, info, suites, flags, 60, StyleEnvPrm{0, 0, 1, 1}, marks, chroma);
    }
    void step(int32_t s) { est().labelStep(s, order, runs, list); }
    bool has(uint32_t b1, uint32_t b2, uint32_t kind, int32_t rule) const
    {
        return std::any_of(list.begin(), list.end(), [&](const tSecCandi& c) {
            return c.timeS == b1 * kBar && c.timeE == b2 * kBar && c.kind == kind && c.rule == rule;
        });
    }
};

TEST(SuiteLabelling, AlternatingLabelsMakeALoopPhrase)
{
    Labels l({1, 2, 1, 2, 1, 2, 1, 2, 1, 2});
    l.step(26);
    ASSERT_EQ(l.list.size(), 1u);
    EXPECT_TRUE(l.has(0, 4, 9, 26));
    // Super mode finds the same range and does not add it twice.
    l.step(27);
    EXPECT_EQ(std::count_if(l.list.begin(), l.list.end(), [](const tSecCandi& c) { return c.timeS == 0; }), 1);
}

TEST(SuiteLabelling, SecondPeriodMayDifferInItsLastBar)
{
    Labels l({1, 2, 3, 4, 1, 2, 3, 5, 7, 7, 7});
    l.step(26);
    EXPECT_TRUE(l.has(0, 4, 9, 26));
}

TEST(SuiteLabelling, EvenPatternAndOneLabelStretch)
{
    // One label everywhere: the loop rule sees an even pattern, the agree
    // rule reaches the last bar, the longer rule takes the first M bars.
    Labels l(std::vector<int32_t>(12, 1));
    l.step(26);
    l.step(20);
    EXPECT_TRUE(l.list.empty());
    l.step(24);
    ASSERT_EQ(l.list.size(), 1u);
    EXPECT_TRUE(l.has(0, 4, 9, 24));
}

TEST(SuiteLabelling, HalfRegionOnlyForMainLengthsFourAndNine)
{
    struct Case {
        uint8_t mainLen;
        std::size_t added;
    };
    for (const Case c : {Case{4, 1}, Case{3, 0}, Case{1, 0}, Case{8, 0}}) {
        Labels l({1, 1, 2, 2, 2, 3, 3, 3, 3, 1, 4});
        l.config.maxLenMain = c.mainLen;
        l.step(28);
        l.step(29);
        EXPECT_EQ(l.list.size(), c.added) << int(c.mainLen);
        if (c.added) {
            EXPECT_TRUE(l.has(0, 2, 9, 28));
        }
    }
    // With M 9 the half region is three bars.
    Labels nine({1, 1, 1, 2, 2, 3});
    nine.config.maxLenMain = 9;
    nine.step(28);
    EXPECT_TRUE(nine.has(0, 3, 9, 28));
}

TEST(SuiteLabelling, MainLengthZeroIsOneBar)
{
    Labels l({1, 2, 1, 2, 1, 2});
    l.config.maxLenMain = 0;
    for (int32_t s = 0; s <= 45; ++s)
        l.step(s);
    EXPECT_EQ(l.est().mainLength(), 1);
    for (const tSecCandi& c : l.list)
        EXPECT_LT(c.timeS, c.timeE);
}

TEST(SuiteLabelling, FillNeighbourBeforeOrAfterThePhrase)
{
    // A phrase over bars 1..4 with a fill bar on each side: the bar before
    // is taken when bar 5 holds fewer notes than bar 1.
    for (bool fewerAfter : {true, false}) {
        Labels l({9, 1, 1, 1, 1, 8, 7});
        l.marks[0] = 4;
        l.marks[5] = 4;
        // Bar 1 holds one note; bar 5 none (fewer) or three (more).
        l.info.trkInfo[1].agregate.CountNote[5].numNote = fewerAfter ? 0 : 3;
        const auto e = l.est();
        const int32_t r = e.addFillNeighbour(22, 1, 5, l.list);
        ASSERT_EQ(l.list.size(), 1u);
        if (fewerAfter) {
            EXPECT_EQ(r, 1);
            EXPECT_TRUE(l.has(0, 1, 10, 22));
        } else {
            EXPECT_EQ(r, 2);
            EXPECT_TRUE(l.has(5, 6, 10, 22));
        }
        // A kind-10 candidate already there is not added again.
        EXPECT_EQ(e.addFillNeighbour(22, 1, 5, l.list), fewerAfter ? 2 : 1);
    }
}

TEST(SuiteLabelling, RunHeadsIslandsAndFillBars)
{
    Labels l({1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3});
    l.marks[6] = 4;
    l.step(9);  // run 0..10 cut before the fill bar: 0..5, four bars
    EXPECT_TRUE(l.has(0, 4, 9, 9));
    l.step(36); // every fill bar
    EXPECT_TRUE(l.has(6, 7, 8, 36));
    l.list.clear();
    l.marks[6] = 0;
    l.step(34); // bar 7 stands alone before the pair 8, 9
    EXPECT_TRUE(l.has(8, 9, 9, 34));
    EXPECT_TRUE(l.has(7, 8, 10, 34));
    l.step(35); // bar 7 is also an island after the pair 5, 6
    EXPECT_TRUE(l.has(6, 7, 9, 35));
    EXPECT_TRUE(l.has(7, 8, 10, 34));
}

TEST(SuiteLabelling, DbcBarStartsAPreDbcPhrase)
{
    Labels l({1, 2, 3, 3, 3, 3, 3, 4});
    (void)l.flags.setDbc(1);
    l.step(10);
    EXPECT_TRUE(l.has(1, 5, 9, 10));
}

TEST(SuiteLabelling, WholePassOnRepeatedStretches)
{
    Labels l({1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 3});
    const auto e = l.est();
    EXPECT_EQ(e.labelBySuites(l.order, l.runs, l.list), 0);
    EXPECT_TRUE(l.has(0, 4, 9, 9));
    EXPECT_TRUE(l.has(4, 8, 9, 20));
    // Equal ranges of one kind are added once, except by the run-head step.
    for (std::size_t a = 0; a < l.list.size(); ++a)
        for (std::size_t b = a + 1; b < l.list.size(); ++b) {
            const tSecCandi &x = l.list[a], &y = l.list[b];
            if (x.timeS == y.timeS && x.timeE == y.timeE && x.kind == y.kind) {
                EXPECT_TRUE(y.rule == 9 || y.rule >= 34) << x.rule << " " << y.rule;
            }
        }
}

} // namespace
} // namespace tess::test
