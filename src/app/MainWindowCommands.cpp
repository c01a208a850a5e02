// The commands the window connects by signature. The command layer fills
// them in (and moves each to its own file); until then they do nothing.
#include "app/MainWindow.h"

namespace tess {

void MainWindow::clickedViewChkTrk(QModelIndex)
{
}

void MainWindow::releasedBtnSetAllTrk()
{
}

void MainWindow::releasedBtnClrAllTrk()
{
}

} // namespace tess
