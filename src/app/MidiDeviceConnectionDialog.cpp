#include "app/MidiDeviceConnectionDialog.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

#include "app/BusyScope.h"
#include "app/QMLDialog.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "editing/modelModeEditor.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "viewmodels/ScreenArrangement.h"

namespace tess {

namespace {

// Every supported instrument answers with the family code 00 45; the model
// code tells the instruments apart, its high byte the family.
constexpr uint8_t kFamilyHigh = 0x45;
constexpr uint8_t kFamilyHighMin = 0x41;
constexpr uint8_t kFamilyHighMax = 0x4C;

constexpr SupportedModelTable kModels = {{
    {{0x00, kFamilyHigh, 0x01, 0x00}, 0, "Tavo A1"},  {{0x00, kFamilyHigh, 0x02, 0x00}, 0, "Tavo A2"},
    {{0x00, kFamilyHigh, 0x03, 0x00}, 0, "Tavo A3"},  {{0x00, kFamilyHigh, 0x04, 0x00}, 0, "Tavo A4"},
    {{0x00, kFamilyHigh, 0x05, 0x00}, 0, "Tavo A5"},  {{0x00, kFamilyHigh, 0x06, 0x00}, 0, "Tavo A6"},
    {{0x00, kFamilyHigh, 0x07, 0x00}, 0, "Tavo A7"},  {{0x00, kFamilyHigh, 0x08, 0x00}, 0, "Tavo A8"},
    {{0x00, kFamilyHigh, 0x09, 0x00}, 0, "Tavo A9"},  {{0x00, kFamilyHigh, 0x0A, 0x00}, 0, "Tavo A10"},
    {{0x00, kFamilyHigh, 0x0B, 0x00}, 0, "Tavo A11"}, {{0x00, kFamilyHigh, 0x0C, 0x00}, 0, "Tavo A12"},
    {{0x00, kFamilyHigh, 0x01, 0x01}, 1, "Tavo H1"},  {{0x00, kFamilyHigh, 0x02, 0x01}, 1, "Tavo H2"},
    {{0x00, kFamilyHigh, 0x03, 0x01}, 1, "Tavo H3"},  {{0x00, kFamilyHigh, 0x04, 0x01}, 1, "Tavo H4"},
    {{0x00, kFamilyHigh, 0x05, 0x01}, 1, "Tavo H5"},  {{0x00, kFamilyHigh, 0x06, 0x01}, 1, "Tavo H6"},
    {{0x00, kFamilyHigh, 0x07, 0x01}, 1, "Tavo H7"},  {{0x00, kFamilyHigh, 0x08, 0x01}, 1, "Tavo H8"},
}};

// How often a check put off by an analysis looks again.
constexpr int kBusyRetryMs = 100;

// The one waiter of a check in progress (GUI thread publishes it).
IdentityReplyWaiter* g_waiter = nullptr;

void replyToWaiter(const uint8_t* bytes, uint32_t length)
{
    if (IdentityReplyWaiter* waiter = g_waiter)
        waiter->onReply(bytes, length);
}

} // namespace

const SupportedModelTable& supportedModelTable()
{
    return kModels;
}

IdentityReplyWaiter::IdentityReplyWaiter(QObject* loop) : m_loop(loop) {}

bool IdentityReplyWaiter::isKnownFamily(const std::array<uint8_t, 4>& identity)
{
    return identity[0] == 0x00 && identity[1] >= kFamilyHighMin && identity[1] <= kFamilyHighMax;
}

void IdentityReplyWaiter::onReply(const uint8_t* bytes, uint32_t length)
{
    if (length < 10)
        return; // too short to carry family and model: nothing is kept
    std::array<uint8_t, 4> identity{bytes[6], bytes[7], bytes[8], bytes[9]};
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_identity = identity;
    }
    if (isKnownFamily(identity))
        QMetaObject::invokeMethod(m_loop, "quit", Qt::QueuedConnection);
}

std::array<uint8_t, 4> IdentityReplyWaiter::identity() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_identity;
}

bool IdentityReplyWaiter::complete() const
{
    return isKnownFamily(identity());
}

