// The song output thread on its own: held keys and the notes it ends.
#include "DeviceTestSupport.h"

#include "devices/sequencer/CMidiProcessor2.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/PlayerCallbacks.h"
#include "SequencerTestSupport.h"

namespace tess::test {
namespace {

std::atomic<int> g_trackOn{0};
std::atomic<int> g_sound{-1};

void onTrack(int32_t)
{
    g_trackOn.fetch_add(1);
}
void onSound(int32_t, int32_t msb, int32_t lsb, int32_t program)
{
    g_sound = msb << 16 | lsb << 8 | program;
}

using SongOutputThreadTest = DeviceFixture;

TEST_F(SongOutputThreadTest, HeldKeysAreEndedOnceAtTheEnd)
{
    loopback->addOutputPort("Out");
    ASSERT_EQ(initHolder(), fail(0x19));
    ASSERT_EQ(changeMidiOutPort(0), 0);
    setPlayerCallbacks(&onTrack, &onSound);
    CMidiProcessor2 out;
    out.restart();
    const std::vector<std::vector<uint8_t>> records = {
        {0x90, 60, 100}, {0x90, 60, 100}, {0x80, 60, 0}, // pressed twice, released once: still held
        {0x80, 61, 0},                                   // never pressed: no final note-off
        {0x91, 62, 100}, {0x91, 62, 0},                  // velocity 0 releases
        {0xB2, 0, 1},    {0xB2, 32, 2}, {0xC2, 7, 0},    // the player hears of the voice
    };
    for (const auto& r : records)
        out.queue()->push({SmfQueueEvent::kShort, 0, r, 1}); // due long ago
    ASSERT_TRUE(waitFor([&] { return out.queue()->size() == 0; }));
    out.stop();
    setPlayerCallbacks(nullptr, nullptr);
    const auto s = loopback->sent("Out");
    ASSERT_EQ(s.size(), records.size() + 1);
    EXPECT_EQ(s.back().bytes, (std::vector<uint8_t>{0x80, 60, 0}));
    EXPECT_EQ(g_trackOn.load(), 3);
    EXPECT_EQ(g_sound.load(), 1 << 16 | 2 << 8 | 7);
}

// The player's callbacks may send and queue from inside the output thread.
CMidiProcessor2* g_out = nullptr;
std::atomic<int> g_reentries{0};

void queueFromTrackOn(int32_t channel)
{
    if (g_out && g_reentries.fetch_add(1) == 0)
        g_out->queue()->push({SmfQueueEvent::kShort, 0, {uint8_t(0x80 | channel), 60, 0}, 1});
}
void sendFromChangeSound(int32_t channel, int32_t, int32_t, int32_t)
{
    const uint8_t volume[3] = {uint8_t(0xB0 | channel), 7, 99};
    if (g_out)
        g_out->sendNow(volume);
}

TEST_F(SongOutputThreadTest, CallbacksMaySendAndQueue)
{
    loopback->addOutputPort("Out");
    ASSERT_EQ(initHolder(), fail(0x19));
    ASSERT_EQ(changeMidiOutPort(0), 0);
    CMidiProcessor2 out;
    g_out = &out;
    g_reentries = 0;
    setPlayerCallbacks(&queueFromTrackOn, &sendFromChangeSound);
    struct Uninstall {
        ~Uninstall()
        {
            setPlayerCallbacks(nullptr, nullptr);
            g_out = nullptr;
        }
    } uninstall;
    out.queue()->push({SmfQueueEvent::kShort, 0, {0x90, 60, 100}, 1});
    out.queue()->push({SmfQueueEvent::kShort, 0, {0xC0, 5, 0}, 1});
    out.restart();
    ASSERT_TRUE(waitFor([&] { return loopback->sent("Out").size() >= 4; })) << "the output thread is stuck";
    out.stop();
    std::vector<std::vector<uint8_t>> sent;
    for (const auto& s : loopback->sent("Out"))
        sent.push_back(s.bytes);
    // The note-off queued by the callback ends the note: nothing is left to end.
    EXPECT_EQ(sent, (std::vector<std::vector<uint8_t>>{{0x90, 60, 100}, {0xC0, 5}, {0xB0, 7, 99}, {0x80, 60, 0}}));
}

} // namespace
} // namespace tess::test
