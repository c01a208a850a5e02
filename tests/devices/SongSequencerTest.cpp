// The song sequencer and its output thread through the loopback output, on a
// clock the test moves.
#include "SequencerTestSupport.h"

#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngr.h"

namespace tess::test {
namespace {

std::mutex g_stopMutex;
std::vector<int32_t> g_stops;

void onStop(int32_t reason)
{
    std::lock_guard<std::mutex> lock(g_stopMutex);
    g_stops.push_back(reason);
}

std::vector<int32_t> stops()
{
    std::lock_guard<std::mutex> lock(g_stopMutex);
    return g_stops;
}

class SongSequencerTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        loopback->addOutputPort("Out");
        ASSERT_EQ(initHolder(), fail(0x19)); // no input port: output only
        ASSERT_EQ(changeMidiOutPort(0), 0);
        clearSequencerStopCallbacks();
        addSequencerStopCallback(&onStop);
        g_stops.clear();
    }
    void TearDown() override
    {
        clearSequencerStopCallbacks();
        DeviceFixture::TearDown();
    }

    std::vector<LoopbackMidi::Sent> sent() const { return loopback->sent("Out"); }

    // Index of the first record with these bytes, or -1.
    static int find(const std::vector<LoopbackMidi::Sent>& s, const std::vector<uint8_t>& bytes, size_t from = 0)
    {
        for (size_t i = from; i < s.size(); ++i)
            if (s[i].bytes == bytes)
                return static_cast<int>(i);
        return -1;
    }

    // A two-bar song: voice and volume at 0, two notes.
    static std::unique_ptr<CSmf> twoBars(std::vector<CEvnt*> extra = {})
    {
        std::vector<CEvnt*> events = {
            newEvent(0, 0xB0, 0, 0, 0),    newEvent(0, 0xB0, 0, 32, 0), newEvent(0, 0xC0, 0, 5, 0),
            newEvent(0, 0xB0, 0, 7, 100),  newEvent(0, 0x90, 0, 60, 100), newEvent(480, 0x80, 0, 60, 0),
            newEvent(960, 0x90, 0, 64, 90), newEvent(1920, 0x80, 0, 64, 0),
        };
        events.insert(events.end(), extra.begin(), extra.end());
        return makeSong(events);
    }

    FakeMicroClock clockDriver;
};

