// Range fitting of section candidates, the added intro and ending sections and
// the "Main A" fallbacks.
#include "SongRecords.h"
#include "engine/OrvathConfig.h"
#include "engine/analysis/analyzeSMF.h"

#include <gtest/gtest.h>

#include <memory>

namespace tess::test {
namespace {

// Exercises the single steps that fit candidate ranges to whole bars, add an intro and an ending,
// and make sure that a "Main A" exists. Ranges owns the song records, configuration and candidate
// list, and stage() hands out an analyzeSMF that works on them through pointers. A test fills the
// list, calls one step or a few, and reads the changed list back. Times are in ticks, written as
// multiples of the bar length kBar; steps that add a section append it and leave the candidate it
// came from in place.
constexpr uint32_t kBar = 1920;

struct Ranges {
    CInfoSmf info;
    CAnadInfo anad;
    OrvathConfig config;
    std::vector<tSecCandi> list;
    tTimeSig sig{0, 4, 4};

    explicit Ranges(uint32_t bars = 20, const std::vector<ComposedNote>& notes = {})
    {
        SongSpec spec;
        spec.barLines = evenBarLines(bars);
        spec.notes = notes;
        // A song without notes of its own gets two in each bar, so that no bar is empty by
        // accident.
        if (spec.notes.empty())
            for (uint32_t b = 0; b < bars; ++b) {
                spec.notes.push_back(stepNote(1, b, 0, 48, 8));
                spec.notes.push_back(stepNote(1, b, 16, 50, 8));
            }
        fillRecords(spec, info);
    }
    std::unique_ptr<analyzeSMF> stage()
    {
        // The stage keeps pointers into this object, so the Ranges must outlive it. In return, a
        // candidate pushed into the list after the stage was made is seen by its next call.
        auto a = std::make_unique<analyzeSMF>(nullptr, &info, &anad, &list, &config, &sig, 60, StyleEnvPrm{0, 0, 1, 1});
        a->setBarTicks(kBar);
        return a;
    }
};

TEST(AddedSections, MakeOneBarWidensAnEmptyRange)
{
    Ranges r;
    r.info.SongLength = 20 * kBar;
    tSecCandi c{4800, 4800, "", 9, 0};
    r.stage()->makeOneBar(c);
    EXPECT_EQ(c.timeS, 4800u);
    // The start stays at 4800, two and a half bars in, and the end is 4800 + 1920. The result is
    // one bar long but not moved onto the bar grid.
    EXPECT_EQ(c.timeE, 6720u);
    // Past the song's end it becomes the last bar.
    r.info.SongLength = 5760;
    // One bar from 4800 would end at 6720, beyond the song's 5760. The range is moved back to 5760
    // - 1920 = 3840 rather than cut short.
    c = {4800, 4800, "", 9, 0};
    r.stage()->makeOneBar(c);
    EXPECT_EQ(c.timeS, 3840u);
    EXPECT_EQ(c.timeE, 5760u);
    // A range that is not empty stays.
    c = {100, 200, "", 9, 0};
    r.stage()->makeOneBar(c);
    EXPECT_EQ(c.timeE, 200u);
}

TEST(AddedSections, LimitFromStartAndFromEnd)
{
    struct Case {
        const char* what;
        bool fromEnd;
        uint8_t maxBars;
        uint32_t s, e, wantS, wantE;
    };
    // Limiting from the start moves the end: bars 1 to 10 with a limit of four give 1 to 5.
    // Limiting from the end moves the start: bars 0 to 16 with a limit of twelve give 4 to 16. A
    // range shorter than a bar still comes out as one full bar.
    const Case cases[] = {
        {"nine bars to four", false, 4, kBar, 10 * kBar, kBar, 5 * kBar},
        {"third of a bar: empty, then one bar", false, 4, kBar, kBar + 640, kBar, 2 * kBar},
        {"two thirds of a bar: one bar", false, 4, kBar, kBar + 1280, kBar, 2 * kBar},
        {"short enough stays", false, 4, 0, 3 * kBar, 0, 3 * kBar},
        {"two-bar fill keeps its end", true, 1, 2 * kBar, 4 * kBar, 3 * kBar, 4 * kBar},
        {"intro of twelve from sixteen", true, 12, 0, 16 * kBar, 4 * kBar, 16 * kBar},
    };
    for (const Case& c : cases) {
        Ranges r;
        tSecCandi cand{c.s, c.e, "", 9, 0};
        if (c.fromEnd)
            r.stage()->limitFromEnd(c.maxBars, cand);
        else
            r.stage()->limitFromStart(c.maxBars, cand);
        EXPECT_EQ(cand.timeS, c.wantS) << c.what;
        EXPECT_EQ(cand.timeE, c.wantE) << c.what;
    }
}

TEST(AddedSections, LimitsStayOnTheBarGridAcrossAMeterChange)
{
    // Four 4/4 bars, one 2/4 bar, then 4/4 again.
    Ranges r;
    // The step from 7680 to 8640 is the 2/4 bar of 960 ticks. Five times 1920 would be 9600, which
    // falls inside the following bar, so the limit has to count bar lines.
    r.info.BarLine = {0, 1920, 3840, 5760, 7680, 8640, 10560, 12480, 14400, 16320};
    r.info.SongLength = 14400;
    tSecCandi c{0, 10560, "", 9, 0};
    r.stage()->limitFromStart(5, c);
    EXPECT_EQ(c.timeE, 8640u); // bar line 5, not 5 x 1920
    c = {0, 10560, "", 9, 0};
    r.stage()->limitFromEnd(2, c);
    EXPECT_EQ(c.timeS, 7680u); // bar line 4
    // Under one meter the bar lines give what the bar length gives.
    Ranges even;
    c = {kBar, 12 * kBar, "", 9, 0};
    even.stage()->limitFromStart(5, c);
    EXPECT_EQ(c.timeE, 6 * kBar);
}

TEST(AddedSections, FitIntroAndEndingRanges)
{
    Ranges r;
    tSecCandi intro{0, 16 * kBar, "Intro B", 0, 0};
    r.stage()->fitIntroRange(12, intro);
    EXPECT_EQ(intro.timeS, 4 * kBar);
    EXPECT_EQ(intro.timeE, 16 * kBar);
    tSecCandi ending{4 * kBar, 12 * kBar, "Ending B", 0, 0};
    // Eight bars are allowed but seven are taken: 12 - 7 = 5. The spare bar leaves room for the
    // start to move back without breaking the limit.
    r.stage()->fitEndingRange(8, ending);
    EXPECT_EQ(ending.timeS, 5 * kBar); // one bar less than the limit
    EXPECT_EQ(ending.timeE, 12 * kBar);
    // A label stretch that begins one bar earlier pulls the start back.
    r.anad.chSuiteList.assign(22, tBarChSuite{1, 0, {}});
    for (int b = 4; b < 22; ++b)
        r.anad.chSuiteList[std::size_t(b)].superLabel = 2;
    ending = {4 * kBar, 12 * kBar, "Ending B", 0, 0};
    r.stage()->fitEndingRange(8, ending);
    EXPECT_EQ(ending.timeS, 4 * kBar);
}

TEST(AddedSections, IntroBMayStartAtZeroEndingBNever)
{
    Ranges r;
    r.list.push_back({0, 2 * kBar, "", 3, 0});
    auto s = r.stage();
    s->addIntroB();
    s->addEndingB();
    // One entry was added, not two: the single passage starts at tick 0, which addIntroB accepts
    // and addEndingB turns down.
    ASSERT_EQ(r.list.size(), 2u);
    EXPECT_EQ(r.list[1].name, "Intro B");
    EXPECT_EQ(r.list[1].kind, 0u);
    EXPECT_EQ(r.list[1].timeS, 0u);
    // A later instrumental passage becomes the ending.
    r.list.push_back({16 * kBar, 18 * kBar, "", 3, 0});
    s->addEndingB();
    ASSERT_EQ(r.list.size(), 4u);
    EXPECT_EQ(r.list[3].name, "Ending B");
    EXPECT_EQ(r.list[3].timeS, 16 * kBar);
}

TEST(AddedSections, RenameToMainASwapsTheFills)
{
    struct Case {
        std::vector<tSecCandi> list;
        bool renamed;
        std::vector<std::string> names;
    };
    // Without a Main A the first main in the list takes the name. When that was Main B, the fills
    // AA and BB trade names in the same step, so neither name ends up twice. Further mains keep
    // theirs, as Main D does, and a list with no main reports false.
    const Case cases[] = {
        {{{0, kBar, "Main B", 1, 0}, {kBar, 2 * kBar, "Fill In BB", 2, 0}}, true, {"Main A", "Fill In AA"}},
        {{{0, kBar, "Fill In AA", 2, 0}, {kBar, 2 * kBar, "Main B", 1, 0}, {2 * kBar, 3 * kBar, "Fill In BB", 2, 0}},
         true,
         {"Fill In BB", "Main A", "Fill In AA"}},
        {{{0, kBar, "Main C", 1, 0}, {kBar, 2 * kBar, "Main D", 1, 0}}, true, {"Main A", "Main D"}},
        {{{0, kBar, "Main A", 1, 0}, {kBar, 2 * kBar, "Main B", 1, 0}}, false, {"Main A", "Main B"}},
        {{{0, kBar, "Intro B", 0, 0}}, false, {"Intro B"}},
    };
    for (const Case& c : cases) {
        Ranges r;
        r.list = c.list;
        EXPECT_EQ(r.stage()->renameToMainA(), c.renamed);
        for (std::size_t k = 0; k < c.names.size(); ++k)
            EXPECT_EQ(r.list[k].name, c.names[k]);
    }
}

TEST(AddedSections, MainAFromTheLongestFreeCandidate)
{
    Ranges r;
    r.list = {{0, 8 * kBar, "Intro B", 0, 0},
              {2 * kBar, 12 * kBar, "", 9, 20}, // starts inside the intro
              {8 * kBar, 11 * kBar, "", 9, 21},
              {12 * kBar, 14 * kBar, "", 9, 22}};
    r.config.maxLenMain = 0; // taken as one bar
    // The ten-bar candidate is the longest but starts at bar 2, inside the intro that runs to bar
    // 8. Of the free ones, three bars beat two, and rule 21 in the result shows which was taken.
    ASSERT_TRUE(r.stage()->addMainAFromCandidate());
    const tSecCandi& m = r.list.back();
    EXPECT_EQ(m.name, "Main A");
    EXPECT_EQ(m.kind, 4u);
    EXPECT_EQ(m.rule, 21);
    EXPECT_EQ(m.timeS, 8 * kBar);
    EXPECT_EQ(m.timeE, 9 * kBar);
}

TEST(AddedSections, BusiestBarFallbackSkipsFills)
{
    std::vector<ComposedNote> notes;
    // Bar 5 has six notes, bar 2 has four and the others one. The fill covers bar 5, so the second
    // busiest bar must win.
    for (uint32_t b = 0; b < 8; ++b)
        for (uint32_t k = 0; k < (b == 5 ? 6u : b == 2 ? 4u : 1u); ++k)
            notes.push_back(stepNote(1, b, k * 4, uint8_t(48 + k)));
    Ranges r(8, notes);
    r.list = {{5 * kBar, 6 * kBar, "Fill In AA", 2, 0}};
    ASSERT_TRUE(r.stage()->addMainAFromBusiestBar());
    EXPECT_EQ(r.list.back().name, "Main A");
    EXPECT_EQ(r.list.back().kind, 4u);
    EXPECT_EQ(r.list.back().timeS, 2 * kBar);
    EXPECT_EQ(r.list.back().timeE, 3 * kBar);
}

TEST(AddedSections, LengthsByNameAndKind)
{
    Ranges r;
    r.list = {{0, 16 * kBar, "Intro B", 0, 0},    {0, 9 * kBar, "Ending B", 0, 0},
              {0, 9 * kBar, "Main A", 1, 0},      {0, 3 * kBar, "Fill In AA", 2, 0},
              {0, 9 * kBar, "Main B", 4, 0},      {0, 9 * kBar, "", 9, 0}};
    // Intros and fills keep their end, mains and endings their start. With the default
    // configuration the sixteen-bar intro becomes bars 4 to 16, and the three-bar fill keeps its
    // last bar.
    r.stage()->limitLengthsByName();
    EXPECT_EQ(r.list[0].timeS, 4 * kBar);
    EXPECT_EQ(r.list[1].timeE, 8 * kBar);
    EXPECT_EQ(r.list[2].timeE, 4 * kBar);
    EXPECT_EQ(r.list[3].timeS, 2 * kBar);
    EXPECT_EQ(r.list[4].timeE, 9 * kBar); // kind 4 is not limited
    EXPECT_EQ(r.list[5].timeE, 9 * kBar);
}

TEST(AddedSections, MainAFallbacksRunInTurnUntilOneActs)
{
    // Bar 2 is the busiest; a free candidate lies at bars 10-12.
    std::vector<ComposedNote> notes;
    for (uint32_t b = 0; b < 16; ++b)
        for (uint32_t k = 0; k < (b == 2 ? 4u : 1u); ++k)
            notes.push_back(stepNote(1, b, k * 4, uint8_t(48 + k)));
    const tSecCandi candidate{10 * kBar, 12 * kBar, "", 9, 21};
    struct Case {
        const char* what;
        std::vector<tSecCandi> list;
        std::vector<std::string> names;
        uint32_t mainAt;
    };
    // Each case takes away what the one before it relied on, which fixes the order of the
    // fallbacks. A renamed main leaves the free candidate nameless; a Main A made from the
    // candidate is a new entry at the end, starting at bar 10.
    const Case cases[] = {
        {"a Main A stays as it is", {{0, kBar, "Main A", 1, 0}, {4 * kBar, 5 * kBar, "Main B", 1, 0}, candidate},
         {"Main A", "Main B", ""}, 0},
        {"another main is renamed first", {{4 * kBar, 5 * kBar, "Main B", 1, 0}, candidate}, {"Main A", ""}, 4},
        {"then a free candidate", {{0, kBar, "Intro B", 0, 0}, candidate}, {"Intro B", "", "Main A"}, 10},
        {"then the busiest bar", {{0, kBar, "Intro B", 0, 0}}, {"Intro B", "Main A"}, 2},
    };
    for (const Case& c : cases) {
        Ranges r(16, notes);
        r.list = c.list;
        r.stage()->guaranteeMainA();
        std::vector<std::string> names;
        // 999 lies outside the sixteen bars, so a list without a Main A cannot match an expected
        // position.
        uint32_t mainAt = 999;
        for (const tSecCandi& e : r.list) {
            names.push_back(e.name);
            if (e.name == "Main A")
                mainAt = e.timeS / kBar;
        }
        EXPECT_EQ(names, c.names) << c.what;
        EXPECT_EQ(mainAt, c.mainAt) << c.what;
    }
}

} // namespace
} // namespace tess::test
