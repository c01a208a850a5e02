// Which section slots exist, which is selected, and the selected section's
// key and meter, on a core with a composed and analysed song.
#include "viewmodels/SectionViewModel.h"

#include "document/CInfoSmf.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tess {
namespace {

// The recorder is attached after construction and before updateForSmf, so it sees the signals of
// one load only. Expected values come from the core itself, queried slot by slot.
TEST(SectionViewModel, LoadSelectsTheFirstSectionAndPublishesItsKeyAndMeter)
{
    auto core = test::analysedCore();
    ASSERT_TRUE(core);
    const int first = core->findFirstSection();
    // A negative slot would become a huge uint32_t in the casts below, so the test stops here
    // instead.
    ASSERT_GE(first, 0);
    SectionViewModel vm(core.get());
    test::SignalRecorder rec(&vm);
    vm.updateForSmf(first);

    EXPECT_EQ(vm.selectedSectionId(), first);
    EXPECT_EQ(vm.keySigID(), core->getSectionKey(static_cast<uint32_t>(first)));
    EXPECT_EQ(vm.tempo(), 120);
    EXPECT_EQ(vm.timeSigNumerator(), 4);
    EXPECT_EQ(vm.timeSigDenominator(), 4);
    EXPECT_TRUE(vm.areAllBeatsEqual());
    EXPECT_EQ(rec.count("sectionValidityChanged"), 20);
    for (int i = 0; i < 20; ++i) {
        uint32_t s = 0, e = 0;
        // s and e are compared only when the core reports a range; for an absent slot just the two
        // presence answers must agree.
        const bool exists = core->getSectionRange(static_cast<uint32_t>(i), s, e);
        EXPECT_EQ(vm.sectionValidity()[i].toBool(), exists) << i;
        EXPECT_EQ(vm.isPresent(i), exists) << i;
        if (exists) {
            EXPECT_EQ(vm.slot(i)->start, static_cast<int>(s));
            EXPECT_EQ(vm.slot(i)->end, static_cast<int>(e));
        }
    }
    // After the validity: the selection (with its meter first), then tempo and meter.
    const QStringList tail = rec.names.mid(rec.names.lastIndexOf("sectionValidityChanged") + 1);
    // The whole remaining list is compared, so an extra, missing or reordered signal fails the
    // test.
    EXPECT_EQ(tail, (QStringList{"timeSigNumeratorChanged", "timeSigDenominatorChanged", "areAllBeatsEqualChanged",
                                 "selectedSectionIdChanged", "keySigIDChanged", "tempoChanged",
                                 "timeSigNumeratorChanged", "timeSigDenominatorChanged",
                                 "areAllBeatsEqualChanged"}));
}

TEST(SectionViewModel, AbsentOrOutOfRangeSlotsSelectTheFirstSection)
{
    auto core = test::analysedCore();
    ASSERT_TRUE(core);
    SectionViewModel vm(core.get());
    vm.updateForSmf(core->findFirstSection());
    const int first = core->findFirstSection();
    // Finds the lowest slot without a section; the loop relies on the song leaving at least one
    // slot empty.
    int absent = 0;
    while (vm.isPresent(absent))
        ++absent;
    QSignalSpy selected(&vm, &SectionViewModel::selectedSectionIdChanged);
    // Covers negatives, an empty slot, 20 as the first index past slots 0 to 19, and a value far
    // beyond.
    for (int asked : {-5, -1, absent, 20, 99}) {
        vm.selectSection(asked);
        EXPECT_EQ(vm.selectedSectionId(), first) << asked;
    }
    EXPECT_EQ(selected.count(), 5) << "selecting the same slot still signals";
    EXPECT_EQ(vm.slot(-1), nullptr);
    EXPECT_EQ(vm.slot(20), nullptr);

    // The selected section goes away: the refresh moves to the first present.
    int other = first + 1;
    // Needs a second section in a slot above first, otherwise there is nothing to move away from.
    while (!vm.isPresent(other))
        ++other;
    vm.selectSection(other);
    ASSERT_EQ(vm.selectedSectionId(), other);
    ASSERT_EQ(core->clearSection(static_cast<uint32_t>(other)), kOk);
    // Asks for the very slot just cleared, which forces the fallback to first.
    vm.updateAndSelectSection(other);
    EXPECT_EQ(vm.selectedSectionId(), first);
    EXPECT_FALSE(vm.isPresent(other));
}

TEST(SectionViewModel, SongWithoutSectionsSelectsNothing)
{
    VelbrookCore core;
    // This song is loaded but never analysed, unlike the one from analysedCore(). Its 3/4 meter
    // differs from that song's 4/4, so a fixed numerator of 4 would show.
    ASSERT_EQ(core.loadSmfBytes(test::SongComposer().timeSignature(3, 4).section("", {"C", "F"}).smf(), u"a.mid"),
              kOk);
    SectionViewModel vm(&core);
    QSignalSpy validity(&vm, &SectionViewModel::sectionValidityChanged);
    vm.updateForSmf(core.findFirstSection());
    EXPECT_EQ(vm.selectedSectionId(), -1);
    EXPECT_EQ(vm.keySigID(), 24);
    EXPECT_EQ(vm.timeSigNumerator(), 3) << "the song's meter";
    EXPECT_EQ(vm.timeSigDenominator(), 4);
    // The signal is expected 20 times even though no section is found.
    EXPECT_EQ(validity.count(), 20);
    vm.updateAndSelectFirstSection();
    EXPECT_EQ(vm.selectedSectionId(), -1);
}

} // namespace
} // namespace tess
