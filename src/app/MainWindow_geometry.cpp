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
constexpr int kEditFallbackWidth = 1280;
constexpr int kEasyFallbackWidth = 320;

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
    OrvathSettings settings;
    (void)settings.getInt(QStringLiteral("sMainWindowX"), &m_geometry.x);
    (void)settings.getInt(QStringLiteral("sMainWindowY"), &m_geometry.y);
    (void)settings.getInt(QStringLiteral("sWidthEasy"), &m_geometry.easyWidth);
    (void)settings.getInt(QStringLiteral("sWidthEdit"), &m_geometry.editWidth);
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
    const double ratio = edit ? 0.5625 : 1.0;
    int width = edit ? m_geometry.editWidth : m_geometry.easyWidth;
    int height = static_cast<int>(width * ratio);
    QRect candidate(m_geometry.x, m_geometry.y, width, height);
    if (!m_desktop.contains(candidate)) {
        candidate.moveTopLeft(m_desktop.topLeft());
        if (!m_desktop.contains(candidate)) {
            width = edit ? kEditFallbackWidth : kEasyFallbackWidth;
            height = static_cast<int>(width * ratio);
            candidate = QRect(m_desktop.topLeft(), QSize(width, height));
        }
    }
    qDebug() << "fitMainWindowGeometryToDescTop:" << candidate.left() << candidate.top() << candidate.width()
             << candidate.height();
    resize(candidate.width(), candidate.height());
    move(candidate.left(), candidate.top());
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
    const int delay = firstShowDelayMs(m_constructionMs, QDateTime::currentMSecsSinceEpoch());
    QTimer::singleShot(delay, this, &MainWindow::signalFirstMidiConnection);
}

} // namespace tess
