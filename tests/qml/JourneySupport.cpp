/*
 * Drives the real main window with synthetic input and turns the event loop while a caller looks
 * for items or waits on a condition. Searches walk the Qt Quick item tree, an item's local point
 * is turned into a point of the main window, and mouse and key gestures go to that window's
 * handle, while wheel and drop events go straight to a widget. The gestures end in settle, so the
 * page has had time to react before the caller looks again.
 */
#include "JourneySupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

#include "app/MainWindow.h"

namespace tess::journey {

namespace {

bool shown(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible())
            return false;
    return true;
}

// Depth first, a parent before its children and siblings in child order, so an outer item that
// matches wins over one inside it.
QQuickItem* search(QQuickItem* item, const std::function<bool(QQuickItem*)>& match)
{
    if (!item)
        return nullptr;
    if (shown(item) && match(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = search(child, match))
            return found;
    return nullptr;
}

} // namespace

QQuickItem* Hands::root() const
{
    return m_window.quickWidget->rootObject();
}

QQuickItem* Hands::find(const std::function<bool(QQuickItem*)>& match, QQuickItem* under) const
{
    // Popups (menus, the beat editor) live on the window's overlay, not
    // under the page's root.
    if (under)
        return search(under, match);
    if (QQuickItem* found = search(m_window.quickWidget->quickWindow()->contentItem(), match))
        return found;
    return nullptr;
}

QQuickItem* Hands::named(const QString& name, QQuickItem* under) const
{
    return find([&](QQuickItem* i) { return i->objectName() == name; }, under);
}

QPoint Hands::at(QQuickItem* item, QPointF local) const
{
    // Scene coordinates are the quick widget's own, so mapTo adds only the widget's offset inside
    // the main window.
    const QPointF scene = item->mapToScene(local);
    return m_window.quickWidget->mapTo(&m_window, scene.toPoint());
}

QPoint Hands::centre(QQuickItem* item) const
{
    return at(item, QPointF(item->width() / 2, item->height() / 2));
}

void Hands::click(QQuickItem* item, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    clickAt(centre(item), button, mods);
}

void Hands::clickAt(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QWindow* w = m_window.windowHandle();
    QTest::mouseMove(w, p);
    QTest::mousePress(w, button, mods, p);
    QTest::mouseRelease(w, button, mods, p, 30);
    settle();
}

void Hands::drag(QPoint from, QPoint to, int steps)
{
    QWindow* w = m_window.windowHandle();
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        // Each stop is computed from the start, so rounding never adds up: from x 0 to 100 in 8
        // steps gives 13, 25, 38 and so on, and the last is exactly to.
        const QPoint p = from + (to - from) * i / steps;
        QTest::mouseMove(w, p, 20);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to, 30);
    settle();
}

void Hands::wheel(QPoint p, int notches)
{
    QWidget* target = m_window.quickWidget;
    const QPointF local = target->mapFrom(&m_window, p);
    for (int i = 0; i < std::abs(notches); ++i) {
        // 120 is Qt's angle delta for one standard notch, so notches of -3 sends three events of
        // -120, and 0 sends none.
        QWheelEvent e(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        settle(30);
    }
    settle();
}

void Hands::key(int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(m_window.windowHandle(), static_cast<Qt::Key>(key), mods);
    settle();
}

void Hands::drop(const QString& path, QWidget* onto)
{
    QWidget* target = onto ? onto : m_window.quickWidget;
    // One object on the stack serves all three events; sendEvent returns only after delivery, so
    // it outlives each of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint p(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    settle();
}

void Hands::settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The body runs before the clock is read, so even settle(0) handles pending events once.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    } while (clock.elapsed() < ms);
}

bool Hands::waitFor(const std::function<bool()>& ready, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns at once, without handling any events.
    while (!ready()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

void Hands::during(const std::function<void()>& blocking, const std::function<void()>& inside, int delayMs)
{
    // A timer alone can fire while blocking's own gestures still take events
    // (a pointer's move and settle before the click, on a slow machine): inside
    // then waits for a question not yet asked, and the question, opened after
    // it gave up, waits for ever. So inside waits for the question's loop.
    QThread* thread = QThread::currentThread();
    // Only a nested exec raises this level; the processEvents calls in settle do not, which tells
    // a waiting question from a gesture still under way.
    const int level = thread->loopLevel();
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (ran || thread->loopLevel() <= level || clock.elapsed() < delayMs)
            return;
        // Set before inside runs, since inside handles events itself and must not be started
        // again.
        ran = true;
        poll.stop();
        inside();
    });
    poll.start();
    blocking();
    poll.stop();
    if (!ran) {
        // Waits out the rest of the delay: 180 ms if blocking took 120 of 300, and a single round
        // of events if it took longer.
        settle(std::max(0, delayMs - int(clock.elapsed())));
        inside();
    }
}

} // namespace tess::journey
