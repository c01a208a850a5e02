#pragma once
// Which instrument is connected: the identity request, a wait of up to one
// second for the reply, the reply looked up among the supported models, and
// the page's device-connection dialog telling the user (with the offer to
// switch to the lower family's data format). GUI thread.
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace tess {

class ScreenArrangement;
class VelbrookCore;
class modelModeEditor;

struct SupportedModel {
    std::array<uint8_t, 4> identity; // family low, family high, model low, model high
    int family;                      // 0 lower family, 1 upper
    const char* name;
};
using SupportedModelTable = std::array<SupportedModel, 20>;
const SupportedModelTable& supportedModelTable();

struct IdentityReplyResult {
    bool found = false;
    std::array<uint8_t, 4> identity{}; // all 0 when nothing was found
    SupportedModelTable table{};
};

// Collects the reply's identity bytes (MIDI thread) and ends the wait once
// they name a known family.
class IdentityReplyWaiter : public QObject {
    Q_OBJECT
public:
    explicit IdentityReplyWaiter(QObject* loop);
    void onReply(const uint8_t* bytes, uint32_t length); // MIDI thread
    std::array<uint8_t, 4> identity() const;
    bool complete() const;
    static bool isKnownFamily(const std::array<uint8_t, 4>& identity);

private:
    mutable std::mutex m_lock;
    std::array<uint8_t, 4> m_identity{}; // under m_lock
    QObject* m_loop;
};

// Sends the request and waits (running the event loop) up to timeoutMs.
IdentityReplyResult waitForIdentityReply(int timeoutMs = 1000);

class MidiDeviceConnectionDialog : public QObject {
    Q_OBJECT
public:
    MidiDeviceConnectionDialog(modelModeEditor* modes, ScreenArrangement* arrangement, VelbrookCore* core,
                               QObject* parent = nullptr);

    // The name as the page's model-name text shows it: "/" starts a new line.
    static QString displayName(const QString& name);
    // The first matching row, or null; a match needs family low bytes 00.
    static const SupportedModel* findModel(const std::array<uint8_t, 4>& identity);

signals:
    // At the start of every check, whatever follows.
    void finishMIDIConnection();

public:
    // While this answers true (the engine is in the middle of an analysis
    // whose progress runs the event loop) a check waits until it answers false.
    void setBusyCheck(std::function<bool()> busy) { m_busy = std::move(busy); }

public slots:
    // One check at a time: a start during a check runs once after it.
    void onStartMIDIConnection();

private:
    void runCheck();
    unsigned showStage(const QString& name, int stage);

    std::function<bool()> m_busy;
    bool m_running = false;
    bool m_again = false;
    QTimer m_retry; // single shot: the deferred start

    modelModeEditor* m_modes;
    ScreenArrangement* m_arrangement;
    VelbrookCore* m_core;
};

} // namespace tess
