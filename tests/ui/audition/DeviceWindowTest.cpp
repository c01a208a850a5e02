// The device sheet's view-model over the loopback MIDI ports and the null
// audio back-end: stored choices, indexes that name no device, the
// synthesizer's audio output, the OK button's events and the player stop.
#include "app/MidiDeviceWindow.h"

#include <QQuickItem>
#include "app/OrvathSettings.h"
#include "app/STYUiLogicAudition.h"
#include "devices/DeviceTestSupport.h"
#include "devices/audio/CmidiOutDeviceInfo_SoftSynth.h"
#include "devices/audio/SoftSynthHolder.h"
#include "devices/backends/NullAudio.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

// Exercises the device sheet's view-model by handing it list indexes, as the page would, and
// watching its signals, the stored settings, the logged events and the state of the ports. SetUp
// adds one null audio device and a fake tone generator to the shared device factory, and TearDown
// takes the synthesizer state out again. The expected indexes are looked up by port name once the
// window is open, because the logical ports do not exist before that. In all the lists -1 means no
// device.
class DeviceWindow : public AuditionFixture {
protected:
    void SetUp() override
    {
        AuditionFixture::SetUp();
        DeviceFactory::instance()->nullAudio()->addDevice("Speakers");
        // The state is shared by all the generators the maker creates, and the lambda's copy of
        // the pointer keeps it alive after SetUp returns.
        auto tg = std::make_shared<test::FakeToneGenerator::Shared>();
        DeviceFactory::instance()->setToneGeneratorMaker(
            [tg](std::vector<uint8_t>&) { return std::make_unique<test::FakeToneGenerator>(tg); });
    }
    void TearDown() override
    {
        AuditionFixture::TearDown();
        // The wave table and the maker live in singletons and would otherwise reach into the next
        // test.
        SoftSynthHolder::get()->clear();
        DeviceFactory::instance()->setToneGeneratorMaker(nullptr);
    }
    MidiDeviceWindow* devices() { return window->midiDeviceWindow(); }
    static int inIndex(const char* name)
    {
        // The string is kept in a local because the lookup takes a bare pointer, which must stay
        // valid during the call.
        const std::u16string n = QString::fromLatin1(name).toStdU16String();
        return midiDeviceFindByName(kMidiIn, n.c_str());
    }
    static int outIndex(const char* name)
    {
        const std::u16string n = QString::fromLatin1(name).toStdU16String();
        return midiDeviceFindByName(kMidiOut, n.c_str());
    }
};

TEST_F(DeviceWindow, StoredChoices)
{
    {
        OrvathSettings settings;
        (void)settings.setStringArray(QStringLiteral("inputPortArray"), {QStringLiteral("Keys In")});
        EXPECT_EQ(MidiDeviceWindow::savedMidiInPort(settings), -1) << "no logical ports yet";
    }
    openWindow(false);
    OrvathSettings settings;
    // The first stored name decides. "Gone" before "Keys In" gives -1: a known second name does
    // not stand in for a missing first one.
    const struct {
        QStringList stored;
        int expected;
    } cases[] = {{{}, -1}, {{"Keys In", "Synth Out"}, inIndex(kIn)}, {{"Gone", "Keys In"}, -1}};
    for (const auto& c : cases) {
        (void)settings.setStringArray(QStringLiteral("inputPortArray"), c.stored);
        EXPECT_EQ(MidiDeviceWindow::savedMidiInPort(settings), c.expected) << c.stored.join(",").toStdString();
    }
    (void)settings.setString(QStringLiteral("midi_out_dev_name"), QStringLiteral("Synth Out"));
    EXPECT_EQ(MidiDeviceWindow::savedMidiOutPort(settings), outIndex(kOut));
    (void)settings.setString(QStringLiteral("midi_out_dev_name"), QStringLiteral("Gone"));
    EXPECT_EQ(MidiDeviceWindow::savedMidiOutPort(settings), -1);
    (void)settings.setString(QStringLiteral("audio_out_dev_name"), QStringLiteral("Null: Speakers"));
    EXPECT_EQ(devices()->savedAudioOutIndex(settings),
              devices()->audioOutDeviceList().indexOf(QStringLiteral("Null: Speakers")));
    // indexOf also answers -1 for a missing entry, so the comparison above could hold with both
    // sides at -1; this rules that out.
    EXPECT_GE(devices()->savedAudioOutIndex(settings), 0);
    (void)settings.setString(QStringLiteral("audio_out_dev_name"), QStringLiteral("Gone"));
    EXPECT_EQ(devices()->savedAudioOutIndex(settings), -1);
}

