// The device window's choices applied to the MIDI layer and kept in the
// settings under device names, so that the next start restores them. GUI
// thread.
#include <array>

#include "app/MainWindow.h"
#include <QQmlContext>
#include <QQmlEngine>

#include "app/OrvathSettings.h"
#include "viewmodels/ChordPaletteWindow.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess {

namespace {

constexpr int32_t kNameBufferSize = 255;

QString deviceName(int32_t kind, int32_t number)
{
    if (number < 0)
        return {};
    std::array<char, kNameBufferSize> buffer{};
    discard(midiDeviceGetName(kind, number, kNameBufferSize, buffer.data()), "empty"); // a failure leaves ""
    return QString::fromUtf8(buffer.data());
}

QString midiInErrorText(int32_t result)
{
    switch (result) {
    case -2: return QStringLiteral("NO MIDI-In Device Error.");
    case 1: return QStringLiteral("Close MIDI-In Device Error.");
    case 2: return QStringLiteral("Create MIDI-In Device Error.");
    case 3: return QStringLiteral("Open MIDI-In Device Error.");
    default: return {};
    }
}

QString midiOutErrorText(int32_t result)
{
    switch (result) {
    case 4: return QStringLiteral("Close MIDI-Out Device Error.");
    case 5: return QStringLiteral("Create MIDI-Out Device Error.");
    case 6: return QStringLiteral("Open MIDI-Out Device Error.");
    default: return {};
    }
}

} // namespace

void MainWindow::onChangeMidiInDeviceNo(const std::vector<int>& devices)
{
    // 1. A number past the device list means no device.
    const int32_t available = midiDeviceGetCount(kMidiIn);
    std::vector<int32_t> request(devices.begin(), devices.end());
    for (int32_t& number : request)
        if (number >= available)
            number = -1;

    // 2. The call writes one result per port over the numbers it was given,
    // but only when the list has one entry per port: results are read from
    // a list of their own, so a device number is never taken for an error.
    const auto count = static_cast<int32_t>(request.size());
    std::vector<int32_t> results = request;
    const int32_t failure = changeMidiInPorts(count, results.data());
    if (count != midiPortMapperSlotCount())
        results.assign(request.size(), 0);

    // 3. The chord palette's input indicator.
    updateChordInputIndicator();

    // 4. "None" stores nothing and reports nothing.
    for (int number : devices)
        if (number < 0)
            return;

    if (failure == 0) {
        // 5. One device name per logical port.
        const int32_t ports = midiPortMapperSlotCount();
        std::vector<int32_t> mapping(static_cast<size_t>(std::max(ports, 0)), -1);
        (void)midiPortMapperGetMapping(ports, mapping.data()); // unmapped ports stay -1
        QStringList names;
        for (int32_t number : mapping)
            names.append(deviceName(kMidiIn, number));
        OrvathSettings settings;
        (void)settings.setStringArray(QStringLiteral("inputPortArray"), names); // kept for the next start only
        return;
    }

    // 6. One warning per failed port; nothing is stored.
    for (size_t port = 0; port < results.size(); ++port) {
        const QString text = midiInErrorText(results[port]);
        if (text.isEmpty())
            continue;
        const QString prefix = QStringLiteral("MIDI Input Port %1:\n").arg(port);
        showDeviceWarning(prefix, prefix + text);
    }
}

void MainWindow::updateChordInputIndicator()
{
    if (m_chordPaletteWindow)
        ChordPaletteWindow::setMidiInConnected(quickWidget->engine()->rootContext(), isChordInputPortAssigned());
}

void MainWindow::onChangeMidiOutDeviceNo(int device)
{
    const int32_t result = changeMidiOutPort(device);
    if (device < 0)
        return;
    if (result == 0) {
        OrvathSettings settings;
        (void)settings.setString(QStringLiteral("midi_out_dev_name"),
                                 deviceName(kMidiOut, device)); // kept for the next start only
        return;
    }
    const QString text = midiOutErrorText(result);
    if (!text.isEmpty())
        showDeviceWarning(QStringLiteral("MIDI Device"), text);
}

void MainWindow::onChangeAudioOutDevice(QString name)
{
    OrvathSettings settings;
    (void)settings.setString(QStringLiteral("audio_out_dev_name"), name); // kept for the next start only
}

} // namespace tess
