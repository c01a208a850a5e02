#include "SongRecords.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"

#include <gtest/gtest.h>

#include <functional>

namespace tess::test {
namespace {

constexpr uint8_t kKick = 36, kSnare = 38, kHat = 42, kTom = 45;

// Kick on 0 and 16, snare on 8 and 24, hi-hat on every fourth step.
void groove(std::vector<ComposedNote>& notes, uint32_t bar)
{
    for (uint32_t s : {0u, 16u})
        notes.push_back(stepNote(9, bar, s, kKick));
    for (uint32_t s : {8u, 24u})
        notes.push_back(stepNote(9, bar, s, kSnare));
    for (uint32_t s = 0; s < 32; s += 4)
        notes.push_back(stepNote(9, bar, s, kHat));
}

// A busier groove on the ride, far from the first one.
void chorus(std::vector<ComposedNote>& n, uint32_t b)
{
    for (uint32_t s : {0u, 12u, 16u, 28u})
        n.push_back(stepNote(9, b, s, kKick));
    for (uint32_t s : {8u, 24u})
        n.push_back(stepNote(9, b, s, kSnare));
    for (uint32_t s = 0; s < 32; s += 2)
        n.push_back(stepNote(9, b, s, 51));
}

// Toms in sixteenths: far from the groove and denser.
void tomFill(std::vector<ComposedNote>& notes, uint32_t bar)
{
    for (uint32_t s = 0; s < 32; s += 2)
        notes.push_back(stepNote(9, bar, s, kTom));
}

struct Result3 {
    std::vector<uint8_t> marks;
    std::vector<tRhythmRun> runs;
    uint8_t markAt(std::size_t b) const { return b < marks.size() ? marks[b] : 0; }
};

Result3 analyse(uint32_t bars, const std::function<void(std::vector<ComposedNote>&, uint32_t)>& drumBar,
                bool band = true)
{
    SongSpec spec;
    spec.barLines = evenBarLines(bars);
    for (uint32_t b = 0; b < bars; ++b) {
        drumBar(spec.notes, b);
        if (band)
            spec.notes.push_back(stepNote(1, b, 0, 40, 30));
    }
    CInfoSmf info;
    fillRecords(spec, info);
    Result3 r;
    r.marks = {9, 9};
    r.runs = {tRhythmRun{}};
    analyzeRhythmAlliance3 run(&info, 60, &r.marks, &r.runs);
    return r;
}

TEST(RhythmAlliance, NoDrumsNoOutput)
{
    const auto r = analyse(8, [](std::vector<ComposedNote>&, uint32_t) {});
    EXPECT_TRUE(r.marks.empty());
    EXPECT_TRUE(r.runs.empty());
}

TEST(RhythmAlliance, IsolatedDenseBarIsAFill)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> fillBars;
        std::vector<uint8_t> want; // marks of bars 5..8
    };
    const Case cases[] = {
        {"one fill bar", {6}, {0, 4, 0, 0}},
        {"two adjacent fill bars", {6, 7}, {0, 0, 0, 0}},
        {"two fill bars apart", {6, 8}, {0, 4, 0, 4}},
    };
    for (const Case& c : cases) {
        const auto r = analyse(16, [&](std::vector<ComposedNote>& n, uint32_t b) {
            if (std::find(c.fillBars.begin(), c.fillBars.end(), b) != c.fillBars.end())
                tomFill(n, b);
            else
                groove(n, b);
        });
        for (uint32_t b = 5; b <= 8; ++b)
            EXPECT_EQ(r.markAt(b), c.want[b - 5]) << c.what << " bar " << b;
    }
}

TEST(RhythmAlliance, SparseStopIsNoFill)
{
    const auto r = analyse(16, [](std::vector<ComposedNote>& n, uint32_t b) {
        if (b == 6)
            n.push_back(stepNote(9, b, 0, 49)); // a lone crash: far, but thin
        else
            groove(n, b);
    });
    EXPECT_EQ(r.markAt(6), 0);
}

