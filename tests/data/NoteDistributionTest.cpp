/*
 * Checks the grid that records, per bar, step and note, what a note does there, from filling it
 * with note events to writing it as XML and reading it back. Events go in through addNote(), which
 * turns a time into a bar and step, or through setCell(), which moves one cell from code to code.
 * fillHeldCells() then marks the steps between an attack and its release, so it has to run after
 * the events are in. The counting and bar tests write codes straight into the bars, which works
 * only once these have been given their rows.
 */
#include "XmlTestText.h"
#include "document/CDistributeInfo.h"
#include "document/CXmlTree.h"
#include "model/CNoteOnsetGroups.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using testxml::joined;
using testxml::parseOne;

// Bar lines in ticks, with the end of the last bar included: two bars of 1920, which makes 16
// steps each at the default step of 120.
const std::vector<uint32_t> kTwoBars = {0, 1920, 3840};

// Keeps the grid and its onset groups together, since both carry state from one call to the next.
// Each scenario therefore needs a fresh object, and its events are given with the note-on before
// its release.
struct Dist {
    CDistributeInfo d;
    CNoteOnsetGroups sounding;
    Result on(uint32_t t, uint8_t note = 60, const std::vector<uint32_t>& bl = kTwoBars, uint32_t step = 120)
    {
        return d.addNote(t, bl, true, note, sounding, step, nullptr);
    }
    Result off(uint32_t t, uint8_t note = 60, const std::vector<uint32_t>& bl = kTwoBars, uint32_t step = 120)
    {
        return d.addNote(t, bl, false, note, sounding, step, nullptr);
    }
};

TEST(NoteDistribution, PlacesNotesInBarsAndSteps)
{
    Dist x;
    EXPECT_EQ(x.on(0), kOk);
    // A release belongs to the step that ends at its time: 120 is the start of step 1 but counts
    // for step 0, so both events meet in one cell.
    EXPECT_EQ(x.off(120), kOk);
    EXPECT_EQ(x.d.getCell(0, 0, 60), CDistributeInfo::kOnOff);
    EXPECT_EQ(x.d.getCell(0, 1, 60), 0);

    EXPECT_EQ(x.on(1800, 62), kOk);
    EXPECT_EQ(x.off(1920, 62), kOk); // release on the bar line: last step of the bar before
    EXPECT_EQ(x.d.getCell(0, 15, 62), CDistributeInfo::kOnOff);
    EXPECT_EQ(x.d.getBarCount(), 1);

    EXPECT_EQ(x.on(3840, 64), kOk); // at the last bar line: no bar
    EXPECT_EQ(x.d.getBarCount(), 1);
    // A release on the last bar line still has a bar before it and lands in step 15 of bar 1,
    // whereas the note-on at the same time is dropped with kOk.
    EXPECT_EQ(x.off(3840, 64), kOk);
    EXPECT_EQ(x.d.getCell(1, 15, 64), CDistributeInfo::kOffOnly);
    EXPECT_EQ(x.off(0, 65), kOk); // the step before step 0 wraps to the last step
    EXPECT_EQ(x.d.getCell(0, 15, 65), CDistributeInfo::kOffOnly);
    EXPECT_EQ(x.d.getStepCount(0), 16);
}

TEST(NoteDistribution, RefusedTransitionKeepsCell)
{
    Dist x;
    EXPECT_EQ(x.on(0), kOk);
    // Time 10 is still step 0, where the note is already on. A second note-on without a release
    // between them is refused and the cell keeps its code.
    EXPECT_EQ(x.on(10), 0x80004111u);
    EXPECT_EQ(x.d.getCell(0, 0, 60), CDistributeInfo::kOnOnly);

    // setCell's own codes.
    CDistributeInfo d;
    // The bar argument counts from 1 while bars and getCell() count from 0: setCell(1, ...) writes
    // bars[0], and 0 is refused. The last argument is the number of rows the bar gets.
    EXPECT_EQ(d.setCell(0, 0, true, 60, 4), 0x80000011u);
    EXPECT_EQ(d.setCell(1, -1, true, 60, 4), 0x80000021u);
    EXPECT_EQ(d.setCell(1, 0, true, 200, 4), 0x80000031u);
    EXPECT_EQ(d.setCell(1, 0, false, 60, 4), kOk);
    EXPECT_EQ(d.setCell(1, 0, false, 60, 4), 0x80000061u);
    // This code has no transition for either event, so both are refused, each with its own result,
    // and the cell stays as it was. The row exists because the calls above gave the bar four rows.
    d.bars[0][1][60] = 12;
    EXPECT_EQ(d.setCell(1, 1, true, 60, 4), 0x80000051u);
    EXPECT_EQ(d.setCell(1, 1, false, 60, 4), 0x80000071u);
    EXPECT_EQ(d.bars[0][1][60], 12);

    // A refused cell keeps the bars and rows already grown for it.
    CDistributeInfo g;
    // The note is checked only after the grid has grown, so a failed call can still change the bar
    // and step counts. hasAnyCell() tells such a grid from one with content.
    EXPECT_EQ(g.setCell(3, 5, true, 200, 8), 0x80000031u);
    EXPECT_EQ(g.getBarCount(), 3);
    EXPECT_EQ(g.getStepCount(2), 8);
    EXPECT_FALSE(g.hasAnyCell());
}

