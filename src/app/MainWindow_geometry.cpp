// The window's size and place: square on the easy screen, 16:9 on the edit
// screen, fitted into the desktop; only widths and the position are kept.
#include <QDebug>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"

namespace tess {

namespace {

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

void MainWindow::calcMaxWindowSize() {}

void MainWindow::updateWindowSizeLimits()
{
    // The form's limits (640 x 640 up to 2000 x 1000) would refuse the
    // fitted sizes of small desktops and the 16:9 edit screen.
    setMinimumSize(kEasyFallbackWidth, kEasyFallbackWidth);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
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

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    fitQuickWidgetGeometry();
}

void MainWindow::slotFitForFtMode()
{
    fitMainWindowGeometryToDescTop();
}

void MainWindow::slotScreenVirtualGeometryChanged()
{
    if (QScreen* primary = QGuiApplication::primaryScreen())
        fitAllWindowToPrimaryDisplay(primary->availableGeometry());
}

void MainWindow::slotScreenChanged(QScreen* screen)
{
    Q_UNUSED(screen);
}

} // namespace tess
