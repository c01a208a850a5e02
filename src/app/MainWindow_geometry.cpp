// The window's size and place: square on the easy screen, 16:9 on the edit
// screen, fitted into the desktop; only widths and the position are kept.
#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"

namespace tess {

namespace {

Q_LOGGING_CATEGORY(lcGeometry, "tess.geometry", QtWarningMsg)

constexpr int kBottomStrip = 22;

bool isEditScreen(const ScreenArrangement& arrangement)
{
    return arrangement.ftMode() == 1;
}

} // namespace

void MainWindow::fitAllWindowToPrimaryDisplay(const QRect& rect)
{
    updateMainGeometry(rect);
    loadWindowGeometry();
    calcMaxWindowSize();
    updateWindowSizeLimits();
    fitMainWindowGeometryToDescTop();
    ScreenArrangement::setAllCurrentDisplays(rect);
    m_screenArrangement.loadChordPaletteGeometry();
    m_screenArrangement.loadDetailEditGeometry();
    m_screenArrangement.fitChordPaletteGeometryToDesctop();
    m_screenArrangement.fitDetailEditGeometryToDesctop();
    m_screenArrangement.updateChordPaletteMaxWidth();
    m_screenArrangement.updateDetailEditMaxWidth();
}

void MainWindow::loadWindowGeometry()
{
    // Bad values are not taken (and so not written back): each keeps its default.
    OrvathSettings settings;
    const auto take = [&settings](const char* key, int* value, auto usable) {
        int stored = *value;
        if (settings.getInt(QString::fromLatin1(key), &stored) && usable(stored))
            *value = stored;
    };
    take("sMainWindowX", &m_geometry.x, storedPositionUsable);
    take("sMainWindowY", &m_geometry.y, storedPositionUsable);
    take("sWidthEasy", &m_geometry.easyWidth, [](int w) { return storedWidthUsable(0, w); });
    take("sWidthEdit", &m_geometry.editWidth, [](int w) { return storedWidthUsable(1, w); });
    qDebug() << "loadPaletteGeometry" << m_geometry.x << m_geometry.y << m_geometry.easyWidth << m_geometry.editWidth;
}

void MainWindow::calcMaxWindowSize()
{
    m_sizeLimits = tess::calcMaxWindowSize(m_desktop, m_titlebarHeight);
    qCDebug(lcGeometry) << "maxWidthEasy" << m_sizeLimits.maxWidthEasy << "maxWidthEdit" << m_sizeLimits.maxWidthEdit
                        << "maxHeightEdit" << m_sizeLimits.maxHeightEdit;
}

void MainWindow::updateWindowSizeLimits()
{
    const SizeRange range = windowSizeLimits(m_screenArrangement.ftMode(), m_sizeLimits);
    if (!range.valid)
        return;
    setMinimumSize(range.minimum);
    setMaximumSize(range.maximum);
    qCDebug(lcGeometry) << "setMaximumSize" << range.maximum;
}

void MainWindow::fitMainWindowGeometryToDescTop()
{
    const bool edit = isEditScreen(m_screenArrangement);
    // The window manager's frame is known once the window is shown; until
    // then the window is placed as if it had none and placed again when the
    // frame shows (refitFrameOntoDesktop).
    QWindow* native = isVisible() ? windowHandle() : nullptr;
    const QMargins frame = native ? native->frameMargins() : QMargins();
    m_framePlacementPending = frame.isNull();
    const WindowPlacement placed = fitWindowToDesktop(m_desktop, QPoint(m_geometry.x, m_geometry.y),
                                                      edit ? 1 : 0, edit ? m_geometry.editWidth : m_geometry.easyWidth,
                                                      frame);
    qDebug() << "fitMainWindowGeometryToDescTop:" << placed.framePos.x() << placed.framePos.y()
             << placed.size.width() << placed.size.height();
    resize(placed.size);
    move(placed.framePos);
}

// A window manager that frames the window after it was placed may leave the
// title bar above the desktop: once the frame is known, place the window
// again with the frame's own size (once, so a user's own move stays).
bool MainWindow::refitFrameOntoDesktop()
{
    if (!m_framePlacementPending || !isVisible() || !windowHandle())
        return false;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return false;
    m_framePlacementPending = false;
    if (m_desktop.contains(frameGeometry()))
        return false;
    QMetaObject::invokeMethod(this, &MainWindow::fitMainWindowGeometryToDescTop, Qt::QueuedConnection);
    return true;
}

void MainWindow::fitQuickWidgetGeometry()
{
    if (!quickWidget)
        return;
    const QSize client = centralWidget() ? centralWidget()->size() : size();
    quickWidget->setGeometry(0, 0, client.width(), std::max(0, client.height() - kBottomStrip));
}

void MainWindow::saveWindowPosition(int left, int top)
{
    OrvathSettings settings;
    (void)settings.setInt(QStringLiteral("sMainWindowX"), &left);
    (void)settings.setInt(QStringLiteral("sMainWindowY"), &top);
}

void MainWindow::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    if (refitFrameOntoDesktop())
        return; // a place off the desktop is not kept
    saveWindowPosition(x(), y());
}

