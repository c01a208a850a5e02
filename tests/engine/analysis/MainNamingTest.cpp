// The search for main sections and the naming of mains and fills.
#include "SongRecords.h"
#include "engine/OrvathConfig.h"
#include "engine/analysis/estimateSectionCandidate.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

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

// One row per ranking rule: two (or three) candidates that differ in that
// rule alone, listed so that the list order would pick the wrong one.
struct SearchCase {
    const char* what;
    void (*setup)(Naming&);
    uint32_t winnerBar;
    int32_t nameIndex = 0;
};

// Bass, pad, a second pad and drums, each bar's notes either all in the bar's
// first half or all in its second; `late` says which channel plays late in
// which bar. Equal counts of both make every early channel-bar score 60 and
// every late one 40 exactly.
void frontHalfSong(Naming& n, bool (*late)(uint8_t ch, uint32_t bar), bool earlyMelody = false)
{
    SongSpec spec;
    spec.barLines = evenBarLines(16);
    for (uint32_t b = 0; b < 16; ++b) {
        for (uint8_t ch : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(9)})
            spec.notes.push_back(stepNote(ch, b, late(ch, b) ? 20 : 0, ch == 9 ? 36 : 60, 4));
        if (earlyMelody)
            spec.notes.push_back(stepNote(0, b, 0, 72, 4));
    }
    fillRecords(spec, n.info);
    n.info.setTrkAtri(1, 6);
}

void crossingCostsAPoint(Naming& n)
{
    // Both candidates lie in rare groups only (scores below 45), so the pass
    // does not sort; the crossing one pays its point.
    n.runs = {{0, 1, 2, 0, {}}, {2, 3, 3, 0, {}}, {8, 15, 4, 0, {}}};
    n.list = {Naming::cand(1, 3), Naming::cand(4, 6)};
}

// Runs with gaps at bars 3-4 and 8: totals 7, 3, 3, so groups 2 and 3 are
// rare (42.9) and group 4 common (64.1).
void runsWithGaps(Naming& n) { n.runs = {{0, 2, 2, 0, {}}, {5, 7, 3, 0, {}}, {9, 15, 4, 0, {}}}; }

void outsideEveryRunBeforeOnePartlyIn(Naming& n)
{
    // Both two-bar candidates pay the rare-rhythm point; the three bars in
    // the common group make the pass sort and lose on their length.
    runsWithGaps(n);
    n.list = {Naming::cand(2, 4), Naming::cand(3, 5), Naming::cand(10, 13)};
}

void partlyInOneRunIsNoCrossing(Naming& n)
{
    runsWithGaps(n);
    n.list = {Naming::cand(0, 2), Naming::cand(8, 10)};
}

void crossingCostsOnePointOnly(Naming& n)
{
    // The crossing pays 1, as much as the single bar; then its length wins.
    n.runs = {{0, 1, 2, 0, {}}, {2, 3, 3, 0, {}}, {8, 15, 4, 0, {}}};
    n.list = {Naming::cand(4, 5), Naming::cand(1, 3)};
}

void rareGroupsOnlyKeepTheListOrder(Naming& n)
{
    // Totals 3, 3, 10: the two small groups score 42.9; no sort, no point.
    n.runs = {{0, 2, 2, 0, {}}, {3, 5, 3, 0, {}}, {6, 15, 4, 0, {}}};
    n.list = {Naming::cand(1, 3), Naming::cand(3, 5)};
}

// Four groups of 2 bars and one of 12: mean 4, deviation 4, so the small
// groups score exactly 45 and the big one 70.
void groupsScoring45And70(Naming& n)
{
    n.runs = {{0, 1, 2, 0, {}}, {2, 3, 3, 0, {}}, {4, 5, 4, 0, {}}, {6, 7, 5, 0, {}}, {8, 19, 6, 0, {}}};
}

void higherGroupScoreFirst(Naming& n)
{
    groupsScoring45And70(n);
    n.list = {Naming::cand(6, 8), Naming::cand(8, 10)};
}