TEST(NoteDistribution, CellTransitions)
{
    struct Case {
        const char* seq; // n = note-on, f = note-off, in one step
        uint8_t code;
    };
    // The codes end in a two-step cycle, so a cell can take any number of alternating events.
    // Starting with a note-on it swings between 3 and 4, starting with a release between 7 and 8:
    // "fnfnf" runs 5, 6, 8, 7, 8.
    const Case cases[] = {
        {"n", 1}, {"nf", 2}, {"nfn", 3}, {"nfnf", 4}, {"nfnfn", 3},
        {"f", 5}, {"fn", 6}, {"fnf", 8}, {"fnfn", 7}, {"fnfnf", 8},
    };
    for (const Case& c : cases) {
        CDistributeInfo d;
        for (const char* p = c.seq; *p; ++p)
            ASSERT_EQ(d.setCell(1, 0, *p == 'n', 60, 1), kOk) << c.seq;
        EXPECT_EQ(d.getCell(0, 0, 60), c.code) << c.seq;
    }
}

TEST(NoteDistribution, ZeroLengthBarAndZeroStepAreIgnored)
{
    Dist x;
    const std::vector<uint32_t> equalLines = {100, 100, 1920};
    EXPECT_EQ(x.on(50, 60, equalLines), kOk);
    EXPECT_EQ(x.d.getBarCount(), 0);
    EXPECT_EQ(x.on(0, 60, kTwoBars, 0), kOk);
    EXPECT_EQ(x.d.getBarCount(), 0);
    // Starts at -1 to show that the call sets the count itself, even when there is nothing to
    // fill.
    int32_t attacks = -1;
    EXPECT_EQ(x.d.fillHeldCells(0, kTwoBars, attacks), kOk);
    EXPECT_EQ(attacks, 0);
}

TEST(NoteDistribution, FillHeldCellsMarksHeldSteps)
{
    Dist x;
    EXPECT_EQ(x.on(240), tess::kOk);  // step 2
    EXPECT_EQ(x.off(840), tess::kOk); // 840 = 7 * 120: belongs to step 6
    EXPECT_EQ(x.on(1800, 48), tess::kOk);
    EXPECT_EQ(x.off(2400, 48), tess::kOk); // held across the bar line into bar 1, step 3
    int32_t attacks = 0;
    EXPECT_EQ(x.d.fillHeldCells(120, kTwoBars, attacks), kOk);
    // The two note-on cells are counted, step 2 of note 60 and step 15 of note 48. Held steps and
    // releases add nothing.
    EXPECT_EQ(attacks, 2);
    // The attack at step 2 and the release at step 6 keep their own codes; only the steps strictly
    // between them become held.
    for (int s = 3; s <= 5; ++s)
        EXPECT_EQ(x.d.getCell(0, s, 60), CDistributeInfo::kDur) << s;
    EXPECT_EQ(x.d.getCell(0, 6, 60), CDistributeInfo::kOffOnly);
    EXPECT_EQ(x.d.getCell(0, 7, 60), 0);
    for (int s = 0; s <= 3; ++s)
        EXPECT_EQ(x.d.getCell(1, s, 48), s == 3 ? CDistributeInfo::kOffOnly : CDistributeInfo::kDur) << s;
    EXPECT_EQ(x.d.getStepCount(1), 16); // grown by the fill
}

