/*
 * Exercises the record kept for one track: its defaults, copying, voice and part questions, and
 * the note statistics per bar. Notes enter through addNoteToDistribute(), which marks a cell in
 * the step grid and updates the bar's counts with the help of the notes sounding at that moment.
 * The caller maintains that set of sounding notes itself, so the order of its updates and the
 * calls affects the counts. Other tests fill the statistics by hand and check only the queries and
 * clean-up on top of them.
 */
#include "document/CTrkInfo.h"
#include "model/CNoteOnsetGroups.h"

#include <gtest/gtest.h>

#include <array>

namespace tess {
namespace {

// The three tables share these defaults and differ only in ctab, which is 13 for the main one and
// 0 for the low and high ones.
void expectPrm(const tCTabPrm& p, uint8_t ctab)
{
    EXPECT_EQ(p.ctab, ctab);
    EXPECT_EQ(p.conv, 0);
    EXPECT_EQ(p.convAdjust, 0);
    EXPECT_EQ(p.HiKey, 7);
    EXPECT_EQ(p.LoLim, 0);
    EXPECT_EQ(p.HiLim, 127);
}

TEST(TrackRecord, DefaultsAndReset)
{
    CTrkInfo t;
    // The first pass checks a new record and the second the same record after reset(), so both
    // must give identical defaults.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(t.role, 3);
        EXPECT_EQ(t.asgn.part, 16);
        expectPrm(t.asgn.prmMain, 13);
        expectPrm(t.asgn.prmLo, 0);
        expectPrm(t.asgn.prmHi, 0);
        EXPECT_EQ(t.getQuantize(), (tQntData{0, 4, 1, 1}));
        EXPECT_TRUE(t.isEnable());
        EXPECT_FALSE(t.isMelo());
        EXPECT_EQ(t.agregate.maxNote, 127);
        EXPECT_EQ(t.agregate.minNote, 0);
        EXPECT_EQ(t.getDistributeBarCount(), 0);
        EXPECT_EQ(t.mixerChMngr.mixMax.volume, 255);
        // Dirty everything, then reset.
        t.role = 1;
        t.asgn.prmMain.ctab = 2;
        t.asgn.prmHi.HiLim = 50;
        t.agregate.CountNote.resize(3);
        t.agregate.DBC.push_back({49, 2});
        t.labels.resize(2);
        t.distribute.bars.resize(2);
        t.setMelo(true);
        t.setEnable(false);
        t.mixerChMngr.addControlChange(true, 7, 100);
        t.reset();
        EXPECT_TRUE(t.labels.empty());
        EXPECT_TRUE(t.agregate.DBC.empty());
    }
}

// Changing a copy must leave the source alone, and a copied table must still reset to the defaults
// of its own kind.
TEST(TrackRecord, CopiesAreDeepAndKeepRecordClasses)
{
    CTrkInfo a;
    // setCell() counts bars from one, getDistributeCell() from zero: bar 1 here is read back as
    // bar 0 below.
    EXPECT_EQ(a.distribute.setCell(1, 0, true, 60, 4), tess::kOk);
    a.labels.resize(1);
    a.labels[0].members.push_back({1, 60, 2, 0});
    CTrkInfo b = a;
    b.asgn.prmLo.ctab = 5;
    b.distribute.bars[0][0][60] = 2;
    b.labels[0].members[0].label = 9;
    EXPECT_EQ(a.asgn.prmLo.ctab, 0);
    EXPECT_EQ(a.getDistributeCell(0, 0, 60), 1);
    EXPECT_EQ(a.labels[0].members[0].label, 2);

    b.asgn.prmHi.ctab = 13;
    b.asgn.prmHi.init();
    EXPECT_EQ(b.asgn.prmHi.ctab, 0); // still a high-range record
    CTrkInfo c;
    c = b;
    // Resetting through the base type still has to give the main table's 13 after an assignment,
    // not the 0 of the low and high tables.
    tCTabPrm& main = c.asgn.prmMain;
    main.init();
    EXPECT_EQ(main.ctab, 13);
    EXPECT_EQ(c.asgn.prmLo.ctab, 5);
}

TEST(TrackRecord, VoiceAndPartPredicates)
{
    struct Voice {
        uint8_t msb, lsb, pro;
        bool drum, drumOrSfx;
    };
    // The rows come in near pairs. Bank 127 with lsb 0 is a drum voice, but lsb 128 makes it
    // neither; bank 126 does the same for the wider question only. Program 117 counts as drum even
    // with lsb 200.
    const Voice voices[] = {
        {0, 0, 117, true, true},   {127, 128, 0, false, false}, {127, 0, 0, true, true},
        {54, 3, 10, true, true},   {62, 0, 1, true, true},      {120, 0, 25, true, true},
        {126, 0, 0, false, true},  {126, 128, 0, false, false}, {0, 0, 0, false, false},
        {127, 200, 117, true, true},
    };
    for (const Voice& v : voices) {
        CTrkInfo t;
        t.asgn.pro = {v.msb, v.lsb, v.pro};
        EXPECT_EQ(t.isDrumVoice(), v.drum) << int(v.msb) << "," << int(v.lsb) << "," << int(v.pro);
        EXPECT_EQ(t.isDrumOrSfxVoice(), v.drumOrSfx);
    }

    // Starts from a record that is not ignored, so that each following change alone shows its
    // effect.
    CTrkInfo t;
    t.agregate.existNote = 1;
    t.mixerChMngr.addControlChange(true, 7, 100);
    t.asgn.atri = 11; // Other
    EXPECT_FALSE(t.isIgnored());
    EXPECT_TRUE(t.hasMixVolume());
    t.asgn.atri = 10; // Score
    EXPECT_TRUE(t.isIgnored());
    t.asgn.atri = 11;
    // Controller 7 is the MIDI channel volume. The new value replaces the earlier 100 instead of
    // keeping the larger one, so the maximum becomes 0 and the track counts as ignored.
    t.mixerChMngr.addControlChange(true, 7, 0);
    EXPECT_TRUE(t.isIgnored());
    EXPECT_FALSE(t.hasMixVolume());

    // Parts 0 to 7 and the default 16 are neither tonal nor rhythm.
    for (uint8_t p = 0; p <= 16; ++p) {
        t.asgn.part = p;
        EXPECT_EQ(t.isTonalPart(), p >= 10 && p <= 15);
        EXPECT_EQ(t.isRhythmPart(), p == 8 || p == 9);
    }
    uint8_t split = 0, upper = 0;
    t.asgn.split = 54;
    t.getSplitRange(split, upper);
    EXPECT_EQ(split, 54);
    EXPECT_EQ(upper, 127);
    // While the high table has its default ctab 0 the upper bound is 127; with ctab 1 it drops to
    // 95.
    t.asgn.prmHi.ctab = 1;
    t.getSplitRange(split, upper);
    EXPECT_EQ(upper, 95);

    CTrkInfo u;
    u.copyMix(t);
    EXPECT_EQ(u.mixerChMngr.mixMax.volume, 0);
    // The volume returns to the unset value 255 and the record ends up disabled.
    EXPECT_EQ(u.resetMix(), kOk);
    EXPECT_FALSE(u.isEnable());
    EXPECT_EQ(u.mixerChMngr.mixMax.volume, 255);
}

TEST(TrackRecord, RhythmQueries)
{
    struct Case {
        std::vector<uint16_t> rhythm;
        int32_t pattern;
        bool afterFirst, twoSteps;
    };
    // The pattern adds 1 when the first step is empty and 2 when a later step has a note: {0, 0,
    // 4, 0} gives 3 and {1, 0, 2} gives 2. A bar without steps gives 4. Two steps need two
    // non-zero entries, so the first row fails that question although a note follows its first
    // step.
    const Case cases[] = {
        {{0, 0, 4, 0}, 3, true, false},
        {{1}, 0, false, false},
        {{}, 4, false, false},
        {{1, 0, 2}, 2, true, true},
        {{0, 0}, 1, false, false},
    };
    for (const Case& c : cases) {
        CTrkInfo t;
        t.agregate.CountNote.resize(1);
        t.agregate.CountNote[0].rhythm = c.rhythm;
        t.agregate.CountNote[0].area = 2;
        EXPECT_EQ(t.getFirstStepPattern(0), c.pattern);
        EXPECT_EQ(t.hasNoteAfterFirstStep(0), c.afterFirst);
        EXPECT_EQ(t.hasTwoRhythmSteps(0), c.twoSteps);
        EXPECT_FALSE(t.isNoteInFirstHalf(0));
        EXPECT_TRUE(t.isNoteInSecondHalf(0));
        // Bars outside the list answer like a bar without steps, and their note count is 0.
        EXPECT_EQ(t.getFirstStepPattern(1), 4);
        EXPECT_EQ(t.getFirstStepPattern(-1), 4);
        EXPECT_EQ(t.getNumNote(-1), 0);
    }
}

TEST(TrackRecord, AddNoteToDistributeFillsStatistics)
{
    // Bars of 1920 ticks with steps of 120 give 16 steps per bar.
    const std::vector<uint32_t> bars = {0, 1920, 3840, 5760, 7680, 9600, 11520, 13440};
    CTrkInfo t;
    CNoteOnsetGroups sounding;
    // A note-on at the first tick of a bar and its release on the next bar line.
    EXPECT_EQ(t.addNoteToDistribute(0, bars, true, 62, sounding, 120), kOk);
    sounding.noteOn(62, 0);
    // The release falls exactly on the next bar line, so it belongs to the last step, 15, of bar 0
    // and opens no record for bar 1. The note leaves the sounding set only after the call.
    EXPECT_EQ(t.addNoteToDistribute(1920, bars, false, 62, sounding, 120), kOk);
    sounding.noteOff(62, 1920);
    EXPECT_EQ(t.getDistributeCell(0, 0, 62), CDistributeInfo::kOnOnly);
    EXPECT_EQ(t.getDistributeCell(0, 15, 62), CDistributeInfo::kOffOnly);
    ASSERT_EQ(t.agregate.CountNote.size(), 1u);
    EXPECT_EQ(t.getNumNote(0), 1);
    // NoteNo is a bit set of 128 notes in four words: 62 is bit 30 of word 1, as 62 - 32 = 30.
    EXPECT_EQ(t.agregate.CountNote[0].NoteNo[1], 1u << 30);
    EXPECT_EQ(t.agregate.CountNote[0].area, 3); // on in the first half, off in the second
    EXPECT_EQ(t.agregate.CountNote[0].rhythm.size(), 16u);
    // Each step holds a bit set of pitch classes: 62 mod 12 = 2.
    EXPECT_EQ(t.agregate.CountNote[0].rhythm[0], 1u << 2);

    // A held note carries through the bars that no event reaches.
    sounding.noteOn(40, 2000);
    EXPECT_EQ(t.addNoteToDistribute(2000, bars, true, 40, sounding, 120), tess::kOk); // bar 1
    CTrkInfo fresh;
    // The first note lands in bar 5, so the skipped bars 0 to 4 are filled from the sounding set.
    // Note 40 is counted in each of them, even in bar 0, which ends before its start at 2000.
    EXPECT_EQ(fresh.addNoteToDistribute(5 * 1920 + 240, bars, true, 64, sounding, 120), kOk);
    ASSERT_EQ(fresh.agregate.CountNote.size(), 6u);
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(fresh.getNumNote(b), 1) << b;
        EXPECT_EQ(fresh.agregate.CountNote[b].NoteNo[1], 1u << 8) << b;
        EXPECT_EQ(fresh.agregate.CountNote[b].area, 3) << b;
        EXPECT_TRUE(fresh.agregate.CountNote[b].rhythm.empty());
    }
    // The held note 40 and the new note 64. Tick 240 is step 2, and 64 mod 12 = 4.
    EXPECT_EQ(fresh.getNumNote(5), 2);
    EXPECT_EQ(fresh.agregate.CountNote[5].rhythm[2], 1u << 4);

