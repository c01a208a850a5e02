#pragma once
// The page's shortcuts and menu entries, and the keys of the two separate
// windows (which never reach the menu's shortcuts), reach the window through
// here: QML calls a slot, the receiver emits its signal while no side view
// or busy operation holds the interface (uiStatus 0), and the connector runs
// the window's command. GUI thread.
#include <QObject>

namespace tess {

class ScreenArrangement;

class ShortCutReceiver : public QObject {
    Q_OBJECT
public:
    explicit ShortCutReceiver(ScreenArrangement* arrangement, QObject* parent = nullptr)
        : QObject(parent), m_arrangement(arrangement)
    {
    }

public slots:
    void space();
    void controlSpace();
    void shiftSpace();
    void left();
    void right();
    void controlZ();
    void controlShiftZ();
    void controlO();
    void controlShiftO();
    void controlS();
    void controlShiftS();
    void controlShiftD();

signals:
    void signalSpace();
    void signalControlSpace();
    void signalShiftSpace();
    void signalLeft();
    void signalRight();
    void signalControlZ();
    void signalControlShiftZ();
    void signalControlO();
    void signalControlShiftO();
    void signalControlS();
    void signalControlShiftS();
    void signalControlShiftD();

private:
    bool idle() const;

    ScreenArrangement* m_arrangement; // not owned
};

// Turns the receiver's signals into window commands: the two toggles run
// directly, the others trigger their menu action only while it is enabled,
// exactly as the menu would.
class ShortCutConnector : public QObject {
    Q_OBJECT
public:
    explicit ShortCutConnector(QObject* window, QObject* parent = nullptr) : QObject(parent), m_window(window) {}

    // The nine connections from the receiver.
    void connectTo(ShortCutReceiver* receiver);

public slots:
    void slotToggleSmfPlay();
    void slotToggleSectionPlay();
    void slotRedo();
    void slotUndo();
    void slotOpenSmf();
    void slotSaveStyleFile();
    void slotOpenProject();
    void slotSaveProject();
    void slotOpenDetailEdit();

private:
    void run(const char* slot);
    void trigger(const char* action);

    QObject* m_window; // not owned
};

} // namespace tess
