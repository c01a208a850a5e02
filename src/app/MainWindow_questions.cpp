// The two questions before work could be lost (switching to the lower
// instrument family, quitting) and the about box. GUI thread.
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "app/BusyScope.h"

#include "app/QMLDialog.h"
#include "app/ThemePalette.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

enum SaveAnswer : unsigned { kSave = 0, kDontSave = 1, kCancel = 2 };

unsigned askSaveFirst(QWidget* window, ScreenArrangement& arrangement, const char* text)
{
    const BusyScope waiting(arrangement);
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
        askSaveFirst(this, m_screenArrangement, "Current data will be converted, yet some may be lost in changing the Data Format.\n"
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
    if (!event)
        return;
    // A close while a command runs or a question waits is held back: the
    // user closes again once it is answered.
    if (busy()) {
        event->ignore();
        return;
    }
    if (!m_core->isSmfLoaded())
        return;
    const unsigned answer = askSaveFirst(this, m_screenArrangement, "Do you want to save the current data to a project file before quitting?");
    // Only a plain "Don't Save" or a written project lets the window go; any
    // other answer keeps it open with the work in it.
    if (answer == kDontSave || (answer == kSave && saveXmlZlibProject()))
        event->accept();
    else
        event->ignore();
}

void MainWindow::applyBusyGuard(bool isBusy)
{
    if (QMenuBar* bar = menuBar())
        bar->setEnabled(!isBusy);
    if (isBusy == m_busyFilterOn)
        return;
    m_busyFilterOn = isBusy;
    if (isBusy)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A menu shortcut (Ctrl+O, Ctrl+Shift+O, Ctrl+S, ...) is delivered to
    // its action; while busy it is dropped.
    if (event->type() == QEvent::Shortcut && busy() && qobject_cast<QAction*>(watched))
        return true;
    return QMainWindow::eventFilter(watched, event);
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
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Tessaline"), aboutText(), QMessageBox::Ok, this);
    box.setIconPixmap(windowIcon().pixmap(64)); // as QMessageBox::about shows it
    // Its one button is the primary one, on an accent face as on every page,
    // not the style's pale default button with its stock icon.
    if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
        const ThemeTokens& t = themeTokens(qEnvironmentVariable("TESSALINE_COLOR_SCHEME") == QLatin1String("light"));
        QPalette face = ok->palette();
        face.setColor(QPalette::Button, t.accent);
        face.setColor(QPalette::ButtonText, t.textOnAccent);
        ok->setPalette(face);
        ok->setIcon(QIcon());
        ok->setMinimumWidth(96);
    }
    box.exec();
}

} // namespace tess