IdentityReplyResult waitForIdentityReply(int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // the instrument gets its full second
    IdentityReplyWaiter waiter(&loop);
    g_waiter = &waiter;
    setIdentityReplyHandler(&replyToWaiter);
    sendIdentityRequest();
    // A reply may come back before the loop runs (an instrument on the same
    // thread answers at once): then there is nothing to wait for.
    if (!waiter.complete()) {
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        loop.exec();
    }
    // Removing the handler waits for a call in progress, so the waiter
    // outlives every call that reaches it.
    setIdentityReplyHandler(nullptr);
    g_waiter = nullptr;

    IdentityReplyResult result;
    result.table = kModels;
    const std::array<uint8_t, 4> identity = waiter.identity();
    if (IdentityReplyWaiter::isKnownFamily(identity)) {
        result.found = true;
        result.identity = identity;
    }
    return result;
}

MidiDeviceConnectionDialog::MidiDeviceConnectionDialog(modelModeEditor* modes, ScreenArrangement* arrangement,
                                                       VelbrookCore* core, QObject* parent)
    : QObject(parent), m_modes(modes), m_arrangement(arrangement), m_core(core)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MidiDeviceConnectionDialog::onStartMIDIConnection);
}

QString MidiDeviceConnectionDialog::displayName(const QString& name)
{
    QString shown = name;
    return shown.replace(QLatin1Char('/'), QLatin1Char('\n'));
}

const SupportedModel* MidiDeviceConnectionDialog::findModel(const std::array<uint8_t, 4>& identity)
{
    if (identity[0] != 0x00)
        return nullptr;
    for (const SupportedModel& model : kModels)
        if (model.identity[0] == 0x00 && model.identity[1] == identity[1] && model.identity[2] == identity[2] &&
            model.identity[3] == identity[3])
            return &model;
    return nullptr;
}

unsigned MidiDeviceConnectionDialog::showStage(const QString& name, int stage)
{
    if (!m_arrangement)
        return QMLDialog::ShowMIDIDeviceConnectionDialog(name.toStdString(), stage);
    m_arrangement->setModelName(displayName(name));
    if (stage != 1 && stage != 2)
        return QMLDialog::ShowMIDIDeviceConnectionDialog(name.toStdString(), stage);
    // The mode offer waits for an answer: nothing else starts meanwhile.
    const BusyScope waiting(*m_arrangement);
    return QMLDialog::ShowMIDIDeviceConnectionDialog(name.toStdString(), stage);
}

void MidiDeviceConnectionDialog::onStartMIDIConnection()
{
    // A check runs the event loop while it waits: a second one started from
    // there would take over the first one's reply.
    if (m_running) {
        m_again = true;
        return;
    }
    // Nor may it switch the family under an analysis in progress.
    if (m_busy && m_busy()) {
        m_retry.start(kBusyRetryMs);
        return;
    }
    m_running = true;
    runCheck();
    m_running = false;
    if (std::exchange(m_again, false))
        m_retry.start(0);
}

void MidiDeviceConnectionDialog::runCheck()
{
    emit finishMIDIConnection();
    if (m_arrangement)
        m_arrangement->setModelName(QString());
    // Nothing to ask without the instrument's input, without an output, or
    // when the output is our own synthesizer.
    if (isNoInstrumentPort() || isMidiOutClosed() || isMidiOutSoftSynth())
        return;
    (void)showStage(QString(), 0); // does not wait
    const IdentityReplyResult reply = waitForIdentityReply();
    if (!reply.found) {
        (void)showStage(QString(), 4);
        return;
    }
    const SupportedModel* model = findModel(reply.identity);
    const QString name = model ? QString::fromLatin1(model->name) : QString();
    if (model)
        LF_Log_Event("model_name", {"Method", "ModelName"}, {"openMidiConnectDialog", model->name});
    const int family = model ? model->family : 1;
    // Only a switch towards the lower family is ever offered.
    if (family == 1 || ModelModeList::instance().isLidwenMode()) {
        (void)showStage(name, 3);
        return;
    }
    const int stage = m_core && m_core->isSmfLoaded() ? 2 : 1;
    if (showStage(name, stage) != 0)
        return; // keep 4 Main Sections
    if (m_modes)
        m_modes->changeModelMode(ModelModeList::kLidwen);
    LF_Log_Event("model_mode_change", {"Method", "Mode"}, {"ChangeByMIDISetting", "Lidwen"});
}

} // namespace tess
