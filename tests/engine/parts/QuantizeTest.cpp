#include "engine/parts/quantize.h"

#include "engine/parts/PartsFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess {
namespace {

using test::addNote;
using test::masterOf;
using test::onTimes;
using test::readSong;
using test::SongComposer;

tQntWindow windowOf(uint16_t division, uint8_t len, uint8_t strength, uint8_t offset, uint8_t enable = 1)
{
    tQntWindow w;
    calcQuantizeWindow(division, tQntData{enable, len, strength, offset}, w);
    return w;
}

// One track of hand-placed notes inside a song image with 4/4 bars.
struct OneTrack {
    CSmf smf;
    CTrk* trk = new CTrk;
    CInfoSmf master;

    explicit OneTrack(uint16_t division, uint32_t bars = 4)
    {
        smf.getHead().setDivision(division);
        EXPECT_EQ(smf.push(trk), kOk);
        master.division = division;
        for (uint32_t b = 0; b < bars; ++b)
            master.BarLine.push_back(b * division * 4u);
    }
};

TEST(Quantize, WindowOfTheEighthGridHardBackward)
{
    const tQntWindow w = windowOf(480, 4, 1, 1);
    EXPECT_EQ(w.step, 240);
    EXPECT_EQ(w.early, 182);
    EXPECT_EQ(w.late, 9);
}

TEST(Quantize, GridSearchOverComposedSongs)
{
    struct Case {
        const char* what;
        uint16_t division;
        bool swing;
        uint8_t length;
    };
    // Straight eighths want the eighth grid; a triplet feel the eighth
    // triplet grid, also where the division is not a multiple of 3.
    const Case cases[] = {
        {"straight at 480", 480, false, 4},
        {"swung at 480", 480, true, 3},
        {"swung at 256", 256, true, 3},
        {"straight at 256", 256, false, 4},
    };
    for (const Case& c : cases) {
        SongComposer song(c.division);
        song.swing(c.swing).repeat("Main A", {"C", "Am", "F", "G7"}, 4);
        auto smf = readSong(song.smf());
        const CInfoSmf master = masterOf(*smf, song.barTicks());
        uint8_t offset = 9;
        Result failure = 1;
        int reports = 0;
        const uint8_t len = quantize([&] { ++reports; }).chooseGrid(*smf, master, tQntData{}, offset, &failure);
        EXPECT_EQ(failure, kOk) << c.what;
        EXPECT_EQ(len, c.length) << c.what;
        EXPECT_LE(offset, 2) << c.what;
        EXPECT_EQ(reports, 36) << c.what;
    }
}

TEST(Quantize, OnePassScoresMatchTheSteps)
{
    SongComposer song(480);
    song.swing(true).repeat("Main A", {"C", "Am", "F", "G7"}, 2);
    auto smf = readSong(song.smf());
    const CInfoSmf master = masterOf(*smf, song.barTicks());
    std::vector<uint32_t> onsets;
    ASSERT_EQ(quantize::collectOnsets(*smf, onsets), kOk);
    for (uint8_t len = 0; len < 12; ++len)
        for (uint8_t off = 0; off < 3; ++off) {
            const tQntWindow w = windowOf(480, len, 1, off);
            const tQntGrid grid = tQntGrid::fromWindow(480, w);
            quantize::tScores one;
            const Result r = quantize::evaluateGrid(onsets, w, grid, master, one);
            double coverage = 0;
            EXPECT_EQ(r, quantize::scoreCoverage(onsets, w, grid, master, coverage) == kOk ? kOk : r);
            EXPECT_DOUBLE_EQ(one.deviation, quantize::scoreDeviation(onsets, grid));
            if (r == kOk) {
                EXPECT_DOUBLE_EQ(one.coverage, coverage);
                EXPECT_DOUBLE_EQ(one.capture, quantize::scoreCapture(onsets, w, grid));
            }
        }
}

TEST(Quantize, GridSearchEdges)
{
    // A song without notes: every product is 0, the tie goes to the last.
    OneTrack empty(480);
    EXPECT_EQ(empty.trk->setEndOfTrack(), kOk);
    uint8_t offset = 0;
    EXPECT_EQ(quantize().chooseGrid(empty.smf, empty.master, tQntData{}, offset), 11);
    EXPECT_EQ(offset, 2);

    // An image that cannot be evaluated at all answers the default grid and
    // says why, instead of an index that is no grid.
    CSmf none;
    Result failure = kOk;
    EXPECT_EQ(quantize().chooseGrid(none, empty.master, tQntData{}, offset, &failure), quantize::kDefaultLength);
    EXPECT_EQ(offset, quantize::kDefaultOffset);
    EXPECT_NE(failure, kOk);
    EXPECT_EQ(failure & 0xFu, 3u) << "the merge step";

    // The first note-on after the last: the very first candidate fails in
    // its coverage step.
    CInfoSmf backwards = empty.master;
    backwards.FirstNoteOnTime = 960;
    backwards.LastNoteOnTime = 0;
    EXPECT_EQ(quantize().chooseGrid(empty.smf, backwards, tQntData{}, offset, &failure), quantize::kDefaultLength);
    EXPECT_EQ(failure, nest(fail(3), 5));
}

TEST(Quantize, CaptureWidthsLeaveOutTheirEdges)
{
    // Hard, centred eighths at 480: early and late 96.
    const tQntWindow w = windowOf(480, 4, 1, 0);
    const tQntGrid grid = tQntGrid::fromWindow(480, w);
    const std::pair<uint32_t, double> cases[] = {{240, 1.0}, {145, 1.0}, {144, 0.0}, {335, 1.0}, {336, 0.0}};
    for (const auto& [onset, capture] : cases)
        EXPECT_DOUBLE_EQ(quantize::scoreCapture({onset}, w, grid), capture) << onset;
}

TEST(Quantize, CoverageAllowsTheLastOnsetToRoundUp)
{
    // The last onset lies in the upper half of its cell, within the early
    // width of the next point: the search must not fail on it.
    const tQntWindow w = windowOf(480, 4, 1, 1);
    const tQntGrid grid = tQntGrid::fromWindow(480, w);
    CInfoSmf master;
    master.FirstNoteOnTime = 0;
    master.LastNoteOnTime = 470;
    double v = 0;
    EXPECT_EQ(quantize::scoreCoverage({0, 240, 470}, w, grid, master, v), kOk);
    EXPECT_DOUBLE_EQ(v, 1.0);
    master.LastNoteOnTime = 0;
    EXPECT_EQ(quantize::scoreCoverage({0}, w, grid, master, v), kOk);
    EXPECT_DOUBLE_EQ(v, 1.0);
    // An onset before the first note-on the master knows is bad input.
    master.FirstNoteOnTime = 960;
    master.LastNoteOnTime = 1920;
    EXPECT_EQ(quantize::scoreCoverage({0, 1920}, w, grid, master, v), fail(8));
    EXPECT_DOUBLE_EQ(v, 0.0) << "a failed score stays at its start";
}

TEST(Quantize, OnsetsOutsideTheNoteRangeFailTheCoverageStepInBothPasses)
{
    // Hard, centred-backward eighths at 480 (early 182, late 9). An onset
    // whose grid point lies before the first note-on's fails with 6 when it
    // rounds up to that point and 8 when it sits on or after it; a captured
    // onset more than one point past the last note-on's fails with 7 or 9
    // alike; one left uncaptured fails nothing. The one-pass evaluation the
    // search runs reports the step's code under step 5.
    const tQntWindow w = windowOf(480, 4, 1, 1);
    const tQntGrid grid = tQntGrid::fromWindow(480, w);
    struct Case {
        const char* what;
        int32_t first, last;
        uint32_t onset;
        Result expected;
    };
    const Case cases[] = {
        {"before the first, on a point", 960, 1920, 0, fail(8)},
        {"before the first, rounding up", 960, 1920, 700, fail(6)},
        {"past the last, on a point", 0, 480, 1200, fail(9)},
        {"past the last, rounding up", 0, 480, 1190, fail(7)},
        {"past the last, one point after it", 0, 480, 720, kOk},
        {"past the last, two points after it", 0, 480, 960, fail(9)},
        {"past the last, not captured", 0, 480, 1000, kOk},
    };
    for (const Case& c : cases) {
        CInfoSmf master;
        master.FirstNoteOnTime = c.first;
        master.LastNoteOnTime = c.last;
        const std::vector<uint32_t> onsets = {std::min(uint32_t(c.first), c.onset),
                                              std::max(uint32_t(c.first), c.onset)};
        double coverage = 0;
        EXPECT_EQ(quantize::scoreCoverage(onsets, w, grid, master, coverage), c.expected) << c.what;
        quantize::tScores scores;
        EXPECT_EQ(quantize::evaluateGrid(onsets, w, grid, master, scores),
                  c.expected == kOk ? kOk : nest(c.expected, 5))
            << c.what;
    }
}

TEST(Quantize, TripletGridKeepsItsPhase)
{
    // At division 256 the eighth-triplet step is 85.33 ticks: point k lies at
    // floor(k * 256 / 3), never drifting from the beat.
    const tQntGrid grid = tQntGrid::fromWindow(256, windowOf(256, 3, 1, 0));
    EXPECT_EQ(grid.point(3), 256u);
    EXPECT_EQ(grid.point(12 * 3 * 4), 12u * 1024u);
    EXPECT_EQ(grid.point(1), 85u);
    EXPECT_EQ(grid.cellOf(255), 2u);
    EXPECT_EQ(grid.cellOf(256), 3u);
    // A whole-tick step is unchanged.
    const tQntGrid eighth = tQntGrid::fromWindow(480, windowOf(480, 4, 1, 0));
    EXPECT_EQ(eighth.point(5), 1200u);
}

TEST(Quantize, TrackPass)
{
    struct Note {
        uint32_t on, off;
        uint8_t pitch;
    };
    struct Case {
        const char* what;
        uint16_t division;
        tQntWindow window;
        std::vector<Note> notes;
        std::vector<uint32_t> expected; // note-on times after, list order
        uint32_t bars = 4;
    };
    const Case cases[] = {
        // Forward, hard at 384: step 192, late 145. The stretch from 192 may
        // not pull a note past the middle of the cell.
        {"stretch stops at mid-cell", 384, windowOf(384, 4, 1, 2),
         {{200, 400, 60}, {293, 500, 62}}, {192, 293}},
        // It reaches up to half the step past the point: 192 + 96 comes
        // along, 192 + 97 stays.
        {"stretch at mid-cell", 384, windowOf(384, 4, 1, 2),
         {{200, 400, 60}, {288, 500, 62}}, {192, 192}},
        {"stretch just past mid-cell", 384, windowOf(384, 4, 1, 2),
         {{200, 400, 60}, {289, 500, 62}}, {192, 289}},
        // Every note of the last bar is quantised, not only its first.
        {"last bar", 480, windowOf(480, 4, 1, 0),
         {{3 * 1920 + 10, 3 * 1920 + 200, 60}, {3 * 1920 + 250, 3 * 1920 + 700, 62},
          {3 * 1920 + 730, 3 * 1920 + 1000, 64}},
         {3 * 1920, 3 * 1920 + 240, 3 * 1920 + 720}},
        // A note that ends before its grid point above keeps its place.
        {"ended inside the stretch", 480, windowOf(480, 4, 1, 1),
         {{100, 150, 60}}, {100}},
        // After that skip the note-on at the handed-back position itself is
        // still looked at.
        {"after a skip", 480, windowOf(480, 4, 1, 1),
         {{130, 150, 60}, {180, 500, 62}, {245, 400, 64}}, {130, 180, 240}},
        {"on the grid", 480, windowOf(480, 4, 1, 0), {{480, 700, 60}}, {480}},
        // Hard, centred eighths at 480: step 240, early and late 96. A
        // distance of 96 is not below the width.
        {"95 before a grid point is captured", 480, windowOf(480, 4, 1, 0), {{145, 400, 60}}, {240}},
        {"96 before a grid point is not", 480, windowOf(480, 4, 1, 0), {{144, 400, 60}}, {144}},
        {"95 after a grid point is captured", 480, windowOf(480, 4, 1, 0), {{335, 600, 60}}, {240}},
        {"96 after a grid point is not", 480, windowOf(480, 4, 1, 0), {{336, 600, 60}}, {336}},
        // A note pulled back takes the note-ons before g + late along; one
        // at g + late is handled on its own (and, 96 away, stays).
        {"the stretch ends before g + late", 480, windowOf(480, 4, 1, 0),
         {{250, 900, 60}, {335, 900, 62}}, {240, 240}},
        {"a note at g + late is not in the stretch", 480, windowOf(480, 4, 1, 0),
         {{250, 900, 60}, {336, 900, 62}}, {240, 336}},
        // Whole-tick steps at other divisions: 8th x 48 / 480 = 24 (the
        // lowest division the step takes), 8th x 104 / 480 = 52; hard,
        // centred: widths 9 and 20.
        {"division 48: step 24", 48, windowOf(48, 4, 1, 0), {{49, 60, 60}, {100, 110, 62}}, {48, 96}},
        {"division 104: step 52", 104, windowOf(104, 4, 1, 0), {{106, 130, 60}, {150, 200, 62}}, {104, 156}},
        {"no bar lines: nothing moves", 480, windowOf(480, 4, 1, 0), {{250, 400, 60}}, {250}, 0},
        {"a single bar line", 480, windowOf(480, 4, 1, 0), {{250, 400, 60}}, {240}, 1},
    };
    for (const Case& c : cases) {
        OneTrack t(c.division, c.bars);
        for (const Note& n : c.notes)
            addNote(*t.trk, n.on, n.off, n.pitch);
        EXPECT_EQ(quantize::quantizeTrack(*t.trk, t.master, c.window), kOk) << c.what;
        EXPECT_EQ(onTimes(*t.trk), c.expected) << c.what;
    }
}

TEST(Quantize, SongAndSectionCopies)
{
    SongComposer song(480);
    song.repeat("Main A", {"C", "G"}, 2);
    auto smf = readSong(song.smf());
    const CInfoSmf master = masterOf(*smf, song.barTicks());

    // Quantising off: the 16-track split, every time unchanged.
    CSmf out;
    ASSERT_EQ(quantize().quantizeSong(*smf, out, master, tQntData{0, 4, 1, 1}), kOk);
    ASSERT_EQ(out.getTrackCount(), 16u);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        std::vector<uint32_t> expected;
        for (const auto& n : song.notes())
            if (n.channel == ch)
                expected.push_back(n.tick);
        std::sort(expected.begin(), expected.end());
        std::vector<uint32_t> got = onTimes(*out.getTrack(ch));
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << int(ch);
    }