    CTrkInfo silent;
    CNoteOnsetGroups none;
    EXPECT_EQ(silent.addNoteToDistribute(2 * 1920, bars, true, 64, none, 120), tess::kOk);
    EXPECT_EQ(silent.agregate.CountNote[0].area, 0);
    EXPECT_EQ(silent.agregate.CountNote[1].numNote, 0);

    // A refused cell leaves the statistics alone.
    const CTrkAgregate before = fresh.agregate;
    EXPECT_EQ(fresh.addNoteToDistribute(5 * 1920 + 250, bars, true, 64, sounding, 120), 0x80004111u);
    EXPECT_EQ(fresh.agregate, before);
}

TEST(TrackRecord, NoteOffOpeningABarCountsWhatSounds)
{
    const std::vector<uint32_t> bars = {0, 1920, 3840};
    // Note 60 is still in the set when its own release is counted, which is why two notes are
    // expected and not one.
    CNoteOnsetGroups sounding;
    sounding.noteOn(40, 0);
    sounding.noteOn(60, 0);
    struct Case {
        uint32_t time;
        size_t records;
        int32_t numNote;
    };
    // A release strictly after the bar's line counts the notes still
    // sounding; one on the first bar line (bar 0) counts nothing.
    const Case cases[] = {{100, 1, 2}, {0, 1, 0}, {2000, 2, 2}};
    for (const Case& c : cases) {
        CTrkInfo t;
        EXPECT_EQ(t.addNoteToDistribute(c.time, bars, false, 60, sounding, 120), kOk) << c.time;
        // Stops the test on a wrong size, since back() needs at least one record.
        ASSERT_EQ(t.agregate.CountNote.size(), c.records) << c.time;
        const tCountNote& last = t.agregate.CountNote.back();
        EXPECT_EQ(last.numNote, c.numNote) << c.time;
        EXPECT_EQ(last.NoteNo, (std::array<uint32_t, 4>{})) << c.time;
        EXPECT_TRUE(last.rhythm.empty()) << c.time;
        EXPECT_EQ(last.area, 1) << c.time; // each lies in its bar's first half
    }
    CTrkInfo t;
    EXPECT_EQ(t.addNoteToDistribute(2000, bars, false, 60, sounding, 120), tess::kOk);
    EXPECT_EQ(t.getDistributeStepCount(1), 16);
    EXPECT_EQ(t.getDistributeStepCount(2), 0);
    EXPECT_EQ(t.getDistributeStepCount(-1), 0);
}

