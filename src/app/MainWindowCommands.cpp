// The commands the window connects by signature. The command layer fills
// them in (and moves each to its own file); until then they do nothing.
#include "app/MainWindow.h"

namespace tess {

void MainWindow::releasedBtnExportSTY()
{
}

void MainWindow::onActionSaveStyAsSff1_0()
{
}

void MainWindow::onActionSaveXmlZlibProject()
{
}

void MainWindow::onActionExportMarkerTemplate()
{
}

void MainWindow::onActionSaveXmlProject()
{
}

void MainWindow::onActionSaveProject()
{
}

void MainWindow::onActionImportVoiceList()
{
}

void MainWindow::onActionHoxleyMode()
{
}

void MainWindow::onActionLidwenMode()
{
}

void MainWindow::onActionOpenManual()
{
}

void MainWindow::onActionOpenPrivacyStatement()
{
}

void MainWindow::clickedViewChkTrk(QModelIndex)
{
}

void MainWindow::releasedBtnSetAllTrk()
{
}

void MainWindow::releasedBtnClrAllTrk()
{
}

void MainWindow::releasedBtnExportSEQ()
{
}

void MainWindow::releasedBtnImportSEQ()
{
}


















void MainWindow::updateActionModelMode(int)
{
}



void MainWindow::receiveFile1DoubleClicked()
{
}

void MainWindow::updateRecentFileMenu()
{
}

bool MainWindow::saveXmlZlibProject()
{
    return false;
}

} // namespace tess