void groupsScoring45StillSort(Naming& n)
{
    groupsScoring45And70(n);
    n.list = {Naming::cand(7, 8), Naming::cand(4, 5)};
}

void scoreOf45IsNotRare(Naming& n)
{
    groupsScoring45And70(n);
    // The 45 one starts its run (R 0); the 70 one does not (R 1).
    n.list = {Naming::cand(9, 11), Naming::cand(6, 8)};
}

// Equal totals in both runs; the first run's group stands first in the
// totals, so only R can put the second run's candidate first.
void runStartBeforeLaterInRun(Naming& n)
{
    n.runs = {{0, 7, 3, 0, {}}, {8, 15, 2, 0, {}}};
    n.list = {Naming::cand(2, 6), Naming::cand(8, 12)};
}

void endingOnTheRunEndRanksAfterInside(Naming& n)
{
    // (3, 7) ends where the run's last bar number says: R 2; (9, 13) R 1.
    n.runs = {{0, 7, 3, 0, {}}, {8, 15, 2, 0, {}}};
    n.list = {Naming::cand(3, 7), Naming::cand(9, 13)};
}

void lowerGroupPositionFirst(Naming& n)
{
    // Equal totals; the higher group number stands first in the totals.
    n.runs = {{0, 7, 2, 0, {}}, {8, 15, 3, 0, {}}};
    n.list = {Naming::cand(0, 4), Naming::cand(8, 12)};
}

void groupTotalsAddUpTheirRuns(Naming& n)
{
    // Group 2 has three runs of 2 bars (6), group 3 one of 5: group 2 is
    // the common one.
    n.runs = {{0, 1, 2, 0, {}}, {2, 3, 2, 0, {}}, {4, 5, 2, 0, {}}, {10, 14, 3, 0, {}}};
    n.list = {Naming::cand(10, 12), Naming::cand(0, 2)};
}

void runOfANamedMainRanksLast(Naming& n)
{
    // Chroma variant: passes 4 and 7 are skipped, so pass 1 decides.
    // The main ends on its run's last bar; the candidate starting the run
    // (R 0) still ranks after one later in the other run (R 1).
    n.runs = {{0, 7, 3, 0, {}}, {8, 15, 2, 0, {}}};
    n.list = {Naming::cand(4, 8, 20, kCandiMain), Naming::cand(0, 4), Naming::cand(9, 13)};
}

void insideAnInstrumentalRange(Naming& n)
{
    n.runs = {{0, 7, 3, 0, {}}, {8, 15, 2, 0, {}}};
    n.list = {Naming::cand(4, 8, 20, kCandiInstRange), Naming::cand(4, 8), Naming::cand(9, 13)};
}

void lowerRuleFirst(Naming& n)
{
    n.list = {Naming::cand(0, 4, 30), Naming::cand(8, 12, 20)};
}

void frontHeavyPartsCost(Naming& n, uint32_t firstBar)
{
    // Bars 8-11: the second pad plays early too (mean 55); bars 12-15: the
    // bass plays late (mean 45). Pool: 32 early, 32 late.
    frontHalfSong(n, [](uint8_t ch, uint32_t b) {
        if (ch == 2)
            return true;
        if (ch == 3)
            return b < 8 || b > 11;
        return ch == 1 && b > 11;
    });
    n.list = {Naming::cand(firstBar, firstBar + 4), Naming::cand(4, 8)};
}

// Three of the four parts play early in bars 0-3, two in bars 4-13, none in
// bars 14-15: 32 early channel-bars of 64, so bars 0-3 alone mean exactly
// 55. A melody playing early everywhere makes it 48 of 80 when it joins the
// pool: the early scores drop to 58.2 and the late to 37.8, and bars 0-3 mean
// 53.1. Where the melody lies decides whether it joins.
void melodyInThePool(Naming& n, bool seventeenthRecord)
{
    frontHalfSong(n, [](uint8_t ch, uint32_t b) { return b >= 14 || ch == 3 || (ch == 2 && b >= 4); }, true);
    if (seventeenthRecord) {
        n.info.trkInfo.resize(16);
        n.info.trkInfo.push_back(n.info.trkInfo[0]);
        n.info.trkInfo[0] = CTrkInfo{};
    }
    n.list = {Naming::cand(0, 4), Naming::cand(4, 8)};
}

