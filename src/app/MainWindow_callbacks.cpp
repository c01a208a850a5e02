// The engine's progress report and the window's 10 ms timer: the progress
// moves the page's display, the timer opens the files the desktop and the
// command line handed over and tells of settings set aside.
#include "app/MainWindow.h"

#include "app/OrvathSettings.h"
#include "app/QMLDialog.h"
#include "app/STYUiLogicLoad.h"
#include "viewmodels/LiveChord.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimerEvent>
#include <QUrl>

namespace tess {

namespace {
Q_LOGGING_CATEGORY(lcProgress, "tess.progress", QtWarningMsg)
int g_engineWorkDepth = 0; // GUI thread
} // namespace

bool MainWindow::isInsideEngineWork()
{
    return g_engineWorkDepth > 0;
}

void MainWindow::reportEngineProgress(int32_t step, int32_t total)
{
    qCDebug(lcProgress).nospace() << "cpp onProgress_callback() 2 [" << step << "/" << total << "]";
    m_progressInfo.report(step, total, progressFileIndex, progressFileCount);
    // The page repaints and timers tick while the engine works, but no
    // click, key or drop reaches an engine in the middle of a change; the
    // busy status the open pushed stays until the open pops it.
    ++g_engineWorkDepth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --g_engineWorkDepth;
}

void MainWindow::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_timerId) {
        QMainWindow::timerEvent(e);
        return;
    }
    (void)LiveChord_Poll(); // always 0
    // While a load or any other command runs or a question waits (all run
    // the event loop) the files and the notice wait for a tick after it.
    if (m_openInProgress || busy() || STYUiLogic_IsLoading())
        return;
    if (const QString aside = OrvathSettings::takeSetAsideFile(); !aside.isEmpty()) {
        showMessage(QMLDialog::kNotice,
                    QStringLiteral("The settings file was larger than Tessaline ever writes one, so it was set "
                                   "aside as:\n%1\nTessaline kept its own settings from it.")
                        .arg(aside));
    }
    if (m_filesToOpen.isEmpty())
        return;
    QList<QUrl> urls;
    for (const QString& path : std::as_const(m_filesToOpen))
        urls.append(QUrl::fromLocalFile(path));
    m_filesToOpen.clear();
    (void)processOpenFiles(0, urls); // the road reports its own failures
}

} // namespace tess
