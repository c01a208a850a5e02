#pragma once
// The device-selection window the page's device sheet binds to. It loads
// the synthesizer from the built-in wave-table resource, restores the stored
// devices and reports the user's choices to the window. GUI thread.
#include <QObject>
#include <QQmlContext>
#include <QString>
#include <QVariant>

#include <vector>

namespace tess {

class OrvathSettings;

class MidiDeviceWindow : public QObject {
    Q_OBJECT
public:
    // Publishes itself as "midiDeviceWindow" and loads the synthesizer from
    // ":/voice/<waveTableFile>"; without that resource the synthesizer counts
    // as absent.
    MidiDeviceWindow(QQmlContext* context, const QString& waveTableFile, QObject* parent = nullptr);

    bool synthesizerLoaded() const { return m_synthLoaded; }

    // The stored choices, as the settings hold them.
    QVariant storedMidiInPorts(OrvathSettings& settings) const;
    QVariant storedMidiOutDevice(OrvathSettings& settings) const;
    QVariant storedAudioOutDevice(OrvathSettings& settings) const;

public slots:
    void slotUpdateDeviceAndSetting(QVariant midiIn, QVariant midiOut, QVariant audioOut);
    void slotUpdateWindow();

signals:
    void stopPlayer();
    void onChangeMidiInDeviceNo(const std::vector<int>& devices);
    void onChangeMidiOutDeviceNo(int device);
    void onChangeAudioOutDevice(QString name);
    void onFinishedOKButtonTap();

private:
    bool m_synthLoaded = false;
};

} // namespace tess
