// The detail windows in the real window: a table cell opens the parameter
// popup on its column and row, the re-analysis frame (progress, busy status,
// refresh), and the developer "Analyze".
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterModel.h"
#include "editing/DetailParameterWindow.h"
#include "editing/PartAssignTableModel.h"
#include "editing/ReanalyzeSettingWindow.h"
#include "engine/ModelModeList.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "editing/SMFMixerModel.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfWrapper.h"
#include "support/ProjectState.h"
#include "ui/editing/EditFixture.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess {
namespace {

// An item by its object name among the visual children.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    // Lets the recursion and the callers pass a missing item without a check of their own.
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    // Searches depth first and stops at the first match. It follows visual children, since items
    // made by a QML delegate need not be found among the QObject children.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// Runs the detail windows inside a real MainWindow on the process-wide core. A test loads the
// composed song if it needs one, builds the window, and then acts through mouse clicks, slots or
// the windows' own methods. Dialogs are answered by a hook and recorded, so none waits for a user.
// Core, hook and recorded requests are shared by the whole process, which is why they are reset
// around each test.
class DetailWindowPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::freshSettings();
        QMLDialog::clearRecordedRequests();
        // Answers "OK" to whatever is asked; the request is still recorded, so messages() can
        // check its text.
        QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("OK"); });
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley);
    }
    void TearDown() override
    {
        // The hook is static and would otherwise stay in force for later tests.
        QMLDialog::setAnswerHook({});
        VelbrookCore::instance().clear();
    }
    // An ASSERT in a helper leaves only the helper: after a failed load the calling test still
    // runs on, with the failure recorded.
    static void loadSong()
    {
        VelbrookCore& core = VelbrookCore::instance();
        const test::SongComposer song = test::editSong();
        ASSERT_EQ(core.loadSmfBytes(song.smf(), u"edit"), kOk);
        // Fills the analysis results straight into the engine, so the tests have sections and
        // tracks without running the analysis first.
        ASSERT_EQ(test::fillAnalysis(core.engine, song), kOk);
    }
    static QStringList messages()
    {
        // Only the message texts, in the order the dialogs were asked for.
        QStringList out;
        for (const QMLDialog::Request& r : QMLDialog::recordedRequests())
            out << r.message;
        return out;
    }
};

TEST_F(DetailWindowPages, CellOpensTheParameterPopupOnItsColumnAndRow)
{
    loadSong();
    MainWindow window;
    window.show();
    window.refreshDetailWindows();
    window.slotOpenDetailEditWindow();
    ASSERT_TRUE(window.detailEditWindow()->isOpen());
    // Gives the QML loader the chance to create and show its page before it is looked up.
    QCoreApplication::processEvents();
    // The loader's item is a window of its own, so the click below has to go to that window and
    // not to the main one.
    auto* page = qobject_cast<QQuickWindow*>(
        MainWindow::findQmlObject(window.quickWidget->rootObject(), QStringLiteral("detailEditLoader"))
            ->property("item")
            .value<QObject*>());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    // Cells are numbered along the rows, 15 columns wide: 31 is 2 * 15 + 1, which is column 1 and
    // row 2, the two indexes expected below.
    QQuickItem* cell = findItem(page->contentItem(), QStringLiteral("partCell31"));
    ASSERT_NE(cell, nullptr);
    QSignalSpy clicks(window.detailEditWindow()->tableModel(), &PartAssignTableModel::signalClickTbl);
    // The click takes window coordinates, so the centre of the cell is mapped from the cell to the
    // scene.
    QTest::mouseClick(page, Qt::LeftButton, {}, cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)).toPoint());
    DetailEdit::DetailParameterWindow* parameter = window.detailParameterWindow();
    EXPECT_TRUE(parameter->isOpen());
    EXPECT_EQ(parameter->model()->intValue("sectionNamesIndex"), 1);
    EXPECT_EQ(parameter->model()->intValue("trackIndex"), 2);
    // The page opens the popup directly; the table's click signal is not part of this path.
    EXPECT_EQ(clicks.count(), 0);

    // OK with nothing altered closes the popup and leaves the document and
    // the history as they were.
    CXmlTree before;
    ASSERT_EQ(VelbrookCore::instance().saveSnapshot(before), kOk);
    parameter->onTapOKButton();
    EXPECT_FALSE(parameter->isOpen());
    EXPECT_EQ(window.undoStack()->count(), 0);
    CXmlTree after;
    ASSERT_EQ(VelbrookCore::instance().saveSnapshot(after), kOk);
    // Comparing the whole saved text also catches a change in a field that no test names.
    EXPECT_EQ(after.text, before.text);
}

