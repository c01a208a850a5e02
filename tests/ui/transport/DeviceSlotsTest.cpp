// The device window's choices on the loopback back-end: names stored per
// port, warnings per failed port, "none" storing nothing.
#include "WindowOnLoopback.h"

#include <QQmlContext>
#include <QQmlEngine>

#include "app/OrvathSettings.h"
#include "devices/sequencer/MidiPortMapper.h"

namespace tess::test {
namespace {

// Adds one reader to the shared fixture, so the tests can compare what the settings hold with what
// the QML side is told about the same ports.
class DeviceSlots : public WindowOnLoopback {
protected:
    // What the chord palette shows of the keyboard port.
    bool paletteSeesKeyboard() const
    {
        // Reads the property through the root context of the window's own QML engine, the value
        // that bindings there resolve. A name that is not set gives an invalid variant, which
        // converts to false.
        return window->quickWidget->engine()->rootContext()->contextProperty("isMidiInConnected").toBool();
    }
};

// The result code is dropped. The buffer starts zeroed, so a call that writes nothing gives an
// empty string.
QString deviceName(int32_t kind, int32_t number)
{
    char buffer[255] = {};
    discard(midiDeviceGetName(kind, number, 255, buffer), "test");
    return QString::fromUtf8(buffer);
}

// Opens its own settings object per call, so the result comes from the store and not from the
// window's state. The list starts empty; the refused-list test relies on that when nothing was
// ever stored.
QStringList storedPorts()
{
    OrvathSettings settings;
    QStringList ports;
    (void)settings.getStringArray(QStringLiteral("inputPortArray"), &ports);
    return ports;
}

QString storedString(const char* key)
{
    OrvathSettings settings;
    QString value;
    (void)settings.getString(QString::fromLatin1(key), &value);
    return value;
}

TEST_F(DeviceSlots, InputChoicesStoreOneNamePerPortAndNoneStoresNothing)
{
    // The lists below carry one device number per slot, so a different slot count would make them
    // invalid input.
    ASSERT_EQ(midiPortMapperSlotCount(), 5);
    const int keys = midiDeviceFindByName(kMidiIn, u"Keys");
    ASSERT_GE(keys, 0);
    const QString name = deviceName(kMidiIn, keys);
    // An empty name would make the entries for a real device look the same as the one expected for
    // number 99.
    ASSERT_FALSE(name.isEmpty());

    window->onChangeMidiInDeviceNo({keys, keys, keys, keys, keys});
    EXPECT_EQ(storedPorts(), (QStringList{name, name, name, name, name}));
    EXPECT_TRUE(isChordInputPortAssigned());
    EXPECT_TRUE(paletteSeesKeyboard());

    // A number past the list is no device, stored as an empty name.
    window->onChangeMidiInDeviceNo({keys, keys, keys, keys, 99});
    // The fifth entry held a name after the first choice, so this also shows that an unknown
    // number overwrites the old name.
    EXPECT_EQ(storedPorts(), (QStringList{name, name, name, name, QString()}));

    // "None" closes the ports but keeps the stored names.
    window->onChangeMidiInDeviceNo({-1, -1, -1, -1, -1});
    EXPECT_FALSE(isChordInputPortAssigned());
    EXPECT_FALSE(paletteSeesKeyboard());
    EXPECT_EQ(storedPorts(), (QStringList{name, name, name, name, QString()}));
    // SetUp clears the recorded requests, so this covers all three choices: neither 99 nor -1
    // raises a warning.
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
}

TEST_F(DeviceSlots, AFailedInputWarnsOncePerPortWithItsNumber)
{
    const int keys = midiDeviceFindByName(kMidiIn, u"Keys");
    ASSERT_GE(keys, 0);
    window->onChangeMidiInDeviceNo({keys, keys, keys, keys, keys});
    // Taken while opening works, as the reference for the check after the failed attempt.
    const QStringList before = storedPorts();
    window->onChangeMidiInDeviceNo({-1, -1, -1, -1, -1});

    // Another program holds the port: opening it fails.
    int holder = 0;
    // The address of holder is the token of this attachment; the same address is handed to
    // detachInput at the end.
    ASSERT_TRUE(loopback->attachInput(0, {}, &holder));
    QMLDialog::clearRecordedRequests();
    window->onChangeMidiInDeviceNo({keys, keys, keys, keys, keys});
    const auto asked = QMLDialog::recordedRequests();
    // Must be fatal, because the loop below indexes asked by port number.
    ASSERT_EQ(asked.size(), 5);
    // Either text passes, so the test does not depend on which of the two steps reports the
    // failure.
    const QStringList texts{"Create MIDI-In Device Error.", "Open MIDI-In Device Error."};
    for (int port = 0; port < 5; ++port) {
        // Port numbers in the text count from 0: the fourth slot gives "MIDI Input Port 3:" and a
        // line break, used as the title and again as the start of the message.
        const QString prefix = QStringLiteral("MIDI Input Port %1:\n").arg(port);
        EXPECT_EQ(asked[port].kind, 1u);
        EXPECT_EQ(asked[port].title, prefix);
        EXPECT_TRUE(asked[port].message.startsWith(prefix));
        EXPECT_TRUE(texts.contains(asked[port].message.mid(prefix.size()))) << asked[port].message.toStdString();
        EXPECT_EQ(asked[port].buttons, QStringList{"OK"});
    }
    // A port that fails to open still keeps the name that was chosen for it.
    EXPECT_EQ(storedPorts(), before);
    (void)loopback->detachInput(0, &holder);
}

TEST_F(DeviceSlots, AnExtraEntryIsNeverReadAsAnErrorCode)
{
    for (const char* port : {"In2", "In3", "In4"})
        loopback->addInputPort(port);
    (void)rescanMidiDevices();
    // "Keys" from SetUp and the three added ports make four devices, so number 3 in the list below
    // is a real one.
    ASSERT_GE(midiDeviceGetCount(kMidiIn), 4);
    // Six entries for five ports: the call refuses the list; entry 5 is
    // device 3, which as a result code would read "Open MIDI-In Device Error.".
    window->onChangeMidiInDeviceNo({0, 0, 0, 0, 0, 3});
    EXPECT_TRUE(QMLDialog::recordedRequests().isEmpty());
    // Settings are fresh in this test, so an empty list shows that the first five entries were not
    // stored either.
    EXPECT_TRUE(storedPorts().isEmpty());
}

TEST_F(DeviceSlots, OutputAndAudioChoicesStoreNamesAndWarnOnFailure)
{
    const int out = midiDeviceFindByName(kMidiOut, u"Out");
    ASSERT_GE(out, 0);
    window->onChangeMidiOutDeviceNo(out);
    EXPECT_EQ(storedString("midi_out_dev_name"), deviceName(kMidiOut, out));
    window->onChangeMidiOutDeviceNo(-1);
    EXPECT_FALSE(isMidiOutSelected());
    // As with the inputs, deselecting closes the device but leaves its name in the settings.
    EXPECT_EQ(storedString("midi_out_dev_name"), deviceName(kMidiOut, out));

    loopback->setOutputBusy("Out", true);
    window->onChangeMidiOutDeviceNo(out);
    const auto asked = QMLDialog::recordedRequests();
    // No request was cleared since SetUp, so one entry also proves that the earlier choice and the
    // -1 raised none.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, 1u);
    EXPECT_EQ(asked[0].title, "MIDI Device");
    EXPECT_TRUE((QStringList{"Create MIDI-Out Device Error.", "Open MIDI-Out Device Error."}.contains(
        asked[0].message)))
        << asked[0].message.toStdString();
    loopback->setOutputBusy("Out", false);

    window->onChangeAudioOutDevice(QStringLiteral("Null Audio"));
    EXPECT_EQ(storedString("audio_out_dev_name"), "Null Audio");
}

} // namespace
} // namespace tess::test
