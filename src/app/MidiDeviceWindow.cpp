/*
 * Turns MIDI device numbers and audio device names into the lists and indexes a QML page shows,
 * and turns the page's picks back into device changes. The constructor loads the wave table and
 * takes the audio list; slotUpdateWindow refills the MIDI lists and looks the stored names up
 * again. A pick passes through indexOf and deviceOrNone, then slotUpdateDeviceAndSetting signals
 * the MIDI choice and reopens the synthesizer's audio output. Positions in the MIDI lists are the
 * device numbers themselves, and the lookups in both directions rely on that.
 */
#include "app/MidiDeviceWindow.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cstring>

#include "app/OrvathSettings.h"
#include "devices/DeviceFactory.h"
#include "devices/audio/CmidiOutDeviceInfo_SoftSynth.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "services/UsageLog.h"

namespace tess {

namespace {

// Serves as both the buffer size and the limit given to midiDeviceGetName, so the two cannot drift
// apart.
constexpr int32_t kNameBytes = 255;

// The index a page passed, when it passed a whole number.
bool indexOf(const QVariant& v, int* out)
{
    // The type is checked first because QVariant::toInt would also convert a bool or numeric text.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // JavaScript numbers may arrive as doubles: 2.0 survives the round trip through int and
        // passes, 2.5 comes back as 2 and is refused.
        if (v.toDouble() != static_cast<double>(static_cast<int>(v.toDouble())))
            return false;
        break;
    default:
        return false;
    }
    bool ok = false;
    const int value = v.toInt(&ok);
    // On failure the caller's variable keeps its initial value, which callers set to -1.
    if (ok)
        *out = value;
    return ok;
}

// The synthesizer's port is the last MIDI output; without a wave table it
// cannot open.
bool isAbsentSynthesizer(int device)
{
    // The cheap tests come first; the name is only fetched for the last output while no wave table
    // is loaded.
    if (device < 0 || device != midiDeviceGetCount(kMidiOut) - 1 || MidiDeviceWindow::synthesizerLoaded())
        return false;
    std::array<char, kNameBytes> name{};
    (void)midiDeviceGetName(kMidiOut, device, kNameBytes, name.data()); // a failure leaves the name empty
    return std::strcmp(name.data(), kSoftSynthPortName) == 0;
}

// A device number of the kind, or -1 when it names none (or a synthesizer
// that cannot open).
int deviceOrNone(int32_t kind, int index)
{
    // Tested before the range, since the synthesizer's port is a counted device and its number
    // would pass.
    if (kind == kMidiOut && isAbsentSynthesizer(index))
        return -1;
    // With three devices 0 to 2 pass; 3 or -1 gives -1.
    return index >= 0 && index < midiDeviceGetCount(kind) ? index : -1;
}

// An index outside the list, such as -1 for no device, sends no event.
void logDeviceChoice(const char* event, const QStringList& names, int index)
{
    if (index >= 0 && index < names.size())
        LF_Log_Event(event, {"Method", "DeviceName"},
                     {"MidiDeviceWindow::onTapOKButton", names.at(index).toStdString()});
}

} // namespace

MidiDeviceWindow::MidiDeviceWindow(QQmlContext* context, const QString& waveTableFile, QObject* parent)
    : QObject(parent)
{
    // Must come before any MIDI-out list or lookup, because those ask synthesizerLoaded(). A
    // failure is only logged and the window works on without that port.
    if (!SoftSynthHolder::get()->loadWaveTable(waveTableFile.toStdString()))
        qDebug() << "no synthesizer: wave table" << waveTableFile << "not available";
    if (context)
        context->setContextProperty(QStringLiteral("midiDeviceWindow"), this);
    emit midiInDeviceListChanged();
    emit midiOutDeviceListChanged();
    // Assigned directly, so the signal is emitted by hand. slotUpdateWindow does not refresh this
    // list; the audio indexes refer to it as it stands.
    m_audioOut = audioDeviceNames();
    emit audioOutDeviceListChanged();
    emit midiInListCurrentIndexChanged();
    emit midiOutListCurrentIndexChanged();
    emit audioOutListCurrentIndexChanged();
}

