// Switching the instrument family from the window: the menu's visibility
// table both ways, the question and the chooser on the way down, the undo
// step with its refresh, and a refused switch.
#include "ui/export/ExportFixture.h"

#include "editing/DetailEditWindow.h"

#include <QSignalSpy>
#include <QTimer>

namespace tess::test {
namespace {

class ModelModeSwitch : public ExportFixture {
protected:
    // Asks the engine for the range of kinds 0 to 3, the four Mains, and counts those that exist;
    // the range itself is not used. The composed song gives 4, and 2 after the way down.
    static int mainCount()
    {
        int n = 0;
        uint32_t s = 0;
        uint32_t e = 0;
        for (uint32_t kind = 0; kind < 4; ++kind)
            n += VelbrookCore::instance().getSectionRange(kind, s, e) ? 1 : 0;
        return n;
    }
    static std::vector<uint8_t> fourMainSong()
    {
        return SongComposer()
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
            .repeat("Main C", {"Dm", "G", "C", "A"}, 2, Groove::Sparse)
            .repeat("Main D", {"E", "Am", "D", "G"}, 2, Groove::Busy)
            .smf();
    }
    // Call this before the command that opens the chooser. The command blocks until the chooser is
    // answered, so the reply has to wait in the event queue, where the zero timer fires once the
    // chooser's loop runs. If no chooser is open by then, chooserShown becomes false and nothing
    // is tapped.
    void answerChooser(MainWindow& w, bool ok)
    {
        QTimer::singleShot(0, &w, [&w, ok, this] {
            chooserShown = w.sectionChooser() != nullptr;
            if (w.sectionChooser())
                ok ? w.sectionChooser()->onTapOK() : w.sectionChooser()->onTapCancel();
        });
    }
    bool chooserShown = false;
};

TEST_F(ModelModeSwitch, TheMenuFollowsTheModeBothWays)
{
    MainWindow w;
    struct Case {
        int mode;
        bool upper;
        QString setting;
        int variMode;
    };
    // The window starts in the upper family, so the first row already is a real switch, and the
    // third shows that the way down works again after coming back up. That makes the three undo
    // steps counted at the end.
    for (const Case& c : {Case{0, false, "Lidwen", 0}, Case{1, true, "Hoxley", 1}, Case{0, false, "Lidwen", 0}}) {
        ASSERT_NE(w.detailEditWindow(), nullptr);
        // Opened before each switch, so the check below can tell a window that was closed by the
        // switch from one that was never open.
        w.detailEditWindow()->setIsOpen(true);
        ASSERT_TRUE(w.setModelMode(c.mode));
        EXPECT_EQ(w.detailEditWindow()->isOpen(), c.upper) << "closed in the lower family";
        EXPECT_EQ(w.actionHoxleyMode->isChecked(), c.upper);
        EXPECT_EQ(w.actionLidwenMode->isChecked(), !c.upper);
        EXPECT_EQ(w.actionSave_Style_File_as_SFF->isVisible(), c.upper);
        EXPECT_EQ(w.actionSave_Style_File_as_SFFGE->isVisible(), c.upper);
        EXPECT_EQ(w.actionSave_Style_File->isVisible(), !c.upper);
        EXPECT_EQ(w.actionOpen_Detail_Edit_Window->isVisible(), c.upper);
        EXPECT_EQ(w.actionImport_Voice_List->isVisible(), c.upper);
        EXPECT_EQ(setting(QStringLiteral("model_mode")), c.setting);
        EXPECT_EQ(w.screenArrangement()->property("variMode").toInt(), c.variMode);
        EXPECT_EQ(w.appPreference()->getIsMutableStyleFileMaxSize(), c.upper);
    }
    EXPECT_EQ(w.undoStack()->count(), 3) << "each switch is one step, also without a song";
}

TEST_F(ModelModeSwitch, MenuCommandsAskOnlyOnTheWayDownAndSendTheirEvent)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("four.mid", fourMainSong()));
    ASSERT_EQ(mainCount(), 4);
    // Later counts are relative to this, so they do not depend on what opening the song left on
    // the stack.
    const int steps = w.undoStack()->count();
    clearRecordedUsageEvents(); // the start-up mode's event

    // The mode already current: nothing, no event.
    w.onActionHoxleyMode();
    EXPECT_EQ(events("model_mode_change"), 0);

    // "Don't Save", then Cancel in the chooser: nothing changes.
    answers = {QStringLiteral("Don't Save")};
    answerChooser(w, false);
    // The handler is called directly, so the check mark has to be moved by hand. The cancelled
    // switch must then move it back to the upper family.
    w.actionLidwenMode->setChecked(true); // what the click did to the group
    w.onActionLidwenMode();
    EXPECT_TRUE(chooserShown);
    EXPECT_TRUE(messages[0].startsWith("0:Current data will be converted"));
    EXPECT_TRUE(w.actionHoxleyMode->isChecked());
    EXPECT_TRUE(ModelModeList::instance().isHoxleyMode());
    EXPECT_EQ(w.undoStack()->count(), steps);
    // The event is sent although the switch was cancelled, and it carries the mode asked for, not
    // the one in force.
    EXPECT_EQ(lastEvent("model_mode_change")->values, (std::vector<std::string>{"ChangeByMenu", "Lidwen"}));