TEST(RhythmAlliance, OnlyAccentNotesMakeNoteFills)
{
    // Bar 5 of a verse moves drum cells between notes without changing the
    // bar's count, so only a per-note measure can tell it apart; a chorus
    // groove from bar 12 gives the verse bars close distances.
    struct Case {
        const char* what;
        uint8_t moved; // the note that plays more in bar 7
        uint8_t want;
    };
    const Case cases[] = {
        {"bass drum variation", kKick, 4},
        {"tom variation", kTom, 4},
        {"snare variation", kSnare, 0},
        {"open hi-hat variation", 46, 0},
        {"closed hi-hat variation", kHat, 0},
        {"pedal hi-hat variation", 44, 0},
        {"crash variation", 49, 4},
    };
    for (const Case& c : cases) {
        const auto r = analyse(24, [&](std::vector<ComposedNote>& n, uint32_t b) {
            if (b != 5) {
                b < 12 ? groove(n, b) : chorus(n, b);
                return;
            }
            for (uint32_t s : {0u, 16u})
                n.push_back(stepNote(9, b, s, kKick));
            for (uint32_t s : {8u, 24u})
                n.push_back(stepNote(9, b, s, kSnare));
            for (uint32_t s = 0; s < 32; s += 8)
                n.push_back(stepNote(9, b, s, kHat));
            for (uint32_t s : {2u, 6u, 18u, 22u})
                n.push_back(stepNote(9, b, s, c.moved));
        });
        EXPECT_EQ(r.markAt(5), c.want) << c.what;
    }
}

TEST(RhythmAlliance, RepeatedGrooveHasNoDrumRun)
{
    // Every distance 0, every score 50: no check passes.
    const auto r = analyse(12, [](std::vector<ComposedNote>& n, uint32_t b) { groove(n, b); });
    for (const tRhythmRun& run : r.runs)
        EXPECT_EQ(run.group, 1);
    EXPECT_TRUE(r.marks.empty());
}

TEST(RhythmAlliance, DrumlessBreaks)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> silent;
        bool secondHalfEntry; // bar after the break: drums only from its middle
        tRhythmRun want;
        bool found;
    };
    const Case cases[] = {
        {"two-bar break", {6, 7}, false, {6, 7, 1, 1, {}}, true},
        {"two-bar break with a lead-out", {6, 7}, true, {6, 8, 1, 3, {}}, true},
        {"one-bar break is no run", {6}, false, {}, false},
        {"drums entering at bar 2 of the song", {0, 1}, false, {0, 1, 1, 1, {}}, true},
    };
    for (const Case& c : cases) {
        const auto r = analyse(14, [&](std::vector<ComposedNote>& n, uint32_t b) {
            if (std::find(c.silent.begin(), c.silent.end(), b) != c.silent.end())
                return;
            if (c.secondHalfEntry && b == c.silent.back() + 1) {
                for (uint32_t s = 16; s < 32; s += 2)
                    n.push_back(stepNote(9, b, s, kSnare));
                return;
            }
            groove(n, b);
        });
        bool found = false;
        for (const tRhythmRun& run : r.runs)
            if (run.group == 1) {
                found = true;
                EXPECT_EQ(run, c.want) << c.what;
            }
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(RhythmAlliance, TwoGroovesMakeRunsOfTwoGroups)
{
    // Verse groove, a tom fill, a busier chorus groove, the verse again.
    const auto r = analyse(34, [&](std::vector<ComposedNote>& n, uint32_t b) {
        if (b == 8 || b == 25)
            tomFill(n, b);
        else if (b >= 9 && b < 17)
            chorus(n, b);
        else
            groove(n, b);
    });
    ASSERT_FALSE(r.runs.empty());
    for (std::size_t k = 1; k < r.runs.size(); ++k)
        EXPECT_LE(r.runs[k - 1].start, r.runs[k].start);
    // Bars of each groove share a group; the two grooves do not.
    auto groupOf = [&](int32_t bar) {
        for (const tRhythmRun& run : r.runs)
            if (run.start <= bar && bar <= run.end)
                return run.group;
        return -1;
    };
    EXPECT_GE(groupOf(12), 2);
    EXPECT_GE(groupOf(4), 2);
    EXPECT_NE(groupOf(12), groupOf(4));
    EXPECT_EQ(groupOf(4), groupOf(20));
}

TEST(RhythmAlliance, RemovedRunLeavesNoStaleReference)
{
    // Runs at bars 4-5, 14-21 and 30-37 with alternating stretches between
    // them; the first run is too short to keep once a stretch takes its bar.
    std::vector<tRhythmRun> runs{{4, 5, 0, 0, {}}, {14, 21, 0, 0, {}}, {30, 37, 0, 0, {}}};
    std::vector<tRhythmStretch> stretches{{5, 13, 0, 1}, {22, 29, 1, 2}};
    analyzeRhythmAlliance3::removeRun(runs, stretches, 0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(stretches[0].prevRun, -1);
    EXPECT_EQ(stretches[0].nextRun, 0);
    EXPECT_EQ(stretches[1].prevRun, 0);
    EXPECT_EQ(stretches[1].nextRun, 1);
    for (const tRhythmStretch& st : stretches)
        for (int32_t ref : {st.prevRun, st.nextRun})
            EXPECT_LT(ref, int32_t(runs.size()));
    EXPECT_EQ(runs[stretches[1].nextRun].start, 30);
}

} // namespace
} // namespace tess::test
