// The window's size and place: square on the easy screen, 16:9 on the edit
// screen, fitted into the desktop; only widths and the position are kept.
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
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

#include <functional>

#if __has_include(<xcb/xproto.h>)
#include <xcb/xproto.h>
#define TESS_HAVE_XCB_PROTO 1
#else
#define TESS_HAVE_XCB_PROTO 0
#endif

#include "app/MainWindow.h"
#include "app/OrvathSettings.h"

namespace tess {

namespace {

Q_LOGGING_CATEGORY(lcGeometry, "tess.geometry", QtWarningMsg)

constexpr int kBottomStrip = 22;

// Says when the window manager's frame around `native` may have changed: at
// the native window's expose, move and resize, and under X at the window
// manager's reparenting, configure and property notices (the frame's extents
// are a property of the window, and a frame that arrives without moving the
// window brings no other event). Each notice is passed on once Qt has taken
// it in, so the frame read then is the new one.
class FrameWatch : public QObject, public QAbstractNativeEventFilter {
public:
    FrameWatch(QWindow* native, std::function<void()> changed)
        : QObject(native), m_native(native), m_changed(std::move(changed))
    {
        native->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
            passOn();
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
#if TESS_HAVE_XCB_PROTO
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        xcb_window_t window = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY:
            window = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
            break;
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_REPARENT_NOTIFY:
            window = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window;
            break;
        default:
            return false;
        }
        if (window == m_native->winId())
            passOn();
#else
        (void)eventType;
        (void)message;
#endif
        return false;
    }

private:
    void passOn()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_queued = false;
                m_changed();
            },
            Qt::QueuedConnection);
    }

    QWindow* m_native;
    std::function<void()> m_changed;
    bool m_queued = false;
};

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
    // The window manager's frame is known once it has framed the shown
    // window; until then the window is placed as if it had none and placed
    // again when the frame arrives (refitFrameOntoDesktop).
    QWindow* native = isVisible() ? windowHandle() : nullptr;
    const QMargins frame = native ? native->frameMargins() : QMargins();
    m_placedFrame = frame;
    const WindowPlacement placed = fitWindowToDesktop(m_desktop, QPoint(m_geometry.x, m_geometry.y),
                                                      edit ? 1 : 0, edit ? m_geometry.editWidth : m_geometry.easyWidth,
                                                      frame);
    qDebug() << "fitMainWindowGeometryToDescTop:" << placed.framePos.x() << placed.framePos.y()
             << placed.size.width() << placed.size.height();
    if (frame.isNull()) {
        resize(placed.size);
        move(placed.framePos);
        return;
    }
    // The window's own place inside the frame, from the frame just read: the
    // widget's copy of the frame can still be an earlier one, and then a move
    // would land elsewhere or not at all. The frame's place is the one kept,
    // even when the window is there already and does not move.
    setGeometry(placed.clientRect(frame));
    saveWindowPosition(placed.framePos.x(), placed.framePos.y());
}

// A frame the window was not placed in (the first one, or one that changed
// as the window manager finished framing): place the window again, so the
// frame, title bar included, lies on the desktop at the stored place. A
// user's own move keeps the frame and so stays, and so does a maximized or
// full-screen window, whose frame the window manager changes on purpose.
// True when placed again.
bool MainWindow::refitFrameOntoDesktop()
{
    QWindow* native = windowHandle();
    const Qt::WindowStates chosen = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!isVisible() || !native || (windowState() & chosen))
        return false;
    const QMargins frame = native->frameMargins();
    if (frame.isNull() || frame == m_placedFrame)
        return false;
    qCDebug(lcGeometry) << "frame" << frame << "placed in" << m_placedFrame;
    fitMainWindowGeometryToDescTop();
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
    keepChordPaletteOverWindow();
    // The window manager frames the window after it is shown, and the frame
    // may settle in steps: place the window whenever its frame changes.
    if (QWindow* native = windowHandle())
        new FrameWatch(native, [this] { (void)refitFrameOntoDesktop(); });
    const int delay = firstShowDelayMs(m_constructionMs, QDateTime::currentMSecsSinceEpoch());
    QTimer::singleShot(delay, this, &MainWindow::signalFirstMidiConnection);
}

} // namespace tess