    // "Cancel" in the question: no chooser.
    chooserShown = false;
    answers = {QStringLiteral("Cancel")};
    w.onActionLidwenMode();
    EXPECT_FALSE(chooserShown);
    EXPECT_TRUE(ModelModeList::instance().isHoxleyMode());
    // Two attempts since the list was cleared, both cancelled, and each counted.
    EXPECT_EQ(events("model_mode_change"), 2);

    // "Don't Save" and OK: two Mains, one undo step.
    answers = {QStringLiteral("Don't Save")};
    // OK without touching the lists takes the two Mains the chooser preselects.
    answerChooser(w, true);
    w.onActionLidwenMode();
    EXPECT_TRUE(ModelModeList::instance().isLidwenMode());
    EXPECT_EQ(mainCount(), 2);
    EXPECT_EQ(w.undoStack()->count(), steps + 1);

    // Back up: no question, no chooser.
    messages.clear();
    chooserShown = false;
    w.onActionHoxleyMode();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(chooserShown);
    EXPECT_TRUE(ModelModeList::instance().isHoxleyMode());
    // The way up is a step of its own: one for the switch down, one for this.
    EXPECT_EQ(w.undoStack()->count(), steps + 2);
    EXPECT_EQ(lastEvent("model_mode_change")->values, (std::vector<std::string>{"ChangeByMenu", "Hoxley"}));
}

TEST_F(ModelModeSwitch, UndoBringsTheFourMainsBackAndRefreshes)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("four.mid", fourMainSong()));
    // Created after the song is open, so the counts below cover only the switch, its undo and its
    // redo.
    QSignalSpy modes(w.modelModeEditorObject(), &modelModeEditor::signalModlModeChanged);
    answerChooser(w, true);
    ASSERT_TRUE(w.setModelMode(ModelModeList::kLidwen));
    ASSERT_EQ(mainCount(), 2);
    ASSERT_EQ(modes.count(), 1);
    // The signal's argument is the new mode: 0 for the lower family, 1 for the upper.
    EXPECT_EQ(modes[0][0].toInt(), 0);

    // Values that the refresh after undo has to reset; without them the checks for 0 and false
    // could pass with no refresh at all.
    w.areaSelector()->begTime = 480;
    w.areaSelector()->sectionEditLabelVisible = true;
    w.undoStack()->undo();
    EXPECT_EQ(mainCount(), 4);
    ASSERT_EQ(modes.count(), 2);
    EXPECT_EQ(modes[1][0].toInt(), 1);
    EXPECT_TRUE(ModelModeList::instance().isHoxleyMode());
    EXPECT_TRUE(w.actionHoxleyMode->isChecked());
    EXPECT_EQ(w.areaSelector()->begTime, 0);
    EXPECT_FALSE(w.areaSelector()->sectionEditLabelVisible);

    w.undoStack()->redo();
    EXPECT_EQ(mainCount(), 2);
    EXPECT_TRUE(ModelModeList::instance().isLidwenMode());
    // The third signal comes from redo, which announces the mode just as the first switch did.
    EXPECT_EQ(modes[2][0].toInt(), 0);
}

TEST_F(ModelModeSwitch, ARefusedSelectionKeepsThePairsAndPushesNothing)
{
    MainWindow w;
    scriptChooser(w);
    open(w, write("four.mid", fourMainSong()));
    VelbrookCore& core = VelbrookCore::instance();
    // Kept as a copy, so a change in the engine's list shows up in the comparison.
    const std::vector<tVariPair> pairs = core.getVariConvertInfo();
    const int steps = w.undoStack()->count();
    // Differs from the engine's list, so storing it before the mode is checked would be noticed.
    // Mode 7 is what gets the call refused.
    std::vector<tVariPair> other{{0, 3}};
    EXPECT_FALSE(w.modelModeEditorObject()->changeModelMode(7, other));
    EXPECT_EQ(core.getVariConvertInfo(), pairs);
    EXPECT_EQ(w.undoStack()->count(), steps);

    // The editor's own list passes through untouched.
    ASSERT_TRUE(w.modelModeEditorObject()->changeModelMode(ModelModeList::kHoxley, core.getVariConvertInfo()));
    EXPECT_EQ(core.getVariConvertInfo(), pairs);
    EXPECT_EQ(w.undoStack()->count(), steps) << "the mode already current makes no step";
}

} // namespace
} // namespace tess::test