TEST_F(DeviceWindow, IndexesOutsideTheListsSelectNoDevice)
{
    openWindow(false);
    QSignalSpy in(devices(), &MidiDeviceWindow::onChangeMidiInDeviceNo);
    QSignalSpy out(devices(), &MidiDeviceWindow::onChangeMidiOutDeviceNo);
    QSignalSpy audio(devices(), &MidiDeviceWindow::onChangeAudioOutDevice);
    // One index too high, one negative and one too high again. The MIDI sides report -1 for this,
    // while the audio side sends no signal at all.
    devices()->slotUpdateDeviceAndSetting(99, -7, 55);
    ASSERT_EQ(in.count(), 1);
    // The sheet has one input choice, but the signal carries five ports, all set to the same
    // device.
    EXPECT_EQ(in.at(0).at(0).value<std::vector<int>>(), std::vector<int>(5, -1));
    EXPECT_EQ(out.at(0).at(0).toInt(), -1);
    EXPECT_EQ(audio.count(), 0);
    EXPECT_TRUE(isMidiOutClosed());

    devices()->slotUpdateDeviceAndSetting(QStringLiteral("0"), 0, 0); // not a number: nothing happens
    // 1.5 is a number but not a whole one, and one bad argument is enough to drop the entire call,
    // so the input signal is not sent either.
    devices()->slotUpdateDeviceAndSetting(0, 1.5, 0);
    EXPECT_EQ(in.count(), 1);

    // A number equal to the count is past the list too: no device, no warning.
    asked.clear();
    window->onChangeMidiInDeviceNo(std::vector<int>(5, midiDeviceGetCount(kMidiIn)));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(isChordInputPortAssigned());

    // 0.0 is accepted where 1.5 was not: a double is fine as long as its value is whole.
    devices()->slotUpdateDeviceAndSetting(inIndex(kIn), outIndex(kOut), 0.0);
    ASSERT_EQ(in.count(), 2);
    EXPECT_EQ(in.at(1).at(0).value<std::vector<int>>(), std::vector<int>(5, inIndex(kIn)));
    EXPECT_EQ(out.at(1).at(0).toInt(), outIndex(kOut));
}

TEST_F(DeviceWindow, AudioMinusOneStopsTheSynthesizersAudio)
{
    // A single byte will do as a wave table, since the maker set in SetUp returns its fake
    // generator without looking at the bytes.
    ASSERT_TRUE(SoftSynthHolder::get()->loadWaveTable(std::vector<uint8_t>{'W'}));
    openWindow(false);
    auto nullAudio = DeviceFactory::instance()->nullAudio();
    const int speakers = static_cast<int>(devices()->audioOutDeviceList().indexOf(QStringLiteral("Null: Speakers")));
    // With -1 the next call would ask for no audio device, and the test would check the wrong
    // thing.
    ASSERT_GE(speakers, 0);
    QSignalSpy audio(devices(), &MidiDeviceWindow::onChangeAudioOutDevice);
    devices()->slotUpdateDeviceAndSetting(-1, -1, speakers);
    EXPECT_TRUE(nullAudio->isOpen("Speakers"));
    ASSERT_EQ(audio.count(), 1);
    EXPECT_EQ(audio.at(0).at(0).toString(), QStringLiteral("Null: Speakers"));
    // Turning the audio off closes the device without a signal, so the count stays at 1 from the
    // call before.
    devices()->slotUpdateDeviceAndSetting(-1, -1, -1);
    EXPECT_FALSE(nullAudio->isOpen("Speakers"));
    EXPECT_EQ(audio.count(), 1);
}

TEST_F(DeviceWindow, OkReportsOnlyTheDevicesChosen)
{
    openWindow(false);
    devices()->open();
    // The spies come after open(), which sends stopPlayer itself; created earlier, they would
    // count that one too.
    QSignalSpy stop(devices(), &MidiDeviceWindow::stopPlayer);
    QSignalSpy finished(devices(), &MidiDeviceWindow::onFinishedOKButtonTap);
    // An input of -1 means none was chosen, so only the output gets a change event. The player is
    // stopped all the same.
    devices()->onTapOKButton(-1, outIndex(kOut), -1);
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(lastEvent("midi_in_change"), nullptr);
    ASSERT_NE(lastEvent("midi_out_change"), nullptr);
    EXPECT_EQ(lastEvent("midi_out_change")->values,
              (std::vector<std::string>{"MidiDeviceWindow::onTapOKButton", "Synth Out"}));
    // The setting holds the port's name and not its index, which could point to another port once
    // the list changes. A new settings object reads it back.
    EXPECT_EQ(OrvathSettings().value(QStringLiteral("midi_out_dev_name")).toString(), QStringLiteral("Synth Out"));

    devices()->onTapOKButton(inIndex(kIn), outIndex(kOut), -1);
    ASSERT_NE(lastEvent("midi_in_change"), nullptr);
    // The device name is the last of the event's values, after the name of the reporting method.
    EXPECT_EQ(lastEvent("midi_in_change")->values.back(), "Keys In");
    EXPECT_EQ(finished.count(), 2);

    // An empty QVariant is no number. Although the other two arguments are valid, the call is
    // dropped as a whole and onFinishedOKButtonTap is not sent again.
    devices()->onTapOKButton(QVariant(), 0, 0);
    EXPECT_EQ(finished.count(), 2) << "no numbers, nothing applied";
}