// The user drags only the width: the height follows the screen's aspect
// plus the menu bar, and the width is kept per screen.
void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    const int ftMode = m_screenArrangement.ftMode();
    const int w = resizedWidth(ftMode, e->size().width(), m_firstResizePending, m_geometry.easyWidth,
                               m_geometry.editWidth, m_sizeLimits);
    m_firstResizePending = false;
    const QSize wanted = windowSizeForWidth(ftMode, w);
    if (size() != wanted)
        resize(wanted);
    OrvathSettings settings;
    if (ftMode == 1) {
        m_geometry.editWidth = w;
        m_screenArrangement.setEditScale(w / double(geometry::kDesignEditWidth));
        (void)settings.setInt(QStringLiteral("sWidthEdit"), &w);
    } else {
        m_geometry.easyWidth = w;
        m_screenArrangement.setEasyScale(w / double(geometry::kDesignEasyWidth));
        (void)settings.setInt(QStringLiteral("sWidthEasy"), &w);
    }
    fitQuickWidgetGeometry();
}

void MainWindow::slotFitForFtMode()
{
    const int ftMode = m_screenArrangement.ftMode();
    const QSize target = windowSizeForWidth(ftMode, ftMode == 1 ? m_geometry.editWidth : m_geometry.easyWidth);
    // Limits of the new screen set around the old size would resize the window
    // on their own, and that resize would be stored as the new screen's width:
    // widen them to hold both sizes, resize, then set the new screen's limits.
    setMinimumSize(minimumSize().boundedTo(target));
    setMaximumSize(maximumSize().expandedTo(target));
    resize(target);
    updateWindowSizeLimits();
    fitQuickWidgetGeometry();
}

void MainWindow::slotScreenChanged(QScreen* screen)
{
    qCDebug(lcGeometry) << "MainWindow ScreenChanged was slot " << screen;
    if (!screen)
        return;
    updateMainGeometry(screen->availableGeometry());
    calcMaxWindowSize();
    updateWindowSizeLimits();
}

void MainWindow::slotScreenVirtualGeometryChanged()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    qCDebug(lcGeometry) << "screenList:size " << screens.size();
    QScreen* primary = QGuiApplication::primaryScreen();
    QRect rect = primary ? primary->availableGeometry() : m_desktop;
    QPoint point = m_firstScreenTopLeft;
    if (QWindow* native = windowHandle(); native && native->screen())
        point = native->screen()->geometry().topLeft();
    for (QScreen* screen : screens) {
        if (screen->geometry().contains(point)) {
            rect = screen->availableGeometry();
            qCDebug(lcGeometry) << "hitDisplay " << screen->name() << point;
            break;
        }
        qCDebug(lcGeometry) << "NO hitDisplay " << screen->name() << point;
    }
    qCDebug(lcGeometry) << "availableGeometry " << rect;
    updateMainGeometry(rect);
    loadWindowGeometry();
    calcMaxWindowSize();
    updateWindowSizeLimits();
    fitMainWindowGeometryToDescTop();
    m_screenArrangement.screenChanged(0);
    m_screenArrangement.loadChordPaletteGeometry();
    m_screenArrangement.loadDetailEditGeometry();
    m_screenArrangement.fitChordPaletteGeometryToDesctop();
    m_screenArrangement.fitDetailEditGeometryToDesctop();
}

// The first MIDI connection waits until half a second after construction,
// so the page is up before the identity question can appear.
void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // The window manager frames the window some time after it is shown, and
    // nothing tells when: look for the frame a few times.
    auto* frameWatch = new QTimer(this);
    frameWatch->setInterval(100);
    connect(frameWatch, &QTimer::timeout, this, [this, frameWatch, looks = 0]() mutable {
        if (refitFrameOntoDesktop() || !m_framePlacementPending || ++looks >= 100) {
            frameWatch->stop();
            frameWatch->deleteLater();
        }
    });
    frameWatch->start();
    const int delay = firstShowDelayMs(m_constructionMs, QDateTime::currentMSecsSinceEpoch());
    QTimer::singleShot(delay, this, &MainWindow::signalFirstMidiConnection);
}

} // namespace tess
