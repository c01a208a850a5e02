// The window's events: file-open events from the desktop, the transport
// keys; and small operations of the commands.
#include <QFileOpenEvent>
#include <QKeyEvent>
#include <QTimerEvent>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicLoad.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "engine/VelbrookCore.h"

namespace tess {

void initTrkCfgPrmTable(tTrkCfgPrm* table)
{
    for (int i = 0; i < 16; ++i)
        table[i] = tTrkCfgPrm{};
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        // Honoured only in the first half second and while nothing loads.
        if (!songLoading && !busy() && !STYUiLogic_IsLoading() && QDateTime::currentDateTime() < m_fileOpenDeadline) {
            const auto* open = static_cast<QFileOpenEvent*>(e);
            (void)processOpenFiles(0, {QUrl::fromLocalFile(open->file())}); // the road reports its failures
            return true;
        }
        return QMainWindow::event(e);
    }
    if (e->type() == QEvent::KeyPress) {
        actionUndo->setEnabled(m_undoStack->canUndo());
        actionRedo->setEnabled(m_undoStack->canRedo());
    }
    return QMainWindow::event(e);
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    if (m_screenArrangement.uiStatus() != 0 || !m_core->isSmfLoaded())
        return;
    if (e->key() == Qt::Key_Shift)
        m_shiftHeld = true;
    if (e->key() == Qt::Key_Control)
        m_controlHeld = true;
    // The bar keys and Home move the song as the transport's buttons do.
    switch (e->key()) {
    case Qt::Key_Comma:
        return slotForQmlTransportEvent(QStringLiteral("back"));
    case Qt::Key_Period:
        return slotForQmlTransportEvent(QStringLiteral("ff"));
    case Qt::Key_Home:
        return slotForQmlTransportEvent(QStringLiteral("rewind"));
    case Qt::Key_Delete:
        return removeSelectedSectionFromKey();
    default:
        break;
    }
    if (e->key() != Qt::Key_Space)
        return;
    if (e->modifiers() & Qt::ShiftModifier)
        toggleSectionPlayFromKey();
    else
        toggleSmfPlayFromKey();
}

void MainWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Shift)
        m_shiftHeld = false;
    if (e->key() == Qt::Key_Control)
        m_controlHeld = false;
}

void MainWindow::toggleSectionPlayFromKey()
{
    if (m_sectionPlayInfo.isPlaying)
        stopStylePlay();
    else
        slotSectionChange(m_sectionViewModel.selectedSectionId(), m_sectionPlayInfo.loopMode ? 1 : 0);
}

// Delete that no focused label or chip took: the selected section goes as by
// the label menu's Remove, question and undo step included. The part panel
// holds the keys for its channel while shown.
void MainWindow::removeSelectedSectionFromKey()
{
    const int selected = m_sectionViewModel.selectedSectionId();
    if (m_screenArrangement.ftMode() != 1 || selected < 0 || m_partPanelViewModel.visible())
        return;
    m_sectionEditor.beginEdit(0, selected);
    m_sectionEditor.removeSection(selected);
}

void MainWindow::toggleSmfPlayFromKey()
{
    const bool play = !midiMngrIsPlaying();
    if (m_sectionPlayInfo.isPlaying) {
        m_sectionPlayInfo.isPlaying = false;
        emit m_sectionPlayInfo.isPlayingChanged();
    }
    // The button first, as the page's own play does: a start refused for
    // want of an output then puts it back.
    m_playerController.setPlaying(play);
    toggledBtnPlaySmf(play);
}

void MainWindow::slotUpdateEditMenu()
{
    actionUndo->setEnabled(m_undoStack->canUndo());
    actionRedo->setEnabled(m_undoStack->canRedo());
}

void MainWindow::showAnalysisProgress(int kind)
{
    if (kind != 0 && kind != 2)
        return;
    if (m_screenArrangement.ftMode() == 1) {
        m_screenArrangement.setShowEditViewProgress(true);
        return;
    }
    m_screenArrangement.setEasyPageNo(2);
    m_screenArrangement.setFtMode(0);
}

void MainWindow::hideAnalysisProgress()
{
    if (m_screenArrangement.ftMode() == 1)
        m_screenArrangement.setShowEditViewProgress(false);
    else
        m_screenArrangement.setEasyPageNo(1);
}

void MainWindow::setPlayPositionToViews(uint32_t tick)
{
    // The developer views' controller joins here when it is built.
    m_playerController.updateCurSeqPlayTime(tick);
}

bool MainWindow::checkPathLength(const QString& path)
{
    if (path.size() < 256)
        return true;
    (void)QMLDialog::ShowMessageDialog(
        QMLDialog::kError, "Tessaline",
        "File path is too long.\nSave the file in a higher folder or shorten the file name.", "OK", "OK");
    return false;
}

} // namespace tess