TEST_F(DeviceWindow, OpenAndResetRefillTheSheet)
{
    openWindow(false);
    OrvathSettings settings;
    (void)settings.setStringArray(QStringLiteral("inputPortArray"), {QStringLiteral("Keys In")});
    (void)settings.setString(QStringLiteral("midi_out_dev_name"), QStringLiteral("Synth Out"));
    QSignalSpy stop(devices(), &MidiDeviceWindow::stopPlayer);
    // The settings were written after the window opened, so the selected rows checked below show
    // that open() reads them afresh.
    devices()->open();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_TRUE(devices()->midiInDeviceList().contains(QStringLiteral("Keys In")));
    EXPECT_TRUE(devices()->midiOutDeviceList().contains(QStringLiteral("Synth Out")));
    EXPECT_EQ(devices()->midiInListCurrentIndex(), inIndex(kIn));
    EXPECT_EQ(devices()->midiOutListCurrentIndex(), outIndex(kOut));

    // This port appears while the sheet is already filled; the reset has to bring it into the
    // list.
    loopback->addInputPort("Late In");
    QSignalSpy in(devices(), &MidiDeviceWindow::onChangeMidiInDeviceNo);
    devices()->onTapResetDeviceButton();
    EXPECT_EQ(stop.count(), 2);
    EXPECT_TRUE(devices()->midiInDeviceList().contains(QStringLiteral("Late In")));
    ASSERT_EQ(in.count(), 1);
    // The reset applies the stored input again. The expected index is looked up after the new port
    // has joined, so it is the one valid in the new list.
    EXPECT_EQ(in.at(0).at(0).value<std::vector<int>>(), std::vector<int>(5, inIndex(kIn)));
}

// Without a wave table the synthesizer is not offered (nor restored from the
// settings) and the sheet says why; with one it is the last MIDI output.
TEST_F(DeviceWindow, SynthesizerOfferedOnlyWithAWaveTable)
{
    openWindow(false);
    const QString synth = QString::fromLatin1(kSoftSynthPortName);
    // The synthesizer keeps its place as last output device even while it has no wave table, so
    // this index can be tried in both passes.
    const int synthDevice = midiDeviceGetCount(kMidiOut) - 1;
    OrvathSettings settings;
    (void)settings.setString(QStringLiteral("midi_out_dev_name"), synth);
    struct Case {
        bool waveTable;
    };
    // The pass without a table must come first, because nothing in the loop unloads a table again.
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.waveTable);
        if (c.waveTable) {
            ASSERT_TRUE(SoftSynthHolder::get()->loadWaveTable(std::vector<uint8_t>{'W'}));
        }
        devices()->open();
        EXPECT_EQ(devices()->property("synthesizerLoaded_").toBool(), c.waveTable);
        EXPECT_EQ(devices()->midiOutDeviceList().contains(synth), c.waveTable);
        EXPECT_EQ(devices()->midiOutListCurrentIndex(), c.waveTable ? synthDevice : -1);
        // Created after open() and anew in each pass, so the count of 1 covers just the call
        // below.
        QSignalSpy out(devices(), &MidiDeviceWindow::onChangeMidiOutDeviceNo);
        // Without a table the index lies inside the device list and still has to be turned into
        // -1.
        devices()->slotUpdateDeviceAndSetting(-1, synthDevice, -1);
        ASSERT_EQ(out.count(), 1);
        EXPECT_EQ(out.at(0).at(0).toInt(), c.waveTable ? synthDevice : -1);
    }
    // The cast from the root item to QObject needs the full QQuickItem type, hence its include.
    QObject* note = MainWindow::findQmlObject(static_cast<QObject*>(window->quickWidget->rootObject()),
                                              QStringLiteral("noWaveTable"));
    ASSERT_NE(note, nullptr);
    // Read after the pass with a table, so this checks what the note says, not whether it is
    // shown.
    EXPECT_TRUE(note->property("text").toString().contains("install fluid-soundfont-gm"));
}

TEST_F(DeviceWindow, StopPlayerStopsSongAndAudition)
{
    openWindow(true);
    ASSERT_EQ(window->changeStyleSection(0), kOk);
    window->startStylePlay();
    ASSERT_TRUE(CMidiAccessor::instance().isSequencerRunning());
    // Set by hand, so that the false below shows the stop clearing it.
    window->sectionPlayInfo()->isPlaying = true;
    // The signal is emitted directly: what counts is that the window is connected to it, whichever
    // button sends it.
    emit devices()->stopPlayer();
    EXPECT_FALSE(CMidiAccessor::instance().isSequencerRunning());
    EXPECT_FALSE(window->isStylePlaying());
    EXPECT_FALSE(window->sectionPlayInfo()->isPlaying);
    EXPECT_EQ(window->outputOwner(), 0);
}

} // namespace
} // namespace tess
