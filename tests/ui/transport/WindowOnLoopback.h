/*
 * Runs a real main window against recorded MIDI ports, so that tests can drive its slots and read
 * back what was sent, stored, asked or logged. SetUp resets the shared state, installs the
 * loopback ports and then builds the window; TearDown stops the players before it takes these
 * apart again. A test usually calls selectOutput, then openSong, then acts and compares sent(),
 * the recorded dialog requests or the usage events. The core, the device factory and the dialog
 * hook are process-wide, so what one test leaves there would reach the next.
 */
#pragma once
// The window on the real core and the loopback MIDI back-end: an output port
// "Out" that records what the program sends and an input port "Keys"; a tiny
// song of our own composer; the dialog bridge answered by script.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "services/UsageLog.h"
#include "support/SongComposer.h"
#include "support/TempFolder.h"
#include "ui/shell/ShellTestSupport.h"

namespace tess::test {

using Message = std::vector<uint8_t>;

class WindowOnLoopback : public ::testing::Test {
protected:
    // The order matters: settings, core and back-ends are put in place before the window is built,
    // so its constructor already meets them.
    void SetUp() override
    {
        freshSettings();
        clearRecordedUsageEvents();
        QMLDialog::clearRecordedRequests();
        // Answers are used up front first, one per dialog; with none left the reply is "OK". The
        // hook captures this fixture, so TearDown has to remove it before the fixture goes.
        QMLDialog::setAnswerHook([this](const QMLDialog::Request&) {
            if (answers.empty())
                return QStringLiteral("OK");
            const QString a = answers.front();
            answers.pop_front();
            return a;
        });
        loopback = LoopbackMidi::create();
        loopback->addOutputPort("Out");
        loopback->addInputPort("Keys");
        DeviceFactory::instance()->setMidiBackends({loopback});
        VelbrookCore::instance().clear();
        (void)ModelModeList::instance().select(ModelModeList::kHoxley); // the start-up mode
        window = std::make_unique<MainWindow>();
        (void)rescanMidiDevices(); // the loopback ports, whatever the holder saw before
    }

    void TearDown() override
    {
        // The window is null if SetUp ended early, and the players are then left alone.
        if (window) {
            window->stopStylePlay();
            (void)LF_Smf_Stop();
            // Both players have to be at rest before the window is destroyed. The wait gives up
            // after two seconds, and its result is not checked.
            waitUntil([] { return !midiMngrIsPlaying() && !CMidiAccessor::instance().isSequencerRunning(); });
        }
        window.reset();
        QMLDialog::setAnswerHook({});
        (void)changeMidiOutPort(-1);
        auto factory = DeviceFactory::instance();
        // Puts the factory's own loopback back in place of this test's back-end.
        factory->setMidiBackends({factory->loopbackMidi()});
        VelbrookCore::instance().clear();
    }

    // Takes ints so that constants and variables can be mixed in one list. The cast keeps the low
    // eight bits.
    static Message bytes(std::initializer_list<int> list)
    {
        Message m;
        for (int b : list)
            m.push_back(static_cast<uint8_t>(b));
        return m;
    }

    // Goes through the window's slot, so the choice is also stored as a user's would be. A failed
    // assertion leaves this helper, not the calling test.
    void selectOutput()
    {
        const int index = midiDeviceFindByName(kMidiOut, u"Out");
        ASSERT_GE(index, 0);
        window->onChangeMidiOutDeviceNo(index);
        ASSERT_TRUE(isMidiOutSelected());
    }

    // Intro A, Main A (twice over four chords), Ending A at 120 bpm, 4/4.
    static Bytes tinySong()
    {
        return SongComposer()
            .section("Intro A", {"C", "G"}, Groove::Sparse)
            .repeat("Main A", {"C", "Am", "F", "G"}, 2)
            .section("Ending A", {"C"}, Groove::Sparse)
            .smf();
    }

    // Writes the song to a file and opens it as a user's file. The path is the same for each call,
    // so a second song replaces the first.
    void openSong(const Bytes& song = tinySong())
    {
        const QString path = QString::fromStdU16String(folder.file("tiny.mid"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
        // Closing flushes the data; the window reads the file by its path right after.
        f.close();
        ASSERT_TRUE(window->processOpenFiles(0, {QUrl::fromLocalFile(path)}));
        ASSERT_TRUE(VelbrookCore::instance().isSmfLoaded());
        // Loading may ask or log on its own; clearing here lets tests count from zero.
        QMLDialog::clearRecordedRequests();
        clearRecordedUsageEvents();
    }

    // Waits (running the event loop) until cond holds, at most two seconds.
    template <class Cond>
    static bool waitUntil(Cond cond, int ms = 2000)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested before any event is processed, so one that already holds returns
        // at once. The time is checked between passes, so a slow pass can overrun the limit.
        while (!cond()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return true;
    }

    // Returns a copy of the messages so far, in recorded order, which stays unchanged while
    // playing goes on.
    std::vector<Message> sent() const
    {
        std::vector<Message> out;
        for (const auto& s : loopback->sent("Out"))
            out.push_back(s.bytes);
        return out;
    }

    static int events(const std::string& name) { return usageEventCount(name); }
    static const UsageEvent* lastEvent(const std::string& name) { return lastUsageEvent(name); }

    TempFolder folder{"transport"};
    std::shared_ptr<LoopbackMidi> loopback;
    std::unique_ptr<MainWindow> window;
    std::deque<QString> answers;
};

} // namespace tess::test