    // A section image: channels with a clear window stay, others move.
    CSmf section;
    section.getHead().setDivision(480);
    for (int i = 0; i < 16; ++i) {
        auto* trk = new CTrk;
        addNote(*trk, 250, 400, 60, uint8_t(i));
        EXPECT_EQ(section.push(trk), kOk);
    }
    std::array<tQntWindow, 16> windows{};
    windows.fill(windowOf(480, 4, 1, 0, 0));
    windows[3] = windowOf(480, 4, 1, 0, 1);
    CSmf qs;
    ASSERT_EQ(quantize().quantizeSection(section, master, windows, qs), kOk);
    EXPECT_EQ(onTimes(*qs.getTrack(3)), std::vector<uint32_t>{240});
    EXPECT_EQ(onTimes(*qs.getTrack(4)), std::vector<uint32_t>{250});

    // Not sixteen tracks.
    CSmf two;
    two.getHead().setDivision(480);
    EXPECT_EQ(two.push(new CTrk), kOk);
    EXPECT_EQ(quantize().quantizeSection(two, master, windows, qs), fail(0x16));
}

TEST(Quantize, GridChoiceKeepsTheLastOfTheFirstLengthUnlessReached)
{
    // Hard setting. On the 16th-triplet grid with offset "center" every onset
    // is captured: (0, 0) has the highest product (0.876) of all 36; (0, 2)
    // has 0.584 and no longer grid reaches it (best 0.496), so the search
    // keeps (0, 2).
    OneTrack t(480);
    for (uint32_t on : {2820u, 2880u, 2953u})
        addNote(*t.trk, on, on + 20, 60);
    t.master.FirstNoteOnTime = 2820;
    t.master.LastNoteOnTime = 2953;
    uint8_t offset = 9;
    EXPECT_EQ(quantize().chooseGrid(t.smf, t.master, tQntData{0, 4, 1, 1}, offset), 0);
    EXPECT_EQ(offset, 2);
}

