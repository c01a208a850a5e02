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

void MainWindow::toggledBtnSecPlay(bool)
{
}

void MainWindow::toggledBtnSecPlayMA(bool)
{
}

void MainWindow::toggledBtnSecPlayMB(bool)
{
}

void MainWindow::toggledBtnSecPlayMC(bool)
{
}

void MainWindow::toggledBtnSecPlayMD(bool)
{
}

void MainWindow::toggledBtnSecPlayFAA(bool)
{
}

void MainWindow::toggledBtnSecPlayFBB(bool)
{
}

void MainWindow::toggledBtnSecPlayFCC(bool)
{
}

void MainWindow::toggledBtnSecPlayFDD(bool)
{
}

void MainWindow::toggledBtnSecPlayFBA(bool)
{
}

void MainWindow::toggledBtnSecPlayIA(bool)
{
}

void MainWindow::toggledBtnSecPlayIB(bool)
{
}

void MainWindow::toggledBtnSecPlayIC(bool)
{
}

void MainWindow::toggledBtnSecPlayEA(bool)
{
}

void MainWindow::toggledBtnSecPlayEB(bool)
{
}

void MainWindow::toggledBtnSecPlayEC(bool)
{
}

void MainWindow::slotSectionChange(int, int)
{
}

void MainWindow::updateActionModelMode(int)
{
}

void MainWindow::onStylePlay(unsigned char)
{
}

void MainWindow::onSetStyleSectionReserve(unsigned char, unsigned char)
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