QStringList MidiDeviceWindow::midiDeviceNames(int32_t kind)
{
    QStringList names;
    const int32_t count = midiDeviceGetCount(kind);
    for (int32_t i = 0; i < count; ++i) {
        std::array<char, kNameBytes> name{};
        (void)midiDeviceGetName(kind, i, kNameBytes, name.data()); // a failure leaves the name empty
        // A device whose name cannot be read still gets an entry, or the positions after it would
        // no longer match the device numbers.
        names << QString::fromUtf8(name.data());
    }
    return names;
}

bool MidiDeviceWindow::synthesizerLoaded()
{
    return SoftSynthHolder::get()->synthPort() != nullptr;
}

QStringList MidiDeviceWindow::offeredMidiOutNames()
{
    QStringList names = midiDeviceNames(kMidiOut);
    // Only the last entry can go, so the rest keep their numbers: with four outputs and the
    // synthesizer at 3, the list holds 0 to 2.
    if (!names.isEmpty() && isAbsentSynthesizer(static_cast<int>(names.size()) - 1))
        names.removeLast();
    return names;
}

QStringList MidiDeviceWindow::audioDeviceNames()
{
    QStringList names;
    auto manager = DeviceFactory::instance()->createAudioOutDeviceManager();
    DududaDezor::AudioOutInfoList list;
    // A failed enumeration gives an empty list, and null entries are skipped. A position here is
    // therefore no device number, and audio devices are opened and stored by name.
    if (manager && manager->enumerateDevices(list))
        for (const auto& info : list)
            if (info)
                names << QString::fromStdString(info->name());
    return names;
}

int MidiDeviceWindow::savedMidiInPort(OrvathSettings& settings)
{
    if (midiPortMapperSlotCount() <= 0)
        return -1;
    QStringList ports;
    // Only the ports that exist; none stored: empty.
    (void)settings.getStringArray(QStringLiteral("inputPortArray"), &ports, midiPortMapperSlotCount());
    if (ports.isEmpty())
        return -1;
    // Only the first port's name counts, as the sheet offers one input for all ports. The local
    // string keeps the pointer passed below alive during the search.
    const std::u16string name = ports.first().toStdU16String();
    return midiDeviceFindByName(kMidiIn, name.c_str());
}

int MidiDeviceWindow::savedMidiOutPort(OrvathSettings& settings)
{
    QString stored;
    (void)settings.getString(QStringLiteral("midi_out_dev_name"), &stored); // none stored: empty
    const std::u16string name = stored.toStdU16String();
    // The stored name may be the synthesizer's; deviceOrNone turns that into -1 while no wave
    // table is loaded.
    return deviceOrNone(kMidiOut, midiDeviceFindByName(kMidiOut, name.c_str()));
}

int MidiDeviceWindow::savedAudioOutIndex(OrvathSettings& settings) const
{
    QString stored;
    (void)settings.getString(QStringLiteral("audio_out_dev_name"), &stored);
    return static_cast<int>(m_audioOut.indexOf(stored));
}

// Each setter signals only a real change, so a QML binding that writes the same value back does
// not loop.
#define TESS_DEVICE_SETTER(Name, Type, member, signal) \
    void MidiDeviceWindow::Name(Type v)                \
    {                                                  \
        if (member == v)                               \
            return;                                    \
        member = v;                                    \
        emit signal();                                 \
    }
TESS_DEVICE_SETTER(setMidiInDeviceList, const QStringList&, m_midiIn, midiInDeviceListChanged)
TESS_DEVICE_SETTER(setMidiInListCurrentIndex, int, m_midiInIndex, midiInListCurrentIndexChanged)
TESS_DEVICE_SETTER(setMidiOutDeviceList, const QStringList&, m_midiOut, midiOutDeviceListChanged)
TESS_DEVICE_SETTER(setMidiOutListCurrentIndex, int, m_midiOutIndex, midiOutListCurrentIndexChanged)
TESS_DEVICE_SETTER(setAudioOutDeviceList, const QStringList&, m_audioOut, audioOutDeviceListChanged)
TESS_DEVICE_SETTER(setAudioOutListCurrentIndex, int, m_audioOutIndex, audioOutListCurrentIndexChanged)
#undef TESS_DEVICE_SETTER

