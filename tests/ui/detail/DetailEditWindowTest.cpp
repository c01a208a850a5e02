// The detail-edit window: opening, OK as one undo step, the part moves of
// OK, Cancel, and do, undo, redo over the document text.
#include "DetailFixture.h"

#include "editing/PartAssignTableModel.h"
#include "editing/PartChSettingModel.h"
#include "editing/SMFMixerModel.h"

namespace tess::test {
namespace {

using DetailEdit::DetailEditWindow;

class DetailEditWindowTest : public DetailFixture {};

TEST_F(DetailEditWindowTest, OkWithoutChangeClosesWithoutAStep)
{
    const std::string before = document();
    QSignalSpy openClose(detail.get(), &DetailEditWindow::openCloseChanged);
    detail->open();
    ASSERT_TRUE(detail->isOpen());
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_edit_open")), 1);
    detail->mixerModel()->onTapOKButton();
    EXPECT_FALSE(detail->isOpen());
    EXPECT_EQ(openClose.count(), 2);
    EXPECT_EQ(stack.count(), 0) << "a step that would undo nothing";
    EXPECT_EQ(document(), before);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_edit_on_tap_ok")), 1);
    // Enter again after the window closed commits nothing, and keeps a style
    // volume set since, as it keeps the mixer.
    core.setStylePartVolume(10, 33);
    const mixerEditorForSmf songMixer = *core.getSmfMixer();
    detail->onTapOkButton();
    detail->mixerModel()->onTapOKButton();
    detail->mixerModel()->onTapCancelButton();
    EXPECT_EQ(core.getStylePartVolume(10), 33);
    EXPECT_EQ(core.getSmfMixer()->mixEdit, songMixer.mixEdit);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_edit_on_tap_ok")), 1);
}

TEST_F(DetailEditWindowTest, SecondOpenKeepsTheFirstSnapshot)
{
    const std::string atOpen = document();
    detail->open();
    detail->mixerModel()->updateVolume(4, 33);
    detail->open(); // already open: nothing is taken again
    EXPECT_EQ(seamLog().eventCount(QStringLiteral("detail_edit_open")), 1);
    EXPECT_EQ(core.getSmfMixer()->mixEdit[4].volume, 33);

    QSignalSpy cancel(detail.get(), &DetailEditWindow::signalCancelButton);
    detail->mixerModel()->onTapCancelButton();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_FALSE(detail->isOpen());
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(document(), atOpen); // the mixer as it was at the first opening
}

TEST_F(DetailEditWindowTest, OkMovesThePartPerPresentSection)
{
    // Channel 4 does not play in Main B; channel 2 has Bass everywhere.
    track(1, 3).asgn.atri = 0;
    const uint8_t volumeBefore = core.getSmfMixer()->mixEdit[3].volume;
    detail->open();
    detail->mixerModel()->updateVolume(3, 50);
    detail->partModel()->setChPartList(3, 2); // Bass for channel 4
    ASSERT_EQ(detail->partModel()->getSelectedPartList(), QList<int>{10});
    const std::string beforeOk = document();
    detail->mixerModel()->onTapOKButton();

    struct Case {
        int kind, ch, part;
    };
    const Case cases[] = {
        {0, 3, 10}, {0, 1, 16},  // Main A: the part moved
        {4, 3, 10}, {4, 1, 16},  // Fill In AA
        {12, 3, 10}, {12, 1, 16}, // Ending A
        {1, 1, 16}, {1, 3, 14},  // Main B: taken away, nobody gets it
    };
    for (const Case& c : cases)
        EXPECT_EQ(partOf(c.kind, c.ch), c.part) << c.kind << " " << c.ch;
    // Choices back to none, no cell greyed.
    EXPECT_TRUE(detail->partModel()->getSelectedPartList().isEmpty());
    EXPECT_FALSE(detail->tableModel()->isRemoveScheduledColor().contains(true));

    const std::string afterOk = document();
    EXPECT_NE(afterOk, beforeOk);
    stack.undo();
    EXPECT_EQ(partOf(0, 1), 10);
    EXPECT_EQ(core.getSmfMixer()->mixEdit[3].volume, volumeBefore); // the mixer edit too
    stack.redo();
    EXPECT_EQ(document(), afterOk);
    stack.undo();
    stack.redo();
    EXPECT_EQ(document(), afterOk);
}

// OK takes the part moves and the channel volumes into the style's parts; the
// part volumes set on the edit screen stay edited, as set where the part's
// analysed volume stayed.
TEST_F(DetailEditWindowTest, OkKeepsThePartVolumesSetOnTheEditScreen)
{
    core.setStylePartVolume(8, 40);
    core.setStylePartVolume(10, 50);
    const auto base = [&](uint8_t part) {
        return core.getMixer()->getStyleMixer().mixOrg[kStyleMixWholeRow][part - 8u].volume;
    };
    const uint8_t rhythmBase = base(8);
    detail->open();
    detail->mixerModel()->updateVolume(3, 50);
    detail->partModel()->setChPartList(3, 2); // Bass for channel 4
    detail->mixerModel()->onTapOKButton();
    ASSERT_EQ(stack.count(), 1);
    ASSERT_EQ(base(8), rhythmBase);
    EXPECT_EQ(core.getStylePartVolume(8), 40);
    EXPECT_EQ(core.isStylePartVolumeEdited(8), 1);
    EXPECT_EQ(core.isStylePartVolumeEdited(10), 1);
    EXPECT_NE(core.getStylePartVolume(10), base(10));
    stack.undo();
    EXPECT_EQ(core.getStylePartVolume(10), 50);
}

TEST_F(DetailEditWindowTest, CommandRefreshesInOrder)
{
    detail->open();
    detail->mixerModel()->updateVolume(5, 20);
    detail->mixerModel()->onTapOKButton();
    QSignalSpy cancel(detail.get(), &DetailEditWindow::signalCancelButton);
    QSignalSpy models(detail->mixerModel(), &DetailEdit::SMFMixerModel::volumesChanged);
    views.calls.clear();
    host.stops = 0;
    stack.undo();
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(models.count(), 1);
    EXPECT_EQ(views.calls, (QStringList{"P", "L"}));
    EXPECT_EQ(host.stops, 1); // the style stops before the restore
    EXPECT_TRUE(seamLog().calls.isEmpty()); // the song plays on
}

TEST_F(DetailEditWindowTest, BeforeStateIsTheCommandInForce)
{
    // Index above 0: the before state is the after state of the command
    // below the index, whatever the engine holds.
    detail->open();
    detail->mixerModel()->updateVolume(5, 20);
    detail->mixerModel()->onTapOKButton();
    const std::string afterFirst = document();
    detail->open();
    detail->mixerModel()->updateVolume(6, 12);
    detail->mixerModel()->onTapOKButton();
    ASSERT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_EQ(document(), afterFirst);
}

} // namespace
} // namespace tess::test