TEST(NoteDistribution, FillVisitsOnlyWholeSteps)
{
    Dist x;
    const std::vector<uint32_t> shortBar = {0, 1900};
    // 1900 ticks hold 15 whole steps and a rest of 100. The rest gets a row of its own, and 1850 /
    // 120 places the note in it, but the fill stops before that row.
    EXPECT_EQ(x.on(1850, 60, shortBar), tess::kOk); // step 15 of a 16-row bar (ceiling)
    EXPECT_EQ(x.d.getStepCount(0), 16);
    int32_t attacks = 0;
    EXPECT_EQ(x.d.fillHeldCells(120, shortBar, attacks), tess::kOk);
    EXPECT_EQ(attacks, 0); // 1900 / 120 = 15 steps visited
}

TEST(NoteDistribution, StepCountIsCappedButCellsAnswer)
{
    CDistributeInfo d;
    ASSERT_EQ(d.setCell(1, 40, true, 60, 48), kOk);
    // getStepCount() answers at most 32 although the bar has 48 rows, so a loop bounded by it
    // would miss the cell at step 40. getCell() goes by the real rows and gives 0 for a bar, step
    // or note outside the grid.
    EXPECT_EQ(d.getStepCount(0), 32);
    EXPECT_EQ(d.getCell(0, 40, 60), 1);
    EXPECT_EQ(d.getCell(0, 48, 60), 0);
    EXPECT_EQ(d.getCell(-1, 0, 60), 0);
    EXPECT_EQ(d.getCell(0, 40, 128), 0);
    EXPECT_EQ(d.getStepCount(1), 0);
}

TEST(NoteDistribution, CountsAndBarTests)
{
    CDistributeInfo d;
    d.bars.resize(1, CDistributeInfo::tBar(8));
    auto& bar = d.bars[0];
    bar[0][36] = 2;
    bar[2][38] = 1;
    bar[3][38] = 9;
    bar[4][38] = 5;
    bar[6][42] = 6;
    // Only codes with a note-on in them count: 2, 1 and 6 here, but not the held 9 or the lone
    // release 5. The step variants split the bar at step 3, giving 2 before it and 1 from it on.
    EXPECT_EQ(d.countCellsInBar(0), 3);
    EXPECT_EQ(d.countCellsInFirstSteps(0, 3), 2);
    EXPECT_EQ(d.countCellsInFirstSteps(0, 0), 0);
    EXPECT_EQ(d.countCellsFromStep(0, 3), 1);
    EXPECT_EQ(d.countCellsFromStep(0, 8), 0);
    // Mind the order of the arguments: the note comes first here and the bar second.
    EXPECT_EQ(d.countNoteCellsInBar(38, 0), 1);
    EXPECT_TRUE(d.hasAttackInBar(0));
    EXPECT_FALSE(d.hasAttackInBar(1));
    EXPECT_TRUE(d.hasSoundInFirstHalf(0));
    EXPECT_TRUE(d.hasSoundInSecondHalf(0)); // code 6 at step 6
    bar[6][42] = 0;
    EXPECT_FALSE(d.hasSoundInSecondHalf(0)); // code 5 alone is not sound

    struct Case {
        std::vector<std::pair<int, uint8_t>> cells; // (step, code) of note 60
        bool sustained, single;
    };
    // A single attack must stand in step 0 and be the only one in the bar, so code 3, with its two
    // note-ons in one cell, fails. The sustained cases each have a held cell and no attack after
    // it.
    const Case cases[] = {
        {{{0, 1}, {1, 9}, {2, 5}}, true, true},
        {{{0, 2}}, false, true},
        {{{1, 9}}, true, false},
        {{{0, 1}, {3, 1}}, false, false},
        {{{0, 6}}, false, true},
        {{{2, 6}}, false, false},
        {{{0, 3}}, false, false},
        {{{0, 9}, {2, 1}}, false, false}, // the hold comes before the attack
    };
    for (const Case& c : cases) {
        CDistributeInfo e;
        e.bars.resize(1, CDistributeInfo::tBar(4));
        for (auto [s, code] : c.cells)
            e.bars[0][static_cast<size_t>(s)][60] = code;
        EXPECT_EQ(e.isBarSustained(0), c.sustained);
        EXPECT_EQ(e.isBarSingleAttack(0), c.single);
    }
}

