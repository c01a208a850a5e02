#pragma once
// The page's shortcuts and menu entries reach the window through here: QML
// calls a slot, the receiver emits its signal, the connector runs the
// window's command. GUI thread.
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
    void space() { emit signalSpace(); }
    void shiftSpace() { emit signalShiftSpace(); }
    void controlZ() { emit signalControlZ(); }
    void controlShiftZ() { emit signalControlShiftZ(); }
    void controlO() { emit signalControlO(); }
    void controlShiftO() { emit signalControlShiftO(); }
    void controlS() { emit signalControlS(); }
    void controlShiftS() { emit signalControlShiftS(); }
    void controlShiftD() { emit signalControlShiftD(); }

signals:
    void signalSpace();
    void signalShiftSpace();
    void signalControlZ();
    void signalControlShiftZ();
    void signalControlO();
    void signalControlShiftO();
    void signalControlS();
    void signalControlShiftS();
    void signalControlShiftD();

private:
    ScreenArrangement* m_arrangement; // not owned
};

// Turns the receiver's signals into window commands.
class ShortCutConnector : public QObject {
    Q_OBJECT
public:
    explicit ShortCutConnector(QObject* window, QObject* parent = nullptr) : QObject(parent), m_window(window) {}

    // The nine connections from the receiver.
    void connectTo(ShortCutReceiver* receiver);

public slots:
    void slotToggleSmfPlay();
    void slotToggleSectionPlay();
    void slotUndo();
    void slotRedo();
    void slotOpenProject();
    void slotOpenSmf();
    void slotSaveProject();
    void slotSaveStyleFile();
    void slotOpenDetailEdit();

private:
    void run(const char* slot);

    QObject* m_window; // not owned
};

} // namespace tess