// Every part plays steps 10-13 of every bar. The first bar counts as 960
// ticks, so there the notes lie in its second half; in every later bar they
// lie in the first. Pool: 60 early, 4 late (scores 52.6 and 11.3).
void middleOfEveryBar(Naming& n, uint32_t firstBar)
{
    SongSpec spec;
    spec.barLines = evenBarLines(16);
    for (uint32_t b = 0; b < 16; ++b)
        for (uint8_t ch : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(9)})
            spec.notes.push_back(stepNote(ch, b, 10, ch == 9 ? 36 : 60, 4));
    fillRecords(spec, n.info);
    n.info.setTrkAtri(1, 6);
    n.list = {Naming::cand(firstBar, firstBar + 1), Naming::cand(5, 6)};
}

// Bass, two pads and drums. In bars 4-7 every part plays once in each half
// of the bar; elsewhere each plays in one half: bars 0-3 and 8-11 all but
// the drums early, bars 12-15 all late. Half-and-half bars in the pool keep
// its mean at the middle, where bars 8-11 score 55.8.
void bothHalvesInOneBar(Naming& n)
{
    SongSpec spec;
    spec.barLines = evenBarLines(16);
    for (uint32_t b = 0; b < 16; ++b)
        for (uint8_t ch : {uint8_t(1), uint8_t(2), uint8_t(3), uint8_t(9)}) {
            const uint8_t note = ch == 9 ? 36 : 60;
            const bool both = b >= 4 && b < 8;
            if (both || !(ch == 9 || b >= 12))
                spec.notes.push_back(stepNote(ch, b, 0, note, 4));
            if (both || ch == 9 || b >= 12)
                spec.notes.push_back(stepNote(ch, b, 20, note, 4));
        }
    fillRecords(spec, n.info);
    n.info.setTrkAtri(1, 6);
    n.list = {Naming::cand(8, 12), Naming::cand(4, 8)};
}

// The band of the fixture with channel `silent` resting in bars 4-7.
void missingPartRanksAfter(Naming& n, uint8_t silent)
{
    SongSpec spec;
    spec.barLines = evenBarLines(16);
    for (uint32_t b = 0; b < 16; ++b) {
        const bool rest = b >= 4 && b <= 7;
        if (!rest || silent != 1)
            spec.notes.push_back(stepNote(1, b, 0, 48, 8));
        spec.notes.push_back(stepNote(2, b, 0, 60, 16));
        if (!rest || silent != 9) {
            spec.notes.push_back(stepNote(9, b, 0, 36));
            spec.notes.push_back(stepNote(9, b, 16, 38));
        }
    }
    fillRecords(spec, n.info);
    n.info.setTrkAtri(1, 6);
    n.list = {Naming::cand(4, 8), Naming::cand(8, 12)};
}

void missingBassRanksAfter(Naming& n)
{
    missingPartRanksAfter(n, 1);
    // A seventeenth record playing bass everywhere is not classified.
    n.info.trkInfo.resize(16);
    n.info.trkInfo.push_back(n.info.trkInfo[2]);
    n.info.trkInfo.back().asgn.atri = 6;
}

void missingDrumsRanksAfter(Naming& n) { missingPartRanksAfter(n, 9); }

// The fixture without drums in bars 4-7 and an SFX part playing everywhere.
void sfxPartThroughout(Naming& n, std::array<uint8_t, 3> voice)
{
    missingPartRanksAfter(n, 9);
    n.info.trkInfo.push_back(n.info.trkInfo[2]);
    n.info.trkInfo.back().asgn.atri = 2;
    n.info.trkInfo.back().asgn.pro = voice;
}

void commonGroupAloneStillSorts(Naming& n)
{
    groupsScoring45And70(n);
    n.list = {Naming::cand(9, 11), Naming::cand(8, 10)};
}