void MidiDeviceWindow::slotUpdateWindow(OrvathSettings& settings)
{
    // Lists go before indexes, so that whoever reacts to an index change finds the list it points
    // into already current.
    setMidiInDeviceList(midiDeviceNames(kMidiIn));
    setMidiOutDeviceList(offeredMidiOutNames());
    setMidiInListCurrentIndex(savedMidiInPort(settings));
    setMidiOutListCurrentIndex(savedMidiOutPort(settings));
    setAudioOutListCurrentIndex(savedAudioOutIndex(settings));
}

void MidiDeviceWindow::slotUpdateWindow()
{
    OrvathSettings settings;
    slotUpdateWindow(settings);
}

void MidiDeviceWindow::slotUpdateDeviceAndSetting(QVariant midiIn, QVariant midiOut, QVariant audioOut)
{
    int in = -1;
    int out = -1;
    // Both MIDI values are checked before anything changes; a bad one leaves the audio output
    // untouched too.
    if (!indexOf(midiIn, &in) || !indexOf(midiOut, &out))
        return;
    // An index no device has selects none, on every port.
    in = deviceOrNone(kMidiIn, in);
    out = deviceOrNone(kMidiOut, out);
    // Every port slot gets the same input: five slots and device 2 give {2, 2, 2, 2, 2}. The max
    // keeps a negative count from becoming a huge size.
    emit onChangeMidiInDeviceNo(std::vector<int>(static_cast<size_t>(std::max(0, midiPortMapperSlotCount())), in));
    emit onChangeMidiOutDeviceNo(out);
    const auto synth = SoftSynthHolder::get();
    // Closed whatever the audio choice is; without a usable one the output stays closed and no
    // audio change is signalled.
    synth->closeAudioOut();
    synth->closeSynthPort(); // resets the synthesizer
    int audio = -1;
    if (indexOf(audioOut, &audio) && audio >= 0 && audio < m_audioOut.size()) {
        const QString name = m_audioOut.at(audio);
        (void)synth->openAudioOut(name.toStdString()); // a device that fails to open is not reported here
        emit onChangeAudioOutDevice(name);
    }
}

void MidiDeviceWindow::slotResetDeviceInfo(OrvathSettings& settings)
{
    (void)rescanMidiDevices(); // the holder's own refresh result
    MidiPortMapper::instance().resetDeviceResults();
    // Runs after the rescan so that the names and counts are the new ones. The stored choices are
    // then looked up again and applied, as device numbers may have moved.
    slotUpdateWindow(settings);
    slotUpdateDeviceAndSetting(savedMidiInPort(settings), savedMidiOutPort(settings), savedAudioOutIndex(settings));
}

void MidiDeviceWindow::open()
{
    emit stopPlayer();
    slotUpdateWindow();
}

void MidiDeviceWindow::onTapResetDeviceButton()
{
    emit stopPlayer();
    OrvathSettings settings;
    slotResetDeviceInfo(settings);
}

void MidiDeviceWindow::onTapOKButton(QVariant midiIn, QVariant midiOut, QVariant audioOut)
{
    emit stopPlayer();
    slotUpdateDeviceAndSetting(midiIn, midiOut, audioOut);
    int in = -1;
    int out = -1;
    // The slot above returns nothing, so its test is repeated here: values it refused are neither
    // logged nor stored, and the sheet gets no finished signal.
    if (!indexOf(midiIn, &in) || !indexOf(midiOut, &out))
        return;
    // Logged from the lists the sheet showed, using the raw index, before the current indexes
    // change.
    logDeviceChoice("midi_in_change", m_midiIn, in);
    logDeviceChoice("midi_out_change", m_midiOut, out);
    // The choices are now in force: the pages' hints read them from here.
    int audio = -1;
    if (!indexOf(audioOut, &audio) || audio >= m_audioOut.size())
        audio = -1;
    setMidiInListCurrentIndex(deviceOrNone(kMidiIn, in));
    setMidiOutListCurrentIndex(deviceOrNone(kMidiOut, out));
    // A negative index passes the test above unchanged, and the max brings it to -1, the mark for
    // no device.
    setAudioOutListCurrentIndex(std::max(audio, -1));
    emit onFinishedOKButtonTap();
}

} // namespace tess
