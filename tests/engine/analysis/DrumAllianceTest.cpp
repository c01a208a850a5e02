/*
 * Checks how drum bars are labelled by pattern: equal or nearly equal bars share a group, small
 * variations get a sub-label, and the list ends at the last bar with drums. The helpers compose
 * grooves on channel 9, and labelsOf builds the song records and runs analyzeSMFbyDrumAlliance2,
 * which writes the labels from its constructor. One test writes cell codes straight into the
 * records, because it needs codes at a place where no note was composed.
 */
#include "SongRecords.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Kick on 0 and 16, snare on 8 and 24, hi-hat on every fourth step.
void groove(std::vector<ComposedNote>& notes, uint32_t bar, uint32_t hatShift = 0)
{
    notes.push_back(stepNote(9, bar, 0, 36));
    notes.push_back(stepNote(9, bar, 16, 36));
    notes.push_back(stepNote(9, bar, 8, 38));
    notes.push_back(stepNote(9, bar, 24, 38));
    // The modulo keeps a shifted hi-hat inside its own bar: with a shift of 6, the hit on step 28
    // moves to step 2.
    for (uint32_t s = 0; s < 32; s += 4)
        notes.push_back(stepNote(9, bar, (s + hatShift) % 32, 42));
}

std::vector<CNoteAlncLabel> labelsOf(const std::vector<ComposedNote>& notes, uint32_t bars)
{
    SongSpec spec;
    spec.barLines = evenBarLines(bars);
    spec.notes = notes;
    CInfoSmf info;
    fillRecords(spec, info);
    std::vector<CNoteAlncLabel> out(3); // stale entries are dropped
    // The labels are complete once the object is constructed, so run is not used again and out can
    // be returned at once.
    analyzeSMFbyDrumAlliance2 run(&info, &out);
    return out;
}

TEST(DrumAlliance, RepeatedGrooveIsOneGroup)
{
    std::vector<ComposedNote> notes;
    for (uint32_t b = 0; b < 8; ++b)
        groove(notes, b);
    const auto labels = labelsOf(notes, 8);
    ASSERT_EQ(labels.size(), 8u);
    for (const auto& l : labels) {
        EXPECT_EQ(l.label, 1);
        EXPECT_EQ(l.subLabel, 0);
        // One member for each drum note of the groove: kick 36, snare 38 and hi-hat 42.
        EXPECT_EQ(l.members.size(), 3u);
    }
}

TEST(DrumAlliance, PatternsFewStepsApartMerge)
{
    struct Case {
        const char* what;
        // None of these steps is a multiple of four, so they never fall on a hi-hat the groove
        // already has, and each one adds exactly one differing cell.
        std::vector<uint32_t> extraSteps; // hi-hat steps added in bar 4
        int32_t bar4Sub;
    };
    const Case cases[] = {
        {"five differing steps merge", {1, 2, 3, 5, 6}, 0},
        {"six do not", {1, 2, 3, 5, 6, 7}, 1},
    };
    for (const Case& c : cases) {
        std::vector<ComposedNote> notes;
        for (uint32_t b = 0; b < 8; ++b)
            groove(notes, b);
        for (uint32_t s : c.extraSteps)
            notes.push_back(stepNote(9, 4, s, 42));
        const auto labels = labelsOf(notes, 8);
        ASSERT_EQ(labels.size(), 8u) << c.what;
        for (uint32_t b = 0; b < 8; ++b) {
            EXPECT_EQ(labels[b].label, 1) << c.what << " bar " << b;
            // The sixth differing step changes only the sub-label: bar 4 stays in group 1 with
            // sub-label 1, and the bars around it keep sub-label 0.
            EXPECT_EQ(labels[b].subLabel, b == 4 ? c.bar4Sub : 0) << c.what << " bar " << b;
        }
    }
}

