// Part assignments, keys, meters and style volumes through the editor.
#include "EditFixture.h"

#include <algorithm>

#include "document/timeSigMngr.h"

namespace tess::test {
namespace {

constexpr int kMainA = 0, kFillCC = 6, kMainC = 2, kBass = 10;

using PartKeyMeter = EditFixture;

int partOf(VelbrookCore& core, int kind, int channel)
{
    return core.getAnadInfo()->fabriSec.getPartOfCh(static_cast<uint32_t>(kind), static_cast<uint8_t>(channel));
}

TEST_F(PartKeyMeter, TakingAPartFromAnotherChannelAsksAndIsOneStep)
{
    ASSERT_EQ(partOf(core, kMainA, 1), kBass); // the band's bass plays on channel 2
    const std::string doc = document();
    seamLog().answers = {1};
    editor.assignPart(kMainA, 4, kBass);
    ASSERT_EQ(seamLog().messages.size(), 1u);
    EXPECT_EQ(seamLog().messages[0].kind, 0);
    EXPECT_EQ(seamLog().messages[0].text,
              QStringLiteral("The Bass part already has Channel2 assigned. Do you want to unassign Channel2 and "
                             "assign Channel5 instead?"));
    EXPECT_EQ(document(), doc);
    seamLog().answers = {0};
    editor.assignPart(kMainA, 4, kBass);
    EXPECT_EQ(partOf(core, kMainA, 1), 16);
    EXPECT_EQ(partOf(core, kMainA, 4), kBass);
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(seamLog().lastEvent(QStringLiteral("edit_part_assign"))->values,
              (QStringList{QStringLiteral("SectionEditor::assignPart"), QStringLiteral("MainA"),
                           QStringLiteral("Bass")}));
    stack.undo();
    EXPECT_EQ(document(), doc);
    // A kind without a section: the error with the numbers.
    editor.assignPart(kMainC, 3, 12);
    EXPECT_EQ(seamLog().messages.back().text, QStringLiteral("error in changePartAssign( sec=2, trk=3, part=12 )"));
    EXPECT_EQ(seamLog().messages.back().kind, 3);
    // A self-swap: no step, the event all the same.
    editor.swapPart(kMainA, 3, 3);
    EXPECT_EQ(stack.count(), 1); // the undone assignment is still above the index
    EXPECT_EQ(stack.index(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_part_swap")), 1);
}

// The first line where two documents part, or nothing.
std::string firstChangedLine(const std::string& now, const std::string& before)
{
    const auto at = std::mismatch(now.begin(), now.end(), before.begin(), before.end()).first;
    if (at == now.end() && now.size() == before.size())
        return {};
    const size_t from = now.rfind('\n', static_cast<size_t>(at - now.begin()));
    return now.substr(from == std::string::npos ? 0 : from + 1, 120);
}

// The core would choose a channel's table parameters afresh even for a
// channel dropped on itself: nothing of the document may change, since no
// step is made.
TEST_F(PartKeyMeter, ASelfSwapLeavesTheDocumentAsItWas)
{
    const std::string doc = document();
    std::vector<uint8_t> style;
    ASSERT_EQ(core.buildAuditionStyle(nullptr, style), kOk);
    int swaps = 0;
    for (int kind = 0; kind < 20; ++kind) {
        if (!present(kind))
            continue;
        for (int channel = 0; channel < 16; ++channel) {
            editor.swapPart(kind, channel, channel);
            ++swaps;
            ASSERT_EQ(firstChangedLine(document(), doc), "") << "kind " << kind << ", channel " << channel;
        }
    }
    ASSERT_GT(swaps, 16);
    std::vector<uint8_t> after;
    ASSERT_EQ(core.buildAuditionStyle(nullptr, after), kOk);
    EXPECT_EQ(after, style);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_part_swap")), swaps);
}

TEST_F(PartKeyMeter, MinorKeyIsStoredTwelveAbove)
{
    editor.editSetctionKeySignature(kMainA, 9, false);
    const CSecInfo* sec = core.getAnadInfo()->fabriSec.findSecInfo(kMainA);
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->keySigMan, 21);
    EXPECT_EQ(stack.count(), 1);
}

// The last key (B) is one, major or minor; a channel past the sixteenth is
// none: no question, no message, no step.
TEST_F(PartKeyMeter, TheLastKeyAndChannelAreTheBounds)
{
    const CSecInfo* sec = core.getAnadInfo()->fabriSec.findSecInfo(kMainA);
    ASSERT_NE(sec, nullptr);
    editor.editSetctionKeySignature(kMainA, 11, true);
    EXPECT_EQ(sec->keySigMan, 11);
    editor.editSetctionKeySignature(kMainA, 11, false);
    EXPECT_EQ(sec->keySigMan, 23);
    editor.editSetctionKeySignature(kMainA, 0, false); // C is the first
    EXPECT_EQ(sec->keySigMan, 12);
    editor.editSetctionKeySignature(kMainA, 0, true);
    EXPECT_EQ(sec->keySigMan, 0);
    EXPECT_EQ(stack.count(), 4);

    const std::string doc = document();
    seamLog().answers = {0, 0, 0};
    editor.assignPart(kMainA, 16, kBass);
    editor.removePart(kMainA, 16);
    editor.swapPart(kMainA, 1, 16);
    editor.swapPart(kMainA, 16, 1);
    EXPECT_TRUE(seamLog().messages.empty());
    EXPECT_EQ(stack.count(), 4);
    EXPECT_EQ(document(), doc);
    // The sixteenth channel is one.
    editor.swapPart(kMainA, 1, 15);
    EXPECT_EQ(partOf(core, kMainA, 15), kBass);
    EXPECT_EQ(stack.count(), 5);
}

TEST_F(PartKeyMeter, SectionMetersCreateFillAndMainAndTheSongEntryTouchesOnlyTheSong)
{
    seamLog().playPosition = 1920;
    editor.editSectionBeat({{6, 8, kFillCC}}, kFillCC);
    ASSERT_EQ(stack.count(), 1);
    for (int kind : {kFillCC, kMainC}) {
        const CSecInfo* sec = core.getAnadInfo()->fabriSec.findSecInfo(static_cast<uint32_t>(kind));
        ASSERT_NE(sec, nullptr) << kind;
        EXPECT_EQ(sec->tsNumerator, 6) << kind;
        EXPECT_EQ(sec->tsDenominator, 8) << kind;
        EXPECT_EQ(range(kind), (std::pair<uint32_t, uint32_t>{1920, 1920 + 1440})) << kind;
    }
    stack.undo();
    EXPECT_FALSE(present(kFillCC));
    EXPECT_FALSE(present(kMainC));

    editor.editSectionBeat({{3, 4, 20}}, 0);
    const timeSigMngr meters(&core.getAnadInfo()->fabriSec, &core.getMixer()->getSetup());
    EXPECT_EQ(meters.getSongTimeSignature().numerator, 3);
    const CSecInfo* mainA = core.getAnadInfo()->fabriSec.findSecInfo(kMainA);
    ASSERT_NE(mainA, nullptr);
    EXPECT_EQ(mainA->tsNumerator, 4);
}

// A kind past the song entry ends both passes, so no Fill made before it
// gets its Main; a pass that goes through gives every new Fill its Main.
TEST_F(PartKeyMeter, SectionMetersEndAtAnUnknownKindAndGiveEveryFillItsMain)
{
    constexpr int kMainD = 3, kFillDD = 7;
    seamLog().playPosition = 1920;
    ASSERT_FALSE(present(kMainC) || present(kMainD) || present(kFillCC) || present(kFillDD));
    editor.editSectionBeat({{3, 4, kFillCC}, {3, 4, 21}, {3, 4, kFillDD}}, kFillCC);
    EXPECT_EQ(stack.count(), 1) << "what went before the unknown kind is one step";
    EXPECT_TRUE(present(kFillCC));
    EXPECT_FALSE(present(kMainC));
    EXPECT_FALSE(present(kFillDD));
    stack.undo();
    editor.editSectionBeat({{3, 4, kFillCC}, {3, 4, kFillDD}}, kFillCC);
    for (int kind : {kFillCC, kMainC, kFillDD, kMainD})
        EXPECT_TRUE(present(kind)) << kind;
}

TEST_F(PartKeyMeter, VolumeResetsAndTypedVolumes)
{
    const std::string doc = document();
    editor.resetStyleVolume(kBass); // never edited: nothing
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_volume_reset")), 0);
    editor.beginEdit(SectionEditor::kEditVolume, kBass);
    editor.editStyleVolume(kBass, 128); // past the top: nothing
    EXPECT_EQ(stack.count(), 0);
    for (int v : {50, 60}) { // two typed values: one step
        editor.beginEdit(SectionEditor::kEditVolume, kBass);
        editor.editStyleVolume(kBass, v);
    }
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(core.getStylePartVolume(kBass), 60);
    editor.resetStyleVolume(16);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("edit_volume_reset")), 1);
    EXPECT_FALSE(core.isStylePartVolumeEdited(16));
    stack.undo();
    stack.undo();
    EXPECT_EQ(document(), doc);
    // The top volume is one.
    editor.beginEdit(SectionEditor::kEditVolume, kBass);
    editor.editStyleVolume(kBass, 127);
    EXPECT_EQ(core.getStylePartVolume(kBass), 127);
}

} // namespace
} // namespace tess::test