TEST(NoteDistribution, RepeatedNoteBarsAndEarlyNotes)
{
    CDistributeInfo d;
    d.bars.resize(6, CDistributeInfo::tBar(16));
    // With four beats in 16 rows a beat falls on each fourth step. Three of the four beats carry
    // the note in bars 2 to 4, which is more than half.
    for (int b = 2; b <= 4; ++b) {
        d.bars[b][0][49] = 1;
        d.bars[b][4][49] = 2;
        d.bars[b][8][49] = 2;
    }
    d.bars[5][0][49] = 1;
    d.bars[5][4][49] = 1; // 2 of 4: not more than half
    std::vector<tNoteBar> pairs;
    const std::vector<int32_t> beats(6, 4);
    EXPECT_EQ(d.findRepeatedNoteBars({49, 57}, 2, beats, pairs), kOk);
    EXPECT_EQ(pairs, (std::vector<tNoteBar>{{49, 2}, {49, 3}, {49, 4}}));

    // The run is not restarted between notes: the first note's run reaches
    // the last bar, so a lone qualifying bar 0 of the next note is listed.
    CDistributeInfo r;
    r.bars.resize(3, CDistributeInfo::tBar(16));
    for (int b = 1; b <= 2; ++b)
        for (int s = 0; s < 16; s += 4)
            r.bars[b][s][49] = 1;
    for (int s = 0; s < 16; s += 4)
        r.bars[0][s][57] = 2;
    std::vector<tNoteBar> carried;
    EXPECT_EQ(r.findRepeatedNoteBars({49, 57}, 2, {4, 4, 4}, carried), kOk);
    EXPECT_EQ(carried, (std::vector<tNoteBar>{{49, 1}, {49, 2}, {57, 0}}));

    d.bars[1][0][57] = 2;
    EXPECT_EQ(d.shiftEarlyNotesBack({57}, 1), tess::kOk);
    // The note moves back across the bar line, from the first step of bar 1 to the last of bar 0,
    // and its old cell is cleared.
    EXPECT_EQ(d.getCell(0, 15, 57), 2);
    EXPECT_EQ(d.getCell(1, 0, 57), 0);

    CDistributeInfo copy;
    // Both ends of the range are copied and bars keep their numbers, so the copy has four bars,
    // and those before the range have no rows.
    EXPECT_EQ(d.copyBars(2, 3, copy), kOk);
    EXPECT_EQ(copy.getBarCount(), 4);
    EXPECT_EQ(copy.getStepCount(1), 0);
    EXPECT_EQ(copy.bars[3], d.bars[3]);
    EXPECT_EQ(d.copyBars(0, 1, d), tess::kOk); // into itself: keeps the copied range
    EXPECT_EQ(d.getBarCount(), 2);
    EXPECT_EQ(d.getCell(0, 15, 57), 2);
}

TEST(DistributeElement, WritesOnlyNonEmptyCells)
{
    CDistributeInfo d;
    d.bars.resize(2, CDistributeInfo::tBar(4));
    tXmlLines out;
    // Bars with rows but no codes write nothing at all, not even an empty element.
    EXPECT_EQ(d.writeXml(out), kOk);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(d.hasAnyCell());

    d.bars[1][2][61] = 9;  // the last code with a name
    d.bars[1][2][62] = 10; // the first without: no line
    d.bars[0][1][5] = 10;  // nor its bar and step
    EXPECT_EQ(d.writeXml(out), kOk);
    EXPECT_EQ(joined(out), "<distribute>\n"
                           "  <bar no=\"1\">\n"
                           "    <rhythm no=\"2\">\n"
                           "        <note no=\"61\">Dur</note>\n"
                           "    </rhythm>\n"
                           "  </bar>\n"
                           "</distribute>\n");
}

TEST(DistributeElement, RoundTripKeepsCodedCells)
{
    CDistributeInfo d;
    d.bars.resize(3, CDistributeInfo::tBar(16));
    d.bars[0][0][0] = 1;
    d.bars[0][5][127] = 8;
    d.bars[1][15][60] = 2;
    d.bars[0][7][64] = 11; // no such code: not written
    // Cells on either side of a run of eight empty ones.
    d.bars[1][3][8] = 4;
    d.bars[1][3][63] = 5;
    d.bars[1][4][7] = 6;
    d.bars[1][4][16] = 3;
    tXmlLines out;
    EXPECT_EQ(d.writeXml(out), tess::kOk);
    CDistributeInfo back;
    EXPECT_EQ(back.readXml(parseOne(joined(out))), kOk);
    EXPECT_EQ(back.getBarCount(), 2); // trailing empty bar is gone
    // The reader makes only as many rows as the highest step it meets. The last written step of
    // bar 0 is 5, as the code in step 7 had no name, so six rows come back. The loop below may
    // still ask for 16 steps because getCell() gives 0 for absent rows.
    EXPECT_EQ(back.bars[0].size(), 6u);
    EXPECT_EQ(back.bars[1].size(), 16u);
    for (int b = 0; b < 2; ++b)
        for (int s = 0; s < 16; ++s)
            for (int n = 0; n < 128; ++n) {
                const uint8_t c = d.getCell(b, s, n);
                EXPECT_EQ(back.getCell(b, s, n), c > 9 ? 0 : c);
            }
}