TEST(Quantize, GridChoiceNormalisesOverTheSuccessfulCandidatesOnly)
{
    // Length index 0 scores 1 / 1 / 0.5; (5, 1) deviates twice as much but
    // captures everything; (1, 0) failed with a huge deviation and no
    // capture. M is 2, not 100: (5, 1) normalises to 0 and (0, 2) stays.
    // Counting the failed candidate would make (5, 1) win (0.98 > 0.495).
    quantize::tScoreTable scores{};
    quantize::tOkTable ok{};
    for (auto& row : scores)
        row.fill({1.0, 1.0, 0.0});
    for (auto& row : ok)
        row.fill(true);
    scores[0].fill({1.0, 1.0, 0.5});
    scores[5][1] = {2.0, 1.0, 1.0};
    scores[1][0] = {100.0, 1.0, 0.0};
    ok[1][0] = false;
    uint8_t offset = 9;
    EXPECT_EQ(quantize::chooseFromScores(scores, ok, offset), 0);
    EXPECT_EQ(offset, 2);
    // Counted as a success it does move the choice.
    ok[1][0] = true;
    EXPECT_EQ(quantize::chooseFromScores(scores, ok, offset), 5);
    EXPECT_EQ(offset, 1);
    // No deviation anywhere: every normalised score is 1, and the later of
    // two equal products wins.
    for (auto& row : scores)
        row.fill({0.0, 1.0, 0.0});
    scores[3][2] = scores[7][0] = {0.0, 1.0, 0.25};
    EXPECT_EQ(quantize::chooseFromScores(scores, ok, offset), 7);
    EXPECT_EQ(offset, 0);
    // A largest deviation below 1 is still the scale: with M = 0.5, (3, 1)
    // comes to 0.2 and (7, 2) to 1 x 0.5.
    for (auto& row : scores)
        row.fill({0.5, 1.0, 0.0});
    scores[3][1] = {0.4, 1.0, 1.0};
    scores[7][2] = {0.0, 1.0, 0.5};
    EXPECT_EQ(quantize::chooseFromScores(scores, ok, offset), 7);
    EXPECT_EQ(offset, 2);
    // The largest deviation may come from length index 0: with M = 4, (6, 0)
    // comes to 0.5 and every other product to 0.
    for (auto& row : scores)
        row.fill({1.0, 1.0, 0.0});
    scores[0].fill({4.0, 1.0, 1.0});
    scores[6][0] = {2.0, 1.0, 1.0};
    EXPECT_EQ(quantize::chooseFromScores(scores, ok, offset), 6);
    EXPECT_EQ(offset, 0);
}

