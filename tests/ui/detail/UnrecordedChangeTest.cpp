// A change whose after snapshot cannot be taken is never left in the engine
// without its undo step: the detail windows put the before document back and
// say so. A missing start document is replaced at OK.
#include "DetailFixture.h"

#include "editing/DetailParameterModel.h"
#include "editing/PartChSettingModel.h"
#include "editing/SMFMixerModel.h"
#include "editing/TrackFlagModels.h"

namespace tess::test {
namespace {

int g_writesLeft = -1; // snapshots that succeed before they fail; -1 never fails

Result countedSnapshot(const VelbrookCore& core, std::string& text)
{
    if (g_writesLeft == 0)
        return fail(1);
    if (g_writesLeft > 0)
        --g_writesLeft;
    return core.saveSnapshotText(text);
}

class UnrecordedChange : public DetailFixture {
protected:
    void SetUp() override
    {
        DetailFixture::SetUp();
        saved = DetailEdit::snapshotWriter();
        DetailEdit::snapshotWriter() = &countedSnapshot;
        g_writesLeft = -1;
    }
    void TearDown() override
    {
        DetailEdit::snapshotWriter() = saved;
        DetailFixture::TearDown();
    }
    void failNextSnapshot() { g_writesLeft = 0; }
    void expectTakenBack(const std::string& before)
    {
        EXPECT_EQ(document(), before);
        EXPECT_EQ(stack.count(), 0);
        ASSERT_EQ(seamLog().messages.size(), 1u);
        EXPECT_EQ(seamLog().messages[0].kind, 3);
        EXPECT_EQ(seamLog().messages[0].text, "The change could not be recorded for undo and was taken back.");
    }
    DetailEdit::SnapshotWriter saved = nullptr;
};

TEST_F(UnrecordedChange, DetailEditOk)
{
    const std::string before = document();
    detail->open();
    detail->mixerModel()->updateVolume(3, 20);
    detail->partModel()->setChPartList(3, 2);
    failNextSnapshot();
    detail->mixerModel()->onTapOKButton();
    expectTakenBack(before);
    EXPECT_TRUE(detail->isOpen()); // the window shows the document it has now
    EXPECT_NE(detail->mixerModel()->volumeList().at(3), 20);
}

TEST_F(UnrecordedChange, DetailParameterOk)
{
    const std::string before = document();
    parameter->openCell(3 + 15 * 1);
    parameter->model()->mainZone_hiKeysUpdate(2);
    failNextSnapshot();
    parameter->onTapOKButton();
    expectTakenBack(before);
    EXPECT_TRUE(parameter->isOpen());
}

TEST_F(UnrecordedChange, Reanalysis)
{
    const std::string before = document();
    QSignalSpy finish(reanalysis.get(), &DetailEdit::ReanalyzeSettingWindow::signalFinishReanalyze);
    reanalysis->update();
    QList<bool> melody = reanalysis->melodyModel()->validities();
    melody[2] = true;
    reanalysis->melodyModel()->setValidities(melody);
    g_writesLeft = 1; // the before state, then the after state fails
    reanalysis->onTapReanalyeButton();
    expectTakenBack(before);
    EXPECT_EQ(finish.count(), 1); // the progress display still ends
}

TEST_F(UnrecordedChange, ReanalysisWithoutBeforeStateChangesNothing)
{
    const std::string before = document();
    QSignalSpy finish(reanalysis.get(), &DetailEdit::ReanalyzeSettingWindow::signalFinishReanalyze);
    failNextSnapshot();
    reanalysis->onTapReanalyeButton();
    EXPECT_EQ(document(), before);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(finish.count(), 1);
    EXPECT_TRUE(seamLog().calls.isEmpty()); // nothing stopped, nothing analysed
}

TEST_F(UnrecordedChange, StartDocumentMissing)
{
    // beginEdit(11) could not take the start document: OK takes a fresh one
    // (nothing reached the engine before OK), so undo does not restore an
    // empty document.
    const std::string before = document();
    parameter->open();
    parameter->model()->update(3, 1);
    failNextSnapshot();
    parameter->beginEdit(11, 0);
    g_writesLeft = -1;
    parameter->model()->mainZone_hiKeysUpdate(2);
    parameter->onTapOKButton();
    ASSERT_EQ(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(document(), before);
}

TEST_F(UnrecordedChange, FailedAnalysisIsReported)
{
    core.clear(); // no song: the analysis fails
    reanalysis->onTapReanalyeButton();
    ASSERT_FALSE(seamLog().messages.empty());
    EXPECT_EQ(seamLog().messages.back().kind, 3);
    EXPECT_EQ(seamLog().messages.back().text, "error in analyzing process");
}

} // namespace
} // namespace tess::test