TEST_F(DetailWindowPages, OpenCellIgnoresCellsOutsideTheTable)
{
    MainWindow window;
    DetailEdit::DetailParameterWindow* parameter = window.detailParameterWindow();
    // The table has 15 * 16 = 240 cells, so 240 is the first number past its end.
    parameter->openCell(240);
    parameter->openCell(-1);
    EXPECT_FALSE(parameter->isOpen());
    // 239 is 15 * 15 + 14, the last cell: column 14 and row 15. No song is loaded, and the popup
    // still takes the position.
    parameter->openCell(239);
    EXPECT_EQ(parameter->model()->intValue("sectionNamesIndex"), 14);
    EXPECT_EQ(parameter->model()->intValue("trackIndex"), 15);
}

TEST_F(DetailWindowPages, ReanalysisFrame)
{
    loadSong();
    MainWindow window;
    window.refreshDetailWindows();
    ScreenArrangement& arrangement = *window.screenArrangement();
    DetailEdit::ReanalyzeSettingWindow* reanalysis = window.reanalyzeSettingWindow();
    ASSERT_NE(reanalysis, nullptr);
    // Opened beforehand, so that the check below can see the re-analysis close it.
    window.detailParameterWindow()->open();

    // Loads the marks from the tracks first, as the button writes the models' marks back to them.
    reanalysis->update();
    reanalysis->onTapReanalyeButton();
    EXPECT_EQ(window.undoStack()->count(), 1);
    EXPECT_EQ(arrangement.uiStatus(), 0);       // the busy status is gone again
    EXPECT_EQ(arrangement.easyPageNo(), 3);
    EXPECT_FALSE(window.detailParameterWindow()->isOpen());
    EXPECT_FALSE(arrangement.showEditViewProgress());

    // The undo's finish comes without a start: nothing to pop, page 3 again.
    arrangement.setUiStatus(3);
    window.undoStack()->undo();
    EXPECT_EQ(arrangement.uiStatus(), 3);
    EXPECT_EQ(arrangement.easyPageNo(), 3);
    // An undone step stays in the history for redo, so the count does not fall.
    EXPECT_EQ(window.undoStack()->count(), 1);
    // Takes back the status this test set by hand.
    arrangement.setUiStatus(0);
}

TEST_F(DetailWindowPages, BusyWhileTheAnalysisRuns)
{
    loadSong();
    MainWindow window;
    ScreenArrangement& arrangement = *window.screenArrangement();
    // The slots are called directly because the button's run starts and finishes within one call,
    // leaving no moment to see the busy status.
    window.slotStartReanalyze();
    EXPECT_EQ(arrangement.uiStatus(), 1);
    EXPECT_EQ(arrangement.easyPageNo(), 2);
    // If the second start pushed the status again, the single finish below would leave it at 1.
    window.slotStartReanalyze(); // pushed once
    window.slotFinishReanalyze();
    EXPECT_EQ(arrangement.uiStatus(), 0);
}

TEST_F(DetailWindowPages, MixerEditsReachThePlayingSong)
{
    loadSong();
    VelbrookCore& core = VelbrookCore::instance();
    // The sequencer plays a single-track image of the song, which has to be built before the
    // start.
    ASSERT_EQ(CSmfWrapper(&core.engine.smf).toSingleTrack(core.engine.SmfForPlay), kOk);
    MainWindow window;
    window.refreshDetailWindows();
    // The end time is set from the song's length before playing starts.
    LF_Smf_SetEndTime(static_cast<uint32_t>(core.getSongLength()));
    ASSERT_EQ(LF_Smf_Start(), 0);
    window.slotOpenDetailEditWindow();
    DetailEdit::SMFMixerModel& mixer = *window.detailEditWindow()->mixerModel();
    // Each edit is written under the sequencer's lock and sent after it.
    mixer.updateVolume(1, 30);
    mixer.updatePro(1, 12);
    mixer.updateReset(1);
    // Cancel takes the edits back while the song plays; the edited volume must equal the original
    // again, and playing must not have stopped.
    mixer.onTapCancelButton();
    EXPECT_TRUE(midiMngrIsPlaying());
    EXPECT_EQ(core.getSmfMixer()->mixEdit[1].volume, core.getSmfMixer()->mixOrg[1].volume);
    (void)LF_Smf_Stop();
}

TEST_F(DetailWindowPages, DeveloperAnalyze)
{
    MainWindow window;
    // Without an opened file the button stops at its first check: it shows a message and loads
    // nothing.
    window.releasedBtnAnalyze();
    EXPECT_EQ(messages(), QStringList{"no file is specified!"});
    EXPECT_FALSE(VelbrookCore::instance().isSmfLoaded());

    // A file name but no song in the engine: the analysis fails.
    QMLDialog::clearRecordedRequests();
    // The name alone passes that first check, so the failure now comes from the analysis itself.
    window.openedFiles = QStringList{"song.mid"};
    window.releasedBtnAnalyze();
    EXPECT_EQ(messages(), QStringList{"error in analyzing process"});
}

} // namespace
} // namespace tess
