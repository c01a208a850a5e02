#pragma once
// The window over the loopback MIDI back-end: one output port the program
// plays to and one input port a test feeds, the dialog bridge answered by the
// test, and (where asked) a small song analysed by the core so that the real
// style player has an audition style to play.
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/midi/MidiEvent.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/ProjectState.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess::test {

// Intro, two Mains with their fills and an ending, four bars each: enough
// for the analysis to find every one of them.
inline SongComposer auditionSong()
{
    SongComposer song(480);
    song.tempo(120).timeSignature(4, 4).keySignature(0, false);
    song.section("Intro A", {"C", "G", "C", "G"}, Groove::Sparse);
    song.section("Main A", {"C", "Am", "F", "G7"}, Groove::Sparse);
    song.section("Fill In AA", {"G7"}, Groove::Fill);
    song.section("Main B", {"C", "Am", "Dm7", "G7"}, Groove::Sparse);
    song.section("Fill In BB", {"G7"}, Groove::Fill);
    song.section("Ending A", {"C", "G", "C"}, Groove::Sparse);
    return song;
}

class AuditionFixture : public ::testing::Test {
protected:
    static constexpr const char* kOut = "Synth Out";
    static constexpr const char* kIn = "Keys In";

    void SetUp() override
    {
        freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::clearRecordedRequests();
        QMLDialog::setAnswerHook([this](const QMLDialog::Request& r) {
            asked.append(r);
            return answer;
        });
        loopback = DeviceFactory::instance()->loopbackMidi();
        loopback->addOutputPort(kOut);
        loopback->addInputPort(kIn);
    }

    void TearDown() override
    {
        window.reset();
        QMLDialog::setAnswerHook({});
        VelbrookCore::instance().clear();
    }

    // withSong: the small song loaded and analysed first.
    void openWindow(bool withSong)
    {
        if (withSong) {
            VelbrookCore& core = VelbrookCore::instance();
            ASSERT_EQ(core.loadSmfBytes(auditionSong().smf(), u"small.mid"), kOk) << core.getErrorString();
            ASSERT_EQ(core.analyze(0, true), kOk) << core.getErrorString();
        }
        window = std::make_unique<MainWindow>();
        // Native file dialogs would block offscreen: every dialog is cancelled.
        window->setFileChooser([](const QString&, const QString&, const QString&) { return QString(); });
        (void)rescanMidiDevices();
        const std::u16string out(u"Synth Out");
        const int32_t device = midiDeviceFindByName(kMidiOut, out.c_str());
        ASSERT_GE(device, 0);
        ASSERT_EQ(changeMidiOutPort(device), 0);
        loopback->clearSent(kOut);
    }

    // Every message the program sent to the output port since the last clear.
    std::vector<std::vector<uint8_t>> sent() const
    {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& s : loopback->sent(kOut))
            out.push_back(s.bytes);
        return out;
    }
    int notesOnChannel(int channel) const
    {
        int n = 0;
        for (const auto& m : sent())
            n += m.size() == 3 && m[0] == (0x90 | channel) && m[2] > 0 ? 1 : 0;
        return n;
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static const UsageEvent* lastEvent(const std::string& name) { return lastUsageEvent(name); }

    std::shared_ptr<LoopbackMidi> loopback;
    std::unique_ptr<MainWindow> window;
    QString answer = QStringLiteral("OK");
    QList<QMLDialog::Request> asked;
};

} // namespace tess::test