// Only the two lowest bits of area are worked out again: 1 for the first half, 2 for the second.
// Bar 0 goes from 0x83 to 0x80 because its single cell is ignored, which also shows that higher
// bits survive.
TEST(TrackRecord, AreaFlagsFollowTheDistribution)
{
    CTrkInfo t;
    t.agregate.CountNote.resize(3);
    t.agregate.CountNote[0].area = 0x83;
    t.agregate.CountNote[1].area = 0;
    // With 8 steps, steps 0 to 3 are the first half. In bar 1 the value 9 at step 1 sets its half,
    // while the value 5 at step 6 does not.
    t.distribute.bars.resize(2, CDistributeInfo::tBar(8));
    t.distribute.bars[1][1][60] = 9;
    t.distribute.bars[1][6][60] = 5;
    t.distribute.bars[0][6][100] = 1; // note above 94: not looked at
    // The grid has just two bars, so this record has nothing to follow and keeps its 2.
    t.agregate.CountNote[2].area = 2;
    EXPECT_EQ(t.updateAreaHalfFlags(), kOk);
    EXPECT_EQ(t.agregate.CountNote[0].area, 0x80);
    EXPECT_EQ(t.agregate.CountNote[1].area, 1);
    EXPECT_EQ(t.agregate.CountNote[2].area, 2);
}

TEST(TrackRecord, RemoveDbcPairs)
{
    CTrkInfo t;
    t.agregate.DBC = {{49, 1}, {57, 1}, {49, 1}, {49, 2}};
    // Both copies of {49, 1} go, {49, 2} stays because note and bar must both match, and a pair
    // that is not in the list does no harm.
    t.removeDbcPairs({{49, 1}, {52, 0}});
    EXPECT_EQ(t.agregate.DBC, (std::vector<tNoteBar>{{57, 1}, {49, 2}}));
    t.removeCountNotes({{49, 2}});
    EXPECT_EQ(t.agregate.DBC, (std::vector<tNoteBar>{{57, 1}}));
}

} // namespace
} // namespace tess