void touchingAnIntro(Naming& n)
{
    n.list = {Naming::cand(0, 5, 20, kCandiInst), Naming::cand(4, 8), Naming::cand(8, 12)};
}

void crashAfterTheFirstBar(Naming& n)
{
    (void)n.flags.setDbc(1);
    n.list = {Naming::cand(0, 4), Naming::cand(8, 12)};
}

void crashOnTheFirstBarIsFree(Naming& n)
{
    (void)n.flags.setDbc(0);
    n.list = {Naming::cand(0, 4), Naming::cand(8, 12)};
}

void crashBeforeOddMeter(Naming& n)
{
    (void)n.flags.setIrrMeter(2);
    (void)n.flags.setDbc(9);
    n.list = {Naming::cand(0, 4), Naming::cand(8, 12)};
}

void oddMeterBeforeFillMark(Naming& n)
{
    n.marks[9] = 4;
    (void)n.flags.setIrrMeter(2);
    n.list = {Naming::cand(8, 12), Naming::cand(0, 4)};
}

void oneBarBeforeTwo(Naming& n) { n.list = {Naming::cand(0, 1), Naming::cand(4, 6)}; }
void fourBarsBeforeTwo(Naming& n) { n.list = {Naming::cand(0, 2), Naming::cand(4, 8)}; }
void eightBarsBeforeFour(Naming& n) { n.list = {Naming::cand(8, 12), Naming::cand(0, 8)}; }

// The source of the named main (index 0) and candidate 1 are similar.
void similarToNamedMain(Naming& n, tSecPairEval pair)
{
    n.list = {Naming::cand(0, 4), Naming::cand(4, 8), Naming::cand(8, 12), Naming::cand(0, 4, 20, kCandiMain)};
    n.pairs = {pair};
}

void startInTheRunOfANamedMain(Naming& n)
{
    // Rare groups only, so the run pass keeps the list order; the named
    // main's run has group 2. Both candidates are one bar long and share the
    // main's patterns.
    n.runs = {{0, 2, 2, 0, {}}, {3, 5, 3, 0, {}}, {6, 15, 4, 0, {}}};
    n.list = {Naming::cand(0, 1, 20, kCandiMain), Naming::cand(2, 3), Naming::cand(4, 5)};
}

void similarityCostsOnePointOnly(Naming& n)
{
    // The other pays 2: a crash after its first bar and an intro over its end.
    similarToNamedMain(n, {0, 1, 0, 1, 0.0, 0.5, 0, {}});
    (void)n.flags.setDbc(9);
    n.list.push_back(Naming::cand(11, 13, 20, kCandiInst));
}

void tempoAgainstFivePoints(Naming& n)
{
    // Three bars (+3), a crash after their first bar (+1) and an intro over
    // their end (+1) make 5, as much as the other's tempo change.
    (void)n.flags.setTempo(5);
    (void)n.flags.setDbc(9);
    n.list = {Naming::cand(10, 12, 20, kCandiInst), Naming::cand(4, 8), Naming::cand(8, 11)};
}

void rule34LooksAtTheBarBefore(Naming& n)
{
    (void)n.flags.setTempo(3);
    // The other's higher rule ranks it after until the tempo points count.
    n.list = {Naming::cand(4, 8, 34), Naming::cand(8, 12, 36)};
}

void rule35LooksOneBarPastTheEnd(Naming& n)
{
    (void)n.flags.setTempo(9);
    n.list = {Naming::cand(4, 8, 35), Naming::cand(12, 16, 36)};
}

void rule35IgnoresItsEndBar(Naming& n)
{
    (void)n.flags.setTempo(8);
    n.list = {Naming::cand(4, 8, 35), Naming::cand(12, 16, 36)};
}

void otherRulesIgnoreTheBarBefore(Naming& n)
{
    (void)n.flags.setTempo(3);
    n.list = {Naming::cand(4, 8), Naming::cand(8, 12)};
}

void chromaRegions(Naming& n, std::vector<tRhythmRun> regions, std::vector<tSecCandi> list)
{
    n.chroma = std::move(regions);
    n.list = std::move(list);
}

