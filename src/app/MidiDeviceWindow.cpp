#include "app/MidiDeviceWindow.h"

#include <QDebug>

#include "app/OrvathSettings.h"
#include "devices/audio/SoftSynthHolder.h"

namespace tess {

MidiDeviceWindow::MidiDeviceWindow(QQmlContext* context, const QString& waveTableFile, QObject* parent)
    : QObject(parent)
{
    if (context)
        context->setContextProperty(QStringLiteral("midiDeviceWindow"), this);
    m_synthLoaded = SoftSynthHolder::get()->loadWaveTable(waveTableFile.toStdString());
    if (!m_synthLoaded)
        qDebug() << "no synthesizer: wave table" << waveTableFile << "not available";
}

QVariant MidiDeviceWindow::storedMidiInPorts(OrvathSettings& settings) const
{
    QStringList ports;
    (void)settings.getStringArray(QStringLiteral("inputPortArray"), &ports);
    return ports;
}

QVariant MidiDeviceWindow::storedMidiOutDevice(OrvathSettings& settings) const
{
    QString name;
    (void)settings.getString(QStringLiteral("midi_out_dev_name"), &name);
    return name;
}

QVariant MidiDeviceWindow::storedAudioOutDevice(OrvathSettings& settings) const
{
    QString name;
    (void)settings.getString(QStringLiteral("audio_out_dev_name"), &name);
    return name;
}

void MidiDeviceWindow::slotUpdateDeviceAndSetting(QVariant midiIn, QVariant midiOut, QVariant audioOut)
{
    // Opening the stored devices belongs to the device-selection work; the
    // choices are kept as they are.
    qDebug() << "stored devices" << midiIn << midiOut << audioOut;
}

void MidiDeviceWindow::slotUpdateWindow() {}

} // namespace tess