TEST(Quantize, TheTracksFirstEventIsNeverPulledBack)
{
    // Step 240, late 72: the note-on at 245 goes back to 240 and pulls the
    // events between 240 and it along, except the list's first event.
    struct Case {
        const char* what;
        std::vector<uint32_t> controllers; // controller times before the note
        std::vector<uint32_t> expected;    // their times after
    };
    const Case cases[] = {
        {"first event at the note's time", {245}, {245}},
        {"a later one moves, the first stays", {242, 245}, {242, 240}},
        {"an event before the grid point stays", {100, 245}, {100, 240}},
    };
    for (const Case& c : cases) {
        OneTrack t(480);
        for (uint32_t at : c.controllers)
            EXPECT_EQ(t.trk->insertEvent(test::newEvent(at, 0xB0, 0, 7, 100)), kOk);
        addNote(*t.trk, 245, 400, 60);
        ASSERT_EQ(quantize::quantizeTrack(*t.trk, t.master, windowOf(480, 4, 1, 0)), kOk) << c.what;
        std::vector<uint32_t> got;
        for (CEvnt* e : t.trk->getEvents())
            if (e->status() == 0xB0)
                got.push_back(e->time());
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(onTimes(*t.trk), std::vector<uint32_t>{240}) << c.what;
    }
}

} // namespace
} // namespace tess
