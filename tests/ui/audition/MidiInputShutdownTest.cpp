// MIDI input keeps flooding in from a driver thread while the window is
// destroyed: no input reaches the window once its destructor has begun, so
// the thread checker sees no race and nothing touches freed members.
#include <atomic>
#include <thread>
#include <vector>

#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "ui/audition/AuditionFixture.h"

namespace tess {
namespace {

using test::AuditionFixture;

class MidiInputShutdown : public AuditionFixture {};

TEST_F(MidiInputShutdown, FloodWhileTheWindowIsDestroyed)
{
    for (int round = 0; round < 3; ++round) {
        openWindow(true);
        const std::u16string in(u"Keys In");
        std::vector<int32_t> ports(5, midiDeviceFindByName(kMidiIn, in.c_str()));
        ASSERT_EQ(changeMidiInPorts(5, ports.data()), 0);
        window->cmbSeqMode->setCurrentIndex(2); // External: input drives the player
        std::atomic<bool> stop{false};
        std::atomic<int> sent{0};
        std::thread driver([&] {
            static const std::vector<std::vector<uint8_t>> kMessages = {
                {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 7, 90}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}};
            for (size_t i = 0; !stop.load(); ++i)
                sent += loopback->inject(kIn, kMessages[i % kMessages.size()]) ? 1 : 0;
        });
        while (sent.load() < 200)
            std::this_thread::yield();
        window.reset();
        const int atClose = sent.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
        driver.join();
        EXPECT_GT(atClose, 0);
        // The window closed its inputs first: nothing arrives afterwards.
        EXPECT_FALSE(loopback->inject(kIn, {0x90, 60, 100}));
    }
}

} // namespace
} // namespace tess