TEST(DistributeElement, ReaderRefusesBadIndexes)
{
    struct Case {
        const char* text;
        Result code;
        int32_t bars;
    };
    // A missing number, or a bar or step number that is too large, stops the reading with an
    // error; negative numbers, a note of 200 and an unknown word are skipped. The bar number is
    // checked before the grid grows, so a huge one leaves no bars, while an error inside a bar
    // leaves that bar in place.
    const Case cases[] = {
        {"<distribute>\n<bar>\n<rhythm no=\"0\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000001u, 0},
        {"<distribute>\n<bar no=\"0\">\n<rhythm>\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000012u, 1},
        {"<distribute>\n<bar no=\"0\">\n<rhythm no=\"0\">\n<note>OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000122u, 1},
        {"<distribute>\n<bar no=\"65536\">\n<rhythm no=\"0\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000003u, 0},
        {"<distribute>\n<bar no=\"4000000000\">\n<rhythm no=\"0\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000003u, 0},
        {"<distribute>\n<bar no=\"0\">\n<rhythm no=\"1024\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n</distribute>\n",
         0x80000032u, 1},
        {"<distribute>\n<bar no=\"-1\">\n<rhythm no=\"0\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n</bar>\n"
         "<bar no=\"1\">\n<rhythm no=\"-3\">\n<note no=\"1\">OnOnly</note>\n</rhythm>\n"
         "<rhythm no=\"1\">\n<note no=\"200\">OnOnly</note>\n<note no=\"2\">Bogus</note>\n"
         "<note no=\"3\">Off_On</note>\n</rhythm>\n</bar>\n</distribute>\n",
         kOk, 2},
    };
    for (const Case& c : cases) {
        CDistributeInfo d;
        EXPECT_EQ(d.readXml(parseOne(c.text)), c.code) << c.text;
        EXPECT_EQ(d.getBarCount(), c.bars) << c.text;
    }
    CDistributeInfo d;
    EXPECT_EQ(d.readXml(parseOne(cases[6].text)), tess::kOk);
    // Of the whole last case only this cell is kept. Bar and step numbers in the text count from
    // 0, unlike the bar argument of setCell().
    EXPECT_EQ(d.getCell(1, 1, 3), CDistributeInfo::kOff_On);
    EXPECT_EQ(d.getCell(1, 1, 2), 0);
}

// Note numbers stop at 127: a 128 touches no cell, not even the next step's
// first; a later line of the same note wins, "None" too.
TEST(DistributeElement, ReaderKeepsNotesInTheirRow)
{
    CDistributeInfo d;
    // Step 1 is read first so that its row already exists when note 128 of step 0 arrives; a write
    // past the end of row 0 could then show up in it.
    EXPECT_EQ(d.readXml(parseOne("<distribute>\n<bar no=\"0\">\n"
                                 "<rhythm no=\"1\">\n<note no=\"127\">OnOnly</note>\n</rhythm>\n"
                                 "<rhythm no=\"0\">\n<note no=\"128\">OnOff</note>\n"
                                 "<note no=\"5\">OnOnly</note>\n<note no=\"5\">None</note>\n"
                                 "<note no=\"6\">None</note>\n<note no=\"6\">Dur</note>\n</rhythm>\n"
                                 "</bar>\n</distribute>\n")),
              kOk);
    // Asserted because the next line indexes row 1 directly, without the range check that
    // getCell() makes.
    ASSERT_EQ(d.getStepCount(0), 2);
    EXPECT_EQ(d.bars[0][1][0], 0);
    EXPECT_EQ(d.getCell(0, 1, 127), CDistributeInfo::kOnOnly);
    EXPECT_EQ(d.getCell(0, 0, 5), 0);
    EXPECT_EQ(d.getCell(0, 0, 6), CDistributeInfo::kDur);
}

} // namespace
} // namespace tess