TEST(MainSearch, EachRankingRuleDecidesBetweenCandidates)
{
    const SearchCase cases[] = {
        {"a candidate across run borders pays a point", crossingCostsAPoint, 4},
        {"runs of rare groups only: no sort", rareGroupsOnlyKeepTheListOrder, 1},
        {"outside every run ranks before partly in one", outsideEveryRunBeforeOnePartlyIn, 3},
        {"partly in one run only is no crossing", partlyInOneRunIsNoCrossing, 8},
        {"a crossing costs one point, not more", crossingCostsOnePointOnly, 1},
        {"the more common rhythm group first", higherGroupScoreFirst, 8},
        {"a group score of exactly 45 is not rare", scoreOf45IsNotRare, 6},
        {"candidates in groups scoring 45 are sorted", groupsScoring45StillSort, 4},
        {"starting on the run's first bar ranks first", runStartBeforeLaterInRun, 8},
        {"ending on the run's end number ranks after", endingOnTheRunEndRanksAfterInside, 9},
        {"equal scores: the group listed first", lowerGroupPositionFirst, 8},
        {"a group's total adds all its runs", groupTotalsAddUpTheirRuns, 0},
        {"the run of a named main ranks last", runOfANamedMainRanksLast, 9, 2},
        {"inside an instrumental range ranks after", insideAnInstrumentalRange, 9},
        {"the lower labelling rule first", lowerRuleFirst, 8},
        {"parts playing early with a mean of 55 cost a point", [](Naming& n) { frontHeavyPartsCost(n, 8); }, 4},
        {"parts playing late with a mean of 45 cost a point", [](Naming& n) { frontHeavyPartsCost(n, 12); }, 4},
        {"a melody channel's bars join the pool of front ratios", [](Naming& n) { melodyInThePool(n, false); }, 0},
        {"a seventeenth record stays out of the pool", [](Naming& n) { melodyInThePool(n, true); }, 4},
        {"notes in the middle of the first bar play late", [](Naming& n) { middleOfEveryBar(n, 0); }, 5},
        {"notes in the middle of a later bar play early", [](Naming& n) { middleOfEveryBar(n, 1); }, 1},
        {"notes in both halves of a bar play neither early nor late", bothHalvesInOneBar, 4},
        {"all three big parts first: no bass", missingBassRanksAfter, 8},
        {"all three big parts first: no drums", missingDrumsRanksAfter, 8},
        {"an SFX part with a drum kit counts as drums",
         [](Naming& n) { sfxPartThroughout(n, {127, 0, 0}); }, 4},
        {"an SFX part with another voice does not",
         [](Naming& n) { sfxPartThroughout(n, {0, 0, 48}); }, 8},
        {"candidates in a common group alone are sorted", commonGroupAloneStillSorts, 8},
        {"touching a named intro costs a point", touchingAnIntro, 8},
        {"a crash after the first bar costs a point", crashAfterTheFirstBar, 8},
        {"a crash on the first bar is free", crashOnTheFirstBarIsFree, 0},
        {"a crash ranks before an odd meter", crashBeforeOddMeter, 8},
        {"an odd meter ranks before a fill bar", oddMeterBeforeFillMark, 0},
        {"one bar loses to two", oneBarBeforeTwo, 4},
        {"four bars rank before two", fourBarsBeforeTwo, 4},
        {"eight bars rank before four", eightBarsBeforeFour, 0},
        {"similar to a named main: all similar",
         [](Naming& n) { similarToNamedMain(n, {0, 1, 0, 1, 0.0, 0.5, 0, {}}); }, 8},
        {"similar to a named main: same range",
         [](Naming& n) { similarToNamedMain(n, {1, 0, 1, 0, 0.0, 0.5, 0, {}}); }, 8},
        {"similar to a named main: score above 55",
         [](Naming& n) { similarToNamedMain(n, {0, 1, 0, 0, 0.0, 55.5, 0, {}}); }, 8},
        {"a score of 55 is not similar",
         [](Naming& n) { similarToNamedMain(n, {0, 1, 0, 0, 0.0, 55.0, 0, {}}); }, 4},
        {"the main's source need not be the first entry",
         [](Naming& n) {
             n.list = {Naming::cand(12, 13, 20, 8), Naming::cand(0, 4), Naming::cand(4, 8), Naming::cand(8, 12),
                       Naming::cand(0, 4, 20, kCandiMain)};
             n.pairs = {{1, 2, 0, 1, 0.0, 0.5, 0, {}}};
         },
         8},
        {"similarity costs one point, not more", similarityCostsOnePointOnly, 4},
        {"the pair is looked up with the main's source, not the main",
         [](Naming& n) { similarToNamedMain(n, {3, 1, 0, 1, 0.0, 0.5, 0, {}}); }, 4},
        {"starting in a run of a named main's group ranks after", startInTheRunOfANamedMain, 4, 1},
        {"a tempo change against five points from other passes loses", tempoAgainstFivePoints, 8},
        {"rule 34 with a tempo change in the bar before", rule34LooksAtTheBarBefore, 8},
        {"rule 35 with a tempo change one bar past its end", rule35LooksOneBarPastTheEnd, 12},
        {"rule 35 does not look at its end bar", rule35IgnoresItsEndBar, 4},
        {"other rules do not look at the bar before", otherRulesIgnoreTheBarBefore, 4},
        {"chroma: the region of the highest weight wins",
         [](Naming& n) {
             chromaRegions(n, {{0, 3, 0, 2, {}}, {8, 11, 0, 6, {}}}, {Naming::cand(0, 4), Naming::cand(8, 12)});
         },
         8, 2},
        {"chroma: outside every region ranks after the lowest weight",
         [](Naming& n) {
             chromaRegions(n, {{0, 3, 0, 2, {}}, {8, 11, 0, 6, {}}}, {Naming::cand(4, 8), Naming::cand(0, 4)});
         },
         0, 2},
        {"chroma: points grow with the distance from the highest weight",
         [](Naming& n) {
             // Weight 4 of 2..6 costs 5 points; weight 6 costs none, so its
             // three bars (+3) still win.
             chromaRegions(n, {{0, 2, 0, 6, {}}, {4, 7, 0, 2, {}}, {8, 11, 0, 4, {}}},
                           {Naming::cand(8, 12), Naming::cand(0, 3)});
         },
         0, 2},
        {"chroma: a tempo change costs five points, not more",
         [](Naming& n) {
             // Weights 0..10: weight 4 pays 6; the highest weight pays only
             // its tempo change.
             (void)n.flags.setTempo(1);
             chromaRegions(n, {{0, 3, 0, 10, {}}, {4, 7, 0, 4, {}}, {8, 11, 0, 0, {}}},
                           {Naming::cand(4, 8), Naming::cand(0, 4)});
         },
         0, 2},
        {"chroma: a region's last bar lies in the region",
         [](Naming& n) {
             chromaRegions(n, {{0, 3, 0, 6, {}}, {4, 7, 0, 4, {}}, {8, 11, 0, 2, {}}},
                           {Naming::cand(4, 8), Naming::cand(3, 7)});
         },
         3, 2},
        {"chroma: the lowest weight counts as 10 at most",
         [](Naming& n) {
             // Weights 11 and 12 over a floor of 10: weight 11 pays 5, less
             // than one bar (+1) with a tempo change (+5) at weight 12.
             (void)n.flags.setTempo(0);
             chromaRegions(n, {{0, 3, 0, 12, {}}, {4, 7, 0, 11, {}}}, {Naming::cand(0, 1), Naming::cand(4, 8)});
         },
         4, 2},
    };
    for (const SearchCase& c : cases) {
        Naming n;
        c.setup(n);
        const std::size_t before = n.list.size();
        ASSERT_EQ(n.search(c.nameIndex), kOk) << c.what;
        ASSERT_EQ(n.list.size(), before + 1) << c.what;
        EXPECT_EQ(n.list.back().timeS, c.winnerBar * kBar) << c.what;
        EXPECT_EQ(n.list.back().name, std::string(estimateSectionCandidate::kMainNames[c.nameIndex])) << c.what;
    }
}