TEST_F(SongSequencerTest, ASongWithoutTempoPlaysAt500000MicrosecondsPerQuarter)
{
    auto song = twoBars();
    MidiMngr mngr(song.get(), nullptr);
    mngr.setSongEndTicks(3840);
    mngr.startPlay();
    ASSERT_TRUE(waitFor([&] { return !stops().empty(); }));
    EXPECT_EQ(stops(), std::vector<int32_t>{MidiMngr::kStopEnd});
    const auto s = sent();
    // First the output is reset: centre pitch bend on every channel, XG System On.
    for (uint8_t ch = 0; ch < 16; ++ch)
        EXPECT_EQ(s[ch].bytes, (std::vector<uint8_t>{static_cast<uint8_t>(0xE0 | ch), 0x00, 0x40}));
    const int xgOn = find(s, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    ASSERT_EQ(xgOn, 16);
    const int program = find(s, {0xC0, 5});
    const int on1 = find(s, {0x90, 60, 100});
    const int off1 = find(s, {0x80, 60, 0});
    const int on2 = find(s, {0x90, 64, 90});
    const int off2 = find(s, {0x80, 64, 0});
    ASSERT_GT(program, xgOn);
    ASSERT_GT(on1, program);
    EXPECT_LT(find(s, {0xB0, 7, 100}), on1);
    ASSERT_GT(off2, on2);
    const uint64_t t0 = s[static_cast<size_t>(on1)].time;
    // The set-up waits 50 ms after queueing XG System On before the play
    // clock starts; the output sends that message within a few polls of 1 ms
    // real time (2 ms here) after it was queued.
    const uint64_t xgSent = s[static_cast<size_t>(xgOn)].microseconds;
    EXPECT_GE(t0 + 20000, xgSent + 50000);
    EXPECT_LT(t0, xgSent + 50000 + 100000); // slack for a loaded machine under the thread checker
    EXPECT_EQ(s[static_cast<size_t>(off1)].time, t0 + 500000);
    EXPECT_EQ(s[static_cast<size_t>(on2)].time, t0 + 1000000);
    EXPECT_EQ(s[static_cast<size_t>(off2)].time, t0 + 2000000);
    for (int i : {on1, off1, on2, off2}) {
        const auto& r = s[static_cast<size_t>(i)];
        EXPECT_GE(r.microseconds, r.time); // never before it is due
        EXPECT_LT(r.microseconds, r.time + 250000); // 66 ms late seen under the address checker, loaded
    }
    // The stop at the end silences every channel.
    for (uint8_t ch = 0; ch < 16; ++ch) {
        EXPECT_GT(find(s, {static_cast<uint8_t>(0xB0 | ch), 0x78, 0x00}), off2);
        EXPECT_GT(find(s, {static_cast<uint8_t>(0xB0 | ch), 0x7B, 0x00}), off2);
    }
    EXPECT_TRUE(noNoteLeftSounding(s));
}

TEST_F(SongSequencerTest, TempoEventsSetTheDueTimes)
{
    // 250000 us per quarter from tick 480; the stretch before runs at that
    // first tempo too.
    auto song = twoBars({newMeta(480, 0x51, {0x03, 0xD0, 0x90})});
    MidiMngr mngr(song.get(), nullptr);
    mngr.setSongEndTicks(3840);
    mngr.startPlay();
    ASSERT_TRUE(waitFor([&] { return !stops().empty(); }));
    const auto s = sent();
    const uint64_t t0 = s[static_cast<size_t>(find(s, {0x90, 60, 100}))].time;
    EXPECT_EQ(s[static_cast<size_t>(find(s, {0x80, 60, 0}))].time, t0 + 250000);
    EXPECT_EQ(s[static_cast<size_t>(find(s, {0x90, 64, 90}))].time, t0 + 500000);
}

TEST_F(SongSequencerTest, AStartInTheMiddleChasesTheSetUpFirst)
{
    auto song = twoBars();
    MidiMngr mngr(song.get(), nullptr);
    mngr.setSongEndTicks(3840);
    EXPECT_FALSE(mngr.setPlayArea(960, 960));
    mngr.startPlay();
    ASSERT_TRUE(waitFor([&] { return !stops().empty(); }));
    const auto s = sent();
    const int on2 = find(s, {0x90, 64, 90});
    ASSERT_GE(on2, 0);
    EXPECT_EQ(find(s, {0x90, 60, 100}), -1); // before the start: not played
    const int program = find(s, {0xC0, 5});
    const int volume = find(s, {0xB0, 7, 100});
    ASSERT_GE(program, 0);
    ASSERT_GE(volume, 0);
    EXPECT_LT(program, on2);
    EXPECT_LT(volume, on2);
    EXPECT_EQ(s[static_cast<size_t>(program)].time, s[static_cast<size_t>(on2)].time);
}

TEST_F(SongSequencerTest, StopSeekAndEndLeaveNoNoteSounding)
{
    enum class How { Stop, Seek, End };
    for (How how : {How::Stop, How::Seek, How::End}) {
        loopback->clearSent("Out");
        g_stops.clear();
        // A long note, and one without a note-off at all.
        auto song = twoBars({newEvent(0, 0x90, 1, 50, 80), newEvent(3800, 0x80, 1, 50, 0),
                             newEvent(100, 0x90, 2, 70, 80)});
        MidiMngr mngr(song.get(), nullptr);
        mngr.setSongEndTicks(3840);
        mngr.startPlay();
        ASSERT_TRUE(waitFor([&] { return find(sent(), {0x91, 50, 80}) >= 0; }));
        if (how == How::Stop) {
            mngr.stopPlay(MidiMngr::kStopAsked);
            // The held key gets its own note-off before the channel resets.
            const auto s = sent();
            const int off = find(s, {0x81, 50, 0});
            ASSERT_GE(off, 0);
            EXPECT_LT(off, find(s, {0xB1, 0x78, 0x00}));
        } else if (how == How::Seek) {
            EXPECT_FALSE(mngr.setPlayArea(1920, 1920));
            mngr.startPlay(); // a restart from the new position
            ASSERT_TRUE(waitFor([&] { return !stops().empty(); }));
            EXPECT_EQ(stops().front(), MidiMngr::kStopRestart);
            EXPECT_GE(find(sent(), {0x81, 50, 0}), 0);
            mngr.stopPlay(MidiMngr::kStopAsked);
        } else {
            ASSERT_TRUE(waitFor([&] { return !stops().empty(); }));
            EXPECT_EQ(stops().front(), MidiMngr::kStopEnd);
            EXPECT_GE(find(sent(), {0x82, 70, 0}), 0); // the note without a note-off
        }
        EXPECT_TRUE(noNoteLeftSounding(sent())) << static_cast<int>(how);
    }
}

TEST_F(SongSequencerTest, DisabledChannelsAndTheEndTick)
{
    auto song = twoBars({newEvent(0, 0x90, 3, 40, 80), newEvent(200, 0x80, 3, 40, 0)});
    MidiMngr mngr(song.get(), nullptr);
    mngr.setSongEndTicks(3840);
    mngr.setChannelEnabled(3, false);
    EXPECT_TRUE(mngr.setPlayArea(960, 0)); // area 0..960: the note-on at 960 is not played
    mngr.stopPlay(MidiMngr::kStopAsked);
    loopback->clearSent("Out");
    g_stops.clear();
    mngr.startPlay();
    ASSERT_TRUE(waitFor([&] { return find(sent(), {0x80, 60, 0}) >= 0; }));
    mngr.stopPlay(MidiMngr::kStopAsked);
    const auto s = sent();
    EXPECT_EQ(find(s, {0x93, 40, 80}), -1);
    EXPECT_GE(find(s, {0x83, 40, 0}), 0); // its note-off is sent
    EXPECT_EQ(find(s, {0x90, 64, 90}), -1);
}

TEST_F(SongSequencerTest, NoSongEndMeansNoPlay)
{
    auto song = twoBars();
    MidiMngr mngr(song.get(), nullptr);
    mngr.startPlay();
    EXPECT_FALSE(mngr.isPlaying());
    EXPECT_TRUE(sent().empty());
}

// The mixer calls of the GUI thread while the sequencer feeds; for TSan.
TEST_F(SongSequencerTest, MixerCallsDuringPlay)
{
    std::vector<CEvnt*> dense;
    for (uint32_t t = 0; t < 3840; t += 30)
        for (uint8_t ch = 0; ch < 4; ++ch) {
            dense.push_back(newEvent(t, 0x90, ch, static_cast<uint8_t>(40 + ch), 90));
            dense.push_back(newEvent(t + 20, 0x80, ch, static_cast<uint8_t>(40 + ch), 0));
            dense.push_back(newEvent(t, 0xB0, ch, 11, static_cast<uint8_t>(t % 128)));
        }
    auto song = twoBars(dense);
    MidiMngr mngr(song.get(), nullptr);
    mngr.setSongEndTicks(3840);
    mngr.startPlay();
    for (int i = 0; i < 200 && mngr.isPlaying(); ++i) {
        mngr.sendMixerValue(i % 16, 1 + i % 5, static_cast<uint8_t>(i % 128), 0, 0);
        mngr.sendMixerValue(i % 16, 0, 0, 0, static_cast<uint8_t>(i % 128));
        mngr.invalidateChase();
        mngr.resendMixerSetup();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    mngr.stopPlay(MidiMngr::kStopAsked);
    EXPECT_TRUE(noNoteLeftSounding(sent()));
}

TEST_F(SongSequencerTest, DestroyingWhilePlayingEnds)
{
    auto song = twoBars();
    {
        MidiMngr mngr(song.get(), nullptr);
        mngr.setSongEndTicks(3840);
        mngr.startPlay();
        ASSERT_TRUE(waitFor([&] { return find(sent(), {0x90, 60, 100}) >= 0; }));
    }
    SUCCEED();
}

} // namespace
} // namespace tess::test
