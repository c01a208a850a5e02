// The two questions before work could be lost (switching to the lower
// instrument family, quitting) and the about box. GUI thread.
#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QMessageBox>

#include "app/QMLDialog.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

enum SaveAnswer : unsigned { kSave = 0, kDontSave = 1, kCancel = 2 };

unsigned askSaveFirst(QWidget* window, const char* text)
{
    window->show();
    window->raise();
    window->activateWindow();
    return QMLDialog::ShowChoiceDialog(QMLDialog::kQuestion, "Tessaline", text, {"Save", "Don't Save", "Cancel"},
                                       "Save");
}

} // namespace

bool MainWindow::askSaveBeforeModelModeChange()
{
    if (!m_core->isSmfLoaded())
        return true;
    const unsigned answer =
        askSaveFirst(this, "Current data will be converted, yet some may be lost in changing the Data Format.\n"
                           "Save before changing the mode (to keep the latest in current format)?");
    if (answer == kSave) {
        if (!saveXmlZlibProject())
            return false; // the file dialog was cancelled or the save failed
        LF_Log_EventKeyValue("project_save", "Method", "MainWindow::onActionSaveXmlZlibProject");
        return true;
    }
    return answer == kDontSave;
}

void MainWindow::askSaveBeforeQuit(QCloseEvent* event)
{
    if (!event || !m_core->isSmfLoaded())
        return;
    const unsigned answer = askSaveFirst(this, "Do you want to save the current data to a project file before quitting?");
    // Only a plain "Don't Save" or a written project lets the window go; any
    // other answer keeps it open with the work in it.
    if (answer == kDontSave || (answer == kSave && saveXmlZlibProject()))
        event->accept();
    else
        event->ignore();
}

QString MainWindow::aboutText()
{
    return QStringLiteral("<h3>About Tessaline</h3><p>Version: %1<p><p>"
                          "<p>Copyright (C) Korvane Corp. Tessaline is provided as is, without warranty of any "
                          "kind; the voices of its built-in synthesizer may be used only with this program.</p>")
        .arg(QLatin1String(kProgramVersion));
}

void MainWindow::about()
{
    QMessageBox::about(this, QStringLiteral("About Tessaline"), aboutText());
}

} // namespace tess