TEST(MainSearch, SharedPatternsWithNamedSectionsRankAfter)
{
    // The named main lies at bars 12-15 (suite 1); bars 8-11 share it through
    // their super label, bars 4-7 do not.
    Naming n;
    for (std::size_t b = 0; b < n.suites.size(); ++b)
        n.suites[b] = b < 4 ? tBarChSuite{3, 0, {}} : b < 8 ? tBarChSuite{2, 0, {}}
                    : b < 12 ? tBarChSuite{7, 1, {}} : tBarChSuite{1, 0, {}};
    n.list = {Naming::cand(8, 12), Naming::cand(4, 8), Naming::cand(12, 16, 20, kCandiMain)};
    ASSERT_EQ(n.search(1), kOk);
    EXPECT_EQ(n.list.back().timeS, 4 * kBar);

    // A named main of one bar: its bar starts where it does.
    Naming one;
    for (std::size_t b = 0; b < one.suites.size(); ++b)
        one.suites[b] = b < 4 ? tBarChSuite{3, 0, {}} : b < 8 ? tBarChSuite{2, 0, {}}
                      : b < 12 ? tBarChSuite{7, 1, {}} : b == 12 ? tBarChSuite{1, 0, {}} : tBarChSuite{5, 0, {}};
    one.list = {Naming::cand(8, 12), Naming::cand(4, 8), Naming::cand(12, 13, 20, kCandiMain)};
    ASSERT_EQ(one.search(1), kOk);
    EXPECT_EQ(one.list.back().timeS, 4 * kBar);

    // The same for the drums of any named section: bars 8-11 share the
    // intro's drum pattern through their sub label.
    Naming d;
    for (std::size_t b = 0; b < d.drums.size(); ++b) {
        d.drums[b].label = b < 2 ? 4 : b >= 8 && b < 12 ? 9 : 6;
        d.drums[b].subLabel = b >= 8 && b < 12 ? 4 : 0;
    }
    d.list = {Naming::cand(0, 2, 20, kCandiInst), Naming::cand(8, 12), Naming::cand(4, 8)};
    ASSERT_EQ(d.search(0), kOk);
    EXPECT_EQ(d.list.back().timeS, 4 * kBar);
}

