// The beat editor's lists and what it hands to the section editor.
#include "EditFixture.h"

#include "document/timeSigMngr.h"
#include "viewmodels/StyleBeatEditorViewModel.h"

#include <QSignalSpy>

namespace tess::test {
namespace {

using BeatEditor = EditFixture;

TEST_F(BeatEditor, UniformStyleAppliesOneMeterEverywhereInOneStep)
{
    StyleBeatEditorViewModel vm(&core, &editor);
    QSignalSpy all(&vm, &StyleBeatEditorViewModel::isAllSectionChanged);
    vm.loadState();
    EXPECT_TRUE(vm.isAllSection());
    EXPECT_EQ(all.count(), 1);
    ASSERT_EQ(vm.timeSigNumerList().size(), 21);
    QList<int> numer = vm.timeSigNumerList();
    QList<int> denom = vm.timeSigDenomList();
    numer[20] = 3;
    denom[20] = 4;
    vm.setTimeSigNumerList(numer);
    vm.setTimeSigDenomList(denom);
    vm.applyToSection();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_time_signature")), 1);
    const timeSigMngr meters(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup());
    EXPECT_EQ(meters.getSongTimeSignature().numerator, 3);
    for (uint32_t k : {0u, 1u, 4u, 12u})
        EXPECT_EQ(meters.getSecTimeSignature(k).numerator, 3) << k;
    vm.loadState();
    EXPECT_TRUE(vm.isAllSection());
    EXPECT_EQ(vm.timeSigNumerList()[0], 3);
}

// From a section's menu: that section alone, in a style of one meter, and a
// key the user set on it survives the new cut.
TEST_F(BeatEditor, OpenedForASectionEditsThatSectionAloneAndKeepsItsKey)
{
    editor.editSetctionKeySignature(1, 2, true);
    ASSERT_EQ(core.getSectionKey(1), 2);
    StyleBeatEditorViewModel vm(&core, &editor);
    vm.loadStateFor(1);
    EXPECT_FALSE(vm.isAllSection());
    EXPECT_EQ(vm.selectedSectionId(), 1);
    QList<int> numer = vm.timeSigNumerList();
    numer[1] = 3;
    vm.setTimeSigNumerList(numer);
    vm.applyToSection();
    const timeSigMngr meters(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup());
    EXPECT_EQ(meters.getSecTimeSignature(1).numerator, 3);
    EXPECT_EQ(meters.getSecTimeSignature(0).numerator, 4);
    EXPECT_EQ(meters.getSongTimeSignature().numerator, 4);
    EXPECT_EQ(core.getSectionKey(1), 2);
}

// From the top bar: the section the user selected, whatever an earlier OK
// chose; "All" only while the style has one meter.
TEST_F(BeatEditor, OpenedFromTheTopBarShowsTheSelectedSection)
{
    StyleBeatEditorViewModel vm(&core, &editor);
    vm.setSelectedSectionId(1); // as an earlier OK on Main B left it
    struct Case {
        int selected;
        int shown;
    };
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{-1, 20}, Case{20, 20}, Case{25, 20}}) {
        vm.loadStateOn(c.selected);
        EXPECT_EQ(vm.selectedSectionId(), c.shown) << c.selected;
        EXPECT_TRUE(vm.isAllSection()) << c.selected;
    }
    // Main A in 3/4: no longer one meter, and Main B still shows Main B.
    vm.loadStateFor(0);
    QList<int> numer = vm.timeSigNumerList();
    numer[0] = 3;
    vm.setTimeSigNumerList(numer);
    vm.applyToSection();
    vm.loadStateOn(1);
    EXPECT_FALSE(vm.isAllSection());
    EXPECT_EQ(vm.selectedSectionId(), 1);
    EXPECT_EQ(vm.timeSigNumerList()[1], 4);
}

TEST_F(BeatEditor, InvalidEntriesAreNotSentAndShortListsNotApplied)
{
    StyleBeatEditorViewModel vm(&core, &editor);
    vm.loadState();
    vm.setIsAllSection(false);
    QList<int> numer = vm.timeSigNumerList();
    QList<int> denom = vm.timeSigDenomList();
    numer[9] = 3; // Intro B left invalid: not created
    denom[9] = 4;
    vm.setTimeSigNumerList(numer);
    vm.setTimeSigDenomList(denom);
    vm.applyToSection();
    EXPECT_FALSE(present(9));
    EXPECT_EQ(stack.count(), 0) << "the valid entries were the meters in force";

    numer.removeLast();
    vm.setTimeSigNumerList(numer);
    vm.applyToSection();
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(BeatEditor, NoSectionsGiveTwentyInvalidEntriesAndTheSong)
{
    for (uint32_t k = 0; k < 20; ++k)
        ASSERT_EQ(core.clearSection(k), kOk);
    StyleBeatEditorViewModel vm(&core, &editor);
    vm.loadState();
    ASSERT_EQ(vm.sectionValidity().size(), 21);
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(vm.sectionValidity()[i]) << i;
        EXPECT_EQ(vm.timeSigNumerList()[i], 0) << i;
        EXPECT_EQ(vm.timeSigDenomList()[i], 0) << i;
    }
    EXPECT_TRUE(vm.sectionValidity()[20]);
    EXPECT_EQ(vm.timeSigNumerList()[20], 4);
    EXPECT_EQ(vm.timeSigDenomList()[20], 4);
}

} // namespace
} // namespace tess::test
