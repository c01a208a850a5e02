// AUDSEAM: stand-ins until the audition control lands.
#include "app/MainWindow.h"

namespace tess {

void MainWindow::OnPrepareAuditionForSectionPlay(const void*) {}
void MainWindow::OnStopSectionPlay() {}
void MainWindow::changeSectionButtonColor(uint8_t, uint8_t) {}
void MainWindow::updateSectionButtons() {}

} // namespace tess