TEST(MainNaming, MainsOfOneGroupGoByStartAndWithoutRunsByTheList)
{
    // Two mains already named; "Main A" goes to the one in the lower group,
    // in one group to the one that starts first, and without runs (and
    // no density to compare) to the one listed last.
    struct Case {
        const char* what;
        std::vector<tRhythmRun> runs;
        uint32_t firstListed, secondListed, mainA;
    };
    const Case cases[] = {
        {"one group, the later main listed first", {{0, 15, 2, 0, {}}}, 8, 0, 0},
        {"one group, the earlier main listed first", {{0, 15, 2, 0, {}}}, 0, 8, 0},
        {"the lower group wins over the earlier start", {{0, 7, 3, 0, {}}, {8, 15, 2, 0, {}}}, 0, 8, 8},
        {"no runs: the one listed last", {}, 8, 0, 0},
        {"no runs, the other way round", {}, 0, 8, 8},
    };
    for (const Case& c : cases) {
        Naming n;
        n.runs = c.runs;
        n.list = {{c.firstListed * kBar, (c.firstListed + 4) * kBar, "Main A", kCandiMain, 20},
                  {c.secondListed * kBar, (c.secondListed + 4) * kBar, "Main B", kCandiMain, 20}};
        ASSERT_EQ(n.assign(), kOk) << c.what;
        const tSecCandi* a = n.named("Main A");
        const tSecCandi* b = n.named("Main B");
        ASSERT_TRUE(a && b) << c.what;
        EXPECT_EQ(a->timeS, c.mainA * kBar) << c.what;
        EXPECT_NE(b->timeS, c.mainA * kBar) << c.what;
    }
}

} // namespace
} // namespace tess::test
