// The search for main sections and the naming of mains and fills.
#include "SongRecords.h"
#include "engine/OrvathConfig.h"
#include "engine/analysis/estimateSectionCandidate.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

constexpr uint32_t kBar = 1920;

// Sixteen bars that all play the same; the candidates and runs are the
// test's.
struct Naming {
    CInfoSmf info;
    OrvathConfig config;
    std::vector<tBarChSuite> suites;
    std::vector<CNoteAlncLabel> drums;
    std::vector<uint8_t> marks;
    std::vector<tRhythmRun> runs;
    CBarFlags flags;
    std::vector<tRhythmRun> chroma;
    std::vector<tSecPairEval> pairs;
    std::vector<tSecCandi> list;
    StyleEnvPrm env{0, 0, 1, 1};

    Naming()
    {
        SongSpec spec;
        spec.barLines = evenBarLines(16);
        for (uint32_t b = 0; b < 16; ++b) {
            spec.notes.push_back(stepNote(1, b, 0, 48, 8));
            spec.notes.push_back(stepNote(2, b, 0, 60, 16));
            spec.notes.push_back(stepNote(9, b, 0, 36));
            spec.notes.push_back(stepNote(9, b, 16, 38));
        }
        fillRecords(spec, info);
        info.setTrkAtri(1, 6); // bass
        suites.assign(info.BarLine.size(), tBarChSuite{1, 0, {}});
        drums.assign(16, CNoteAlncLabel{});
        marks.assign(16, 0);
    }
    estimateSectionCandidate est() const
    {
        return estimateSectionCandidate(&config, info, suites, flags, 60, env, marks, chroma);
    }
    Result search(int32_t name) { return est().searchSection(name, suites, drums, pairs, runs, list); }
    Result assign() { return est().assignSectionNames(suites, drums, runs, pairs, list); }
    const tSecCandi* named(const std::string& name) const
    {
        for (const tSecCandi& c : list)
            if (c.name == name)
                return &c;
        return nullptr;
    }
    static tSecCandi cand(uint32_t b1, uint32_t b2, int32_t rule = 20, uint32_t kind = 9)
    {
        return {b1 * kBar, b2 * kBar, "", kind, rule};
    }
};

TEST(MainNaming, NoCandidateNoMain)
{
    Naming n;
    n.list = {Naming::cand(0, 1, 36, 8)};
    EXPECT_EQ(n.search(0), kOk);
    EXPECT_EQ(n.list.size(), 1u);
}

TEST(MainNaming, FullTieGoesToTheFirstInTheList)
{
    for (bool swapped : {false, true}) {
        Naming n;
        n.runs = {{4, 7, 2, 0, {}}, {8, 11, 2, 0, {}}};
        n.list = {Naming::cand(4, 8), Naming::cand(8, 12)};
        if (swapped)
            std::swap(n.list[0], n.list[1]);
        ASSERT_EQ(n.search(0), kOk);
        ASSERT_EQ(n.list.size(), 3u);
        EXPECT_EQ(n.list[2].name, "Main A");
        EXPECT_EQ(n.list[2].kind, 1u);
        EXPECT_EQ(n.list[2].timeS, n.list[0].timeS);
    }
}

TEST(MainNaming, ThreeBarCandidateLoses)
{
    for (uint32_t other : {1u, 2u, 4u}) {
        Naming n;
        n.list = {Naming::cand(4, 7), Naming::cand(8, 8 + other)};
        ASSERT_EQ(n.search(0), kOk);
        EXPECT_EQ(n.list.back().timeS, 8 * kBar) << other;
    }
    // Four bars stand before two, two before one.
    Naming n;
    n.list = {Naming::cand(4, 5), Naming::cand(6, 8), Naming::cand(8, 12)};
    ASSERT_EQ(n.search(0), kOk);
    EXPECT_EQ(n.list.back().timeS, 8 * kBar);
}