TEST(DrumAlliance, BarsUpToTheLastDrumBar)
{
    std::vector<ComposedNote> notes;
    for (uint32_t b = 2; b < 6; ++b)
        groove(notes, b);
    // Channel 0 plays through all ten bars, so a list that followed the song instead of the drums
    // would have ten entries and not six.
    for (uint32_t b = 0; b < 10; ++b)
        notes.push_back(stepNote(0, b, 0, 72, 8));
    const auto labels = labelsOf(notes, 10);
    // Bars 0 and 1 are silent for the drums but inside the list; 6..9 are not.
    ASSERT_EQ(labels.size(), 6u);
    for (uint32_t b = 2; b < 6; ++b)
        EXPECT_EQ(labels[b].label, labels[2].label);
    EXPECT_NE(labels[2].label, 0);
}

TEST(DrumAlliance, OnlyStruckOrHeldCellsCount)
{
    // A 4-bar groove and one lone cell of the given code in bar 6 of the kick.
    struct Case {
        uint8_t code;
        size_t bars;
    };
    // The groove alone gives four bars. Codes 9 and 6 count as drum activity and stretch the list
    // to seven, since the cell is in bar 6; codes 5 and 8 leave it at four.
    const Case cases[] = {{5, 4}, {8, 4}, {9, 7}, {6, 7}};
    for (const Case& c : cases) {
        std::vector<ComposedNote> notes;
        for (uint32_t b = 0; b < 4; ++b)
            groove(notes, b);
        SongSpec spec;
        spec.barLines = evenBarLines(8);
        spec.notes = notes;
        CInfoSmf info;
        fillRecords(spec, info);
        CDistributeInfo& drums = info.trkInfo[9].distribute;
        // The groove ends in bar 3, so the records are extended until bar 6 exists. The added bars
        // have 32 empty steps each, and the next line sets step 3 of note 36.
        drums.bars.resize(7, CDistributeInfo::tBar(32, CDistributeInfo::tStepRow{}));
        drums.bars[6][3][36] = c.code;
        std::vector<CNoteAlncLabel> labels;
        analyzeSMFbyDrumAlliance2 run(&info, &labels);
        EXPECT_EQ(labels.size(), c.bars) << "code " << int(c.code);
    }
}

TEST(DrumAlliance, NoDrumsNoLabels)
{
    // Both notes are on channels without drums. labelsOf starts with three stale entries, so an
    // empty result also shows that the list is cleared when there is nothing to label.
    std::vector<ComposedNote> notes{stepNote(0, 0, 0, 60), stepNote(1, 3, 0, 40)};
    EXPECT_TRUE(labelsOf(notes, 4).empty());
}

TEST(DrumAlliance, TwoGroovesTwoGroups)
{
    // A kit of five notes so that a different groove exceeds four mismatches.
    // Groove B plays every note on other steps than groove A (8 steps apart).
    auto kit = [](std::vector<ComposedNote>& notes, uint32_t bar, uint32_t shift) {
        // Each note sounds on every eighth step, offset by n % 4 plus the shift. Note 35 plays on
        // steps 3, 11, 19 and 27 with shift 0, and on 7, 15, 23 and 31 with shift 4. Shift 0 uses
        // only the first half of each eight steps and shift 4 only the second, so the two grooves
        // share no cell.
        for (uint8_t n : {uint8_t(35), uint8_t(36), uint8_t(38), uint8_t(42), uint8_t(46), uint8_t(49)})
            for (uint32_t s = 0; s < 32; ++s)
                if (s % 8 == n % 4u + shift)
                    notes.push_back(stepNote(9, bar, s, n));
    };
    std::vector<ComposedNote> notes;
    for (uint32_t b = 0; b < 8; ++b)
        kit(notes, b, b < 4 ? 0 : 4);
    const auto labels = labelsOf(notes, 8);
    ASSERT_EQ(labels.size(), 8u);
    // Groups are numbered from 1 in order of appearance, so bars 0 to 3 are group 1 and the second
    // groove opens group 2 at bar 4.
    EXPECT_EQ(labels[0].label, 1);
    EXPECT_EQ(labels[3].label, 1);
    EXPECT_EQ(labels[4].label, 2);
    EXPECT_EQ(labels[7].label, 2);
}

} // namespace
} // namespace tess::test
