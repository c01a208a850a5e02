// The frame of a re-analysis (progress, busy status, refresh of the pages)
// and the developer interface's plain "Analyze".
#include "app/MainWindow.h"
#include "devices/sequencer/SongTransport.h"
#include "editing/DetailEditProtocol.h"
#include "engine/VelbrookCore.h"

namespace tess {

namespace {
constexpr int kBusyStatus = 1;
constexpr uint32_t kPlainReanalysis = 16;
} // namespace

void MainWindow::slotStartReanalyze()
{
    showAnalysisProgress(2);
    // The progress hook runs the event loop: no drop or shortcut may start
    // another command meanwhile.
    if (!m_reanalyzeBusy) {
        m_screenArrangement.setUiStatus(kBusyStatus);
        m_reanalyzeBusy = true;
    }
}

void MainWindow::slotFinishReanalyze()
{
    finishOpen(2, true);
    m_sectionViewModel.updateAndSelectFirstSection();
    m_sectionLabelViewModel.updateForSection();
    m_screenArrangement.closeSectionPannel();
    DetailEdit::refreshStyleVolumes(*m_core, &m_playerController);
    refreshDetailWindows();
    if (m_reanalyzeBusy) {
        m_reanalyzeBusy = false;
        m_screenArrangement.setUiStatus(0);
    }
}

void MainWindow::releasedBtnAnalyze()
{
    if (openedFiles.isEmpty() && file1Info->toPlainText().isEmpty()) {
        showMessage(3, QStringLiteral("no file is specified!"));
        return;
    }
    // The analysis remakes the song image the song player walks.
    m_playerController.stylePlayStop();
    (void)LF_Smf_Stop();
    if (m_core->analyze(kPlainReanalysis, false)) {
        showMessage(3, QStringLiteral("error in analyzing process"));
        return;
    }
    m_auditionStyleOutdated = true;
}

} // namespace tess