TEST(MainNaming, TempoFlagCostsFivePoints)
{
    Naming n;
    (void)n.flags.setTempo(5);
    n.list = {Naming::cand(4, 8), Naming::cand(8, 11)}; // the three bars lose only 3
    ASSERT_EQ(n.search(0), kOk);
    EXPECT_EQ(n.list.back().timeS, 8 * kBar);
}

TEST(MainNaming, MainInTheLowerRhythmGroupIsMainA)
{
    Naming n;
    n.runs = {{0, 5, 5, 0, {}}, {6, 13, 2, 0, {}}};
    n.list = {Naming::cand(0, 4), Naming::cand(4, 5, 20, 10), Naming::cand(8, 12), Naming::cand(12, 13, 20, 10)};
    ASSERT_EQ(n.assign(), kOk);
    const tSecCandi* a = n.named("Main A");
    const tSecCandi* b = n.named("Main B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->timeS, 8 * kBar);
    EXPECT_EQ(b->timeS, 0u);
    // Their fills follow them: the tied fill candidates, rule 38.
    const tSecCandi* fa = n.named("Fill In AA");
    const tSecCandi* fb = n.named("Fill In BB");
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa->timeS, 12 * kBar);
    EXPECT_EQ(fa->rule, 38);
    EXPECT_EQ(fb->timeS, 4 * kBar);
    EXPECT_EQ(fb->kind, 2u);
}

TEST(MainNaming, FillBetweenRunsWinsOverATiedCandidate)
{
    Naming n;
    n.runs = {{0, 3, 2, 0, {}}, {6, 13, 3, 0, {}}};
    n.list = {Naming::cand(8, 12), Naming::cand(12, 13, 20, 10)};
    ASSERT_EQ(n.assign(), kOk);
    const tSecCandi* f = n.named("Fill In AA");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rule, 37);
    EXPECT_EQ(f->timeS, 5 * kBar); // the bar just before the main's run
}

TEST(MainNaming, FillByLabelWhenNothingElseFits)
{
    Naming n;
    for (std::size_t b = 0; b < n.suites.size(); ++b)
        n.suites[b].label = b < 4 ? 1 : 2;
    n.list = {Naming::cand(0, 4)};
    ASSERT_EQ(n.assign(), kOk);
    const tSecCandi* f = n.named("Fill In AA");
    ASSERT_TRUE(f);
    // No fill bar anywhere; the last bar of label 1 not touching the main
    // does not exist, so the main's own last bar is taken.
    EXPECT_EQ(f->rule, 44);
    EXPECT_EQ(f->timeS, 3 * kBar);
}

TEST(MainNaming, ChromaChoiceReplacesMainB)
{
    struct Case {
        std::size_t candidates;
        bool hasMainB;
    };
    for (const Case c : {Case{3, true}, Case{2, false}}) {
        Naming n;
        n.chroma = {{8, 11, 0, 5, {}}};
        for (uint32_t k = 0; k < c.candidates; ++k)
            n.list.push_back(Naming::cand(4 * k, 4 * k + 4));
        ASSERT_EQ(n.assign(), kOk);
        EXPECT_TRUE(n.named("Main A"));
        EXPECT_FALSE(n.named("Main C"));
        EXPECT_FALSE(n.named("Fill In CC"));
        int mainsB = 0;
        for (const tSecCandi& e : n.list)
            mainsB += e.name == "Main B";
        EXPECT_EQ(mainsB, c.hasMainB ? 1 : 0) << c.candidates;
    }
}

TEST(MainNaming, FourMainStyleStopsWhenASearchFindsNothing)
{
    Naming n;
    n.env.VariCount = 1;
    n.list = {Naming::cand(0, 4), Naming::cand(4, 8), Naming::cand(8, 12)};
    ASSERT_EQ(n.assign(), kOk);
    EXPECT_TRUE(n.named("Main A"));
    EXPECT_TRUE(n.named("Main B"));
    EXPECT_TRUE(n.named("Main C"));
    EXPECT_FALSE(n.named("Main D"));
}

} // namespace
} // namespace tess::test
