#pragma once
// The device sheet's view-model: the MIDI-in, MIDI-out (the built-in
// synthesizer's port among them) and audio-out device lists with the chosen
// index of each; restores the stored choices, reports new ones to the main
// window (which opens the MIDI devices and stores the names), reopens the
// synthesizer's audio output itself and sends the two device usage events.
// Published as "midiDeviceWindow". GUI thread.
#include <QObject>
#include <QQmlContext>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tess {

class OrvathSettings;

class MidiDeviceWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList midiInDeviceList_ READ midiInDeviceList WRITE setMidiInDeviceList NOTIFY
                   midiInDeviceListChanged)
    Q_PROPERTY(int midiInListCurrentIndex_ READ midiInListCurrentIndex WRITE setMidiInListCurrentIndex NOTIFY
                   midiInListCurrentIndexChanged)
    Q_PROPERTY(QStringList midiOutDeviceList_ READ midiOutDeviceList WRITE setMidiOutDeviceList NOTIFY
                   midiOutDeviceListChanged)
    Q_PROPERTY(int midiOutListCurrentIndex_ READ midiOutListCurrentIndex WRITE setMidiOutListCurrentIndex NOTIFY
                   midiOutListCurrentIndexChanged)
    Q_PROPERTY(QStringList audioOutDeviceList_ READ audioOutDeviceList WRITE setAudioOutDeviceList NOTIFY
                   audioOutDeviceListChanged)
    Q_PROPERTY(int audioOutListCurrentIndex_ READ audioOutListCurrentIndex WRITE setAudioOutListCurrentIndex NOTIFY
                   audioOutListCurrentIndexChanged)
    // False while no wave table is loaded: the MIDI-out list then leaves the
    // synthesizer's port out and the sheet says why.
    Q_PROPERTY(bool synthesizerLoaded_ READ synthesizerLoaded NOTIFY midiOutDeviceListChanged)

public:
    // Publishes itself and loads the synthesizer from ":/voice/<waveTableFile>";
    // without that resource the synthesizer counts as absent.
    MidiDeviceWindow(QQmlContext* context, const QString& waveTableFile, QObject* parent = nullptr);

    static bool synthesizerLoaded();

    // The stored choices as device numbers or list indexes; -1 when nothing
    // stored matches a device.
    static int savedMidiInPort(OrvathSettings& settings);
    static int savedMidiOutPort(OrvathSettings& settings);
    int savedAudioOutIndex(OrvathSettings& settings) const;

    QStringList midiInDeviceList() const { return m_midiIn; }
    int midiInListCurrentIndex() const { return m_midiInIndex; }
    QStringList midiOutDeviceList() const { return m_midiOut; }
    int midiOutListCurrentIndex() const { return m_midiOutIndex; }
    QStringList audioOutDeviceList() const { return m_audioOut; }
    int audioOutListCurrentIndex() const { return m_audioOutIndex; }
    void setMidiInDeviceList(const QStringList& v);
    void setMidiInListCurrentIndex(int v);
    void setMidiOutDeviceList(const QStringList& v);
    void setMidiOutListCurrentIndex(int v);
    void setAudioOutDeviceList(const QStringList& v);
    void setAudioOutListCurrentIndex(int v);

    Q_INVOKABLE void open();
    Q_INVOKABLE void onTapResetDeviceButton();
    Q_INVOKABLE void onTapOKButton(QVariant midiIn, QVariant midiOut, QVariant audioOut);

public slots:
    void slotUpdateDeviceAndSetting(QVariant midiIn, QVariant midiOut, QVariant audioOut);
    void slotUpdateWindow(OrvathSettings& settings);
    void slotUpdateWindow();
    void slotResetDeviceInfo(OrvathSettings& settings);

signals:
    void stopPlayer();
    void onChangeMidiInDeviceNo(const std::vector<int>& devices);
    void onChangeMidiOutDeviceNo(int device);
    void onChangeAudioOutDevice(QString name);
    void midiInDeviceListChanged();
    void midiInListCurrentIndexChanged();
    void midiOutDeviceListChanged();
    void midiOutListCurrentIndexChanged();
    void audioOutDeviceListChanged();
    void audioOutListCurrentIndexChanged();
    void onFinishedOKButtonTap();

public:
    // The names of every MIDI device of the kind, in device order.
    static QStringList midiDeviceNames(int32_t kind);

private:
    static QStringList audioDeviceNames();
    // The MIDI-out names the sheet offers: every device but a synthesizer
    // that has no wave table.
    static QStringList offeredMidiOutNames();

    QStringList m_midiIn;
    int m_midiInIndex = 0;
    QStringList m_midiOut;
    int m_midiOutIndex = 0;
    QStringList m_audioOut;
    int m_audioOutIndex = 0;
};

} // namespace tess
