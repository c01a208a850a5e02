// The detail-edit, detail-parameter and re-analysis windows: built once,
// wired to the window's commands, refreshed after an open.
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"
#include "editing/DetailEditWindow.h"
#include "editing/DetailParameterWindow.h"
#include "editing/ReanalyzeSettingWindow.h"

namespace tess {

// The order of construction matters: the parameter window takes the edit window as an argument, so
// the edit window is built first. The page engine must exist already, because its root context
// goes to both.
void MainWindow::initDetailEditWindows()
{
    QQmlContext* context = quickWidget->engine()->rootContext();
    m_detailEditWindow = std::make_shared<DetailEdit::DetailEditWindow>(context, m_undoStack, &m_playerController,
                                                                        &m_views, m_core);
    m_detailParameterWindow = std::make_shared<DetailEdit::DetailParameterWindow>(
        context, &m_views, m_detailEditWindow, m_undoStack, &m_playerController, m_core);
    // Both constructors received m_views before it knew the windows. Until this call its weak
    // pointers are empty and its requests to the detail windows are skipped.
    m_views.setDetailWindows(m_detailEditWindow, m_detailParameterWindow);
    for (const char* name :
         {"detailEditWindow", "detailEditWindow_melodyPartModel", "detailEditWindow_assignPartModel",
          "partAssignTableModel", "sectionPlayerModel", "smfMixerModel", "partChSettingModel",
          "detailParameterWindow", "detailParameterModel", "detailParameterDialog"})
        m_published.append(QString::fromLatin1(name));

    // Live mixer edits reach whichever player runs; Cancel resends the song's set-up.
    DetailEdit::DetailEditWindow* detail = m_detailEditWindow.get();
    // One signal feeds two slots; Qt calls them in the order they were connected, the song's
    // before the style's.
    connect(detail, &DetailEdit::DetailEditWindow::signalEdit, this, &MainWindow::slotEditFromSmfMixerToSmfPlay);
    connect(detail, &DetailEdit::DetailEditWindow::signalEdit, this, &MainWindow::slotEditFromSmfMixerToStylePlay);
    connect(detail, &DetailEdit::DetailEditWindow::signalCancelButton, this,
            &MainWindow::slotEditFromSmfMixerCancelButton);
    connect(detail, &DetailEdit::DetailEditWindow::signalClickTbl, this, &MainWindow::onDoubleClicked_MixerForSmf);

    // A voice list the user imported replaces the built-in one.
    const QString imported = OrvathSettings::getVoiceListPath();
    // The test is false for an empty path too, so without an imported list no import is tried.
    if (QFileInfo::exists(imported))
        (void)detail->importVoiceList(imported); // a bad file keeps the built-in list
}

// Shares the root context, undo stack and player controller with the detail windows, but is not
// handed to m_views, so requests made there do not reach it.
void MainWindow::initReanalyzeWindow()
{
    m_reanalyzeSettingWindow = std::make_shared<DetailEdit::ReanalyzeSettingWindow>(
        quickWidget->engine()->rootContext(), m_undoStack, &m_playerController, m_core);
    connect(m_reanalyzeSettingWindow.get(), &DetailEdit::ReanalyzeSettingWindow::signalStartReanalyze, this,
            &MainWindow::slotStartReanalyze);
    connect(m_reanalyzeSettingWindow.get(), &DetailEdit::ReanalyzeSettingWindow::signalFinishReanalyze, this,
            &MainWindow::slotFinishReanalyze);
}

// The edit window gets updated models, while the parameter window is closed instead. Each pointer
// is null until initDetailEditWindows has run.
void MainWindow::refreshDetailWindows()
{
    if (m_detailEditWindow)
        m_detailEditWindow->updateModels();
    if (m_detailParameterWindow)
        m_detailParameterWindow->close();
}

void MainWindow::slotOpenDetailEditWindow()
{
    // Returns before the arrangement is told, so nothing is raised that cannot open.
    if (!m_detailEditWindow)
        return;
    m_screenArrangement.raiseDetailEditWindow();
    m_detailEditWindow->open();
}

} // namespace tess
