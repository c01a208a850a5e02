#pragma once
// The journeys' hands on the real window: mouse, wheel, keys and drops as
// the window system delivers them, items found by name or by what they
// show, and waiting while the page settles.
#include <QPointF>
#include <QString>

#include <functional>

class QObject;
class QQuickItem;
class QWidget;

namespace tess {
class MainWindow;
}

namespace tess::journey {

class Hands {
public:
    explicit Hands(MainWindow& window) : m_window(window) {}

    QQuickItem* root() const;
    // The first visible item under root (or the page) named name, or for
    // which match holds.
    QQuickItem* named(const QString& name, QQuickItem* under = nullptr) const;
    QQuickItem* find(const std::function<bool(QQuickItem*)>& match, QQuickItem* under = nullptr) const;

    // A point of an item (its own coordinates) in the main window.
    QPoint at(QQuickItem* item, QPointF local) const;
    QPoint centre(QQuickItem* item) const;

    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    // Press at from, move in steps to to, release there.
    void drag(QPoint from, QPoint to, int steps = 8);
    void wheel(QPoint p, int notches); // positive: away from the user (up)
    void key(int key, Qt::KeyboardModifiers mods = {});
    // A file dragged over the page (or onto a widget) and dropped at its centre.
    void drop(const QString& path, QWidget* onto = nullptr);

    // Events for ms milliseconds.
    static void settle(int ms = 150);
    // Waits up to ms for ready; false on time-out.
    static bool waitFor(const std::function<bool()>& ready, int ms = 5000);
    // Runs inside while blocking runs (for gestures that wait on a question):
    // once blocking waits in a loop of its own, at least delayMs after the
    // call; after blocking, if it returned without one.
    static void during(const std::function<void()>& blocking, const std::function<void()>& inside, int delayMs = 300);

private:
    MainWindow& m_window;
};

} // namespace tess::journey
