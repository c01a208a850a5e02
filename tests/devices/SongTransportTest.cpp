// The song transport functions over the global sequencer.
#include "SequencerTestSupport.h"

#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "devices/sequencer/SongTransport.h"
#include "document/CInfoSmf.h"

namespace tess::test {
namespace {

// The callbacks are free functions, so what they report lands in these globals, which tests read
// while a song may be playing; hence the atomics and the lock. SetUp does not reset
// g_lastLocation, so a test must cause a location of its own before reading it.
std::atomic<int> g_locations{0};
std::atomic<uint32_t> g_lastLocation{0};
std::mutex g_reasonsMutex;
std::vector<int32_t> g_reasons;

void onLocation(uint32_t tick)
{
    g_lastLocation = tick;
    g_locations.fetch_add(1);
}

void onStop(int32_t reason)
{
    std::lock_guard<std::mutex> lock(g_reasonsMutex);
    g_reasons.push_back(reason);
}

class SongTransportTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        loopback->addOutputPort("Out");
        info.division = 480;
        // Bars are 1920 ticks here. The first note ends inside the first bar and the second starts
        // exactly on the line at 1920, so a jump to 1920 has one note to end and another to play.
        song = makeSong({newEvent(0, 0x90, 0, 60, 100), newEvent(1800, 0x80, 0, 60, 0),
                         newEvent(1920, 0x90, 0, 67, 100), newEvent(3000, 0x80, 0, 67, 0)});
        clearSequencerStopCallbacks();
        (void)LF_Smf_Init(song.get(), nullptr, &info); // the holder's code: no input port here
        (void)initHolder();
        ASSERT_EQ(changeMidiOutPort(0), 0);
        LF_Smf_SetEndMode(0);
        LF_Smf_SetLocationCallback(&onLocation);
        LF_Smf_SetStopCallback(&onStop);
        LF_Smf_SetEndTime(7680);
        LF_Smf_Rewind(nullptr);
        // Reset last, so that locations or stops reported during the set-up do not count in the
        // tests.
        g_locations = 0;
        g_reasons.clear();
    }
    // Play ends first, then the sequencer goes while song and info, handed over by pointer, still
    // exist: members outlive TearDown.
    void TearDown() override
    {
        LF_Smf_Stop();
        midiMngrDestroy();
        clearSequencerStopCallbacks();
        DeviceFixture::TearDown();
    }

    CInfoSmf info;
    std::unique_ptr<CSmf> song;
};

TEST_F(SongTransportTest, BarAnchors)
{
    struct Case {
        const char* what;
        uint32_t from;
        bool forward;
        int32_t result;
        uint32_t to;
    };
    // Back goes to the line before the one that opens the current bar: 4000 lies in the bar from
    // 3840, so it lands on 1920. Forward from 7680 returns 1 and stays, while reaching 7680 from
    // 5760 still returns 0.
    const Case cases[] = {
        {"back from a bar line", 1920, false, 0, 0},
        {"back from inside a bar goes to the previous bar", 2000, false, 0, 0},
        {"back from inside the third bar", 4000, false, 0, 1920},
        {"back at 0 stays", 0, false, 0, 0},
        {"forward from 0", 0, true, 0, 1920},
        {"forward from inside a bar", 100, true, 0, 1920},
        {"forward to the song end", 5760, true, 0, 7680},
        {"forward past the song end", 7680, true, 1, 7680},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LF_Smf_SetPlayPosition(c.from), 0);
        uint32_t tick = 12345;
        const int32_t r = c.forward ? LF_Smf_BarForward(&tick) : LF_Smf_BarBack(&tick);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(LF_Smf_Position(), c.to) << c.what;
        // A move must also set where the next play starts, not just the reported position.
        uint32_t start = 0;
        EXPECT_EQ(LF_Smf_GetPlayPosition(&start), 0);
        EXPECT_EQ(start, c.to) << c.what;
    }
}

TEST_F(SongTransportTest, AreasAndSnapping)
{
    EXPECT_EQ(LF_Smf_SetPlayArea(3840, 0xFFFFFFFFu), 0);
    EXPECT_EQ(LF_Smf_Position(), 3840u);
    int32_t start = 0, end = 0;
    midiMngrGetPlayArea(&start, &end);
    EXPECT_EQ(start, 3840); // an end of -1 is the song end, never the start
    EXPECT_EQ(end, -1);
    // Bounds in reverse order are accepted, and the position goes to the smaller one.
    EXPECT_EQ(LF_Smf_SetPlayArea(2000, 1000), 0);
    EXPECT_EQ(LF_Smf_Position(), 1000u);
    EXPECT_TRUE(midiMngrHasPlayArea());
    EXPECT_EQ(LF_Smf_ClearPlayArea(), 0);
    EXPECT_FALSE(midiMngrHasPlayArea());
    EXPECT_EQ(LF_Smf_Position(), 1000u);
    uint32_t t = 2900;
    EXPECT_EQ(LF_Smf_GetSnapTime(&t, true), 0);
    EXPECT_EQ(t, 3840u);
    t = 2880; // halfway: the earlier line
    EXPECT_EQ(LF_Smf_GetSnapTimeNear(&t), 0);
    EXPECT_EQ(t, 1920u);
}

// OnLocation and OnStop are called by hand here, in place of a playing sequencer, so the tick at
// which play stops is exact.
TEST_F(SongTransportTest, StopReasons)
{
    // End mode 0, no area: the next start continues where play stopped.
    LF_Smf_OnLocation(1234);
    EXPECT_EQ(g_lastLocation.load(), 1234u);
    LF_Smf_OnStop(MidiMngr::kStopAsked);
    EXPECT_TRUE(LF_Smf_IsFinished());
    uint32_t start = 0;
    LF_Smf_GetPlayPosition(&start);
    EXPECT_EQ(start, 1234u);
    // The song reaching its end changes neither.
    LF_Smf_Start();
    LF_Smf_Stop();
    const bool finishedAfterStop = LF_Smf_IsFinished();
    EXPECT_TRUE(finishedAfterStop);
    // End mode 1: back to the area start, reported.
    LF_Smf_SetEndMode(1);
    LF_Smf_SetPlayArea(960, 2880);
    LF_Smf_OnLocation(2000);
    // OnLocation calls the callback itself, so the count restarts here to show that the stop
    // reports the jump to 960 exactly once.
    g_locations = 0;
    LF_Smf_OnStop(MidiMngr::kStopAsked);
    EXPECT_EQ(LF_Smf_Position(), 960u);
    EXPECT_EQ(g_lastLocation.load(), 960u);
    EXPECT_EQ(g_locations.load(), 1);
    // With kStopEnd the position stays at 2500, even in end mode 1.
    LF_Smf_OnLocation(2500);
    LF_Smf_OnStop(MidiMngr::kStopEnd);
    EXPECT_EQ(LF_Smf_Position(), 2500u);
}

TEST_F(SongTransportTest, APositionChangeDuringPlayRestartsThere)
{
    FakeMicroClock clockDriver;
    LF_Smf_Start();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& s : loopback->sent("Out"))
            if (s.bytes == std::vector<uint8_t>{0x90, 60, 100})
                return true;
        return false;
    }));
    loopback->clearSent("Out");
    // No new start is asked for: changing the position during play stops with kStopRestart and
    // plays on from 1920.
    LF_Smf_SetPlayPosition(1920);
    EXPECT_TRUE(midiMngrIsPlaying());
    ASSERT_TRUE(waitFor([&] {
        for (const auto& s : loopback->sent("Out"))
            if (s.bytes == std::vector<uint8_t>{0x90, 67, 100})
                return true;
        return false;
    }));
    {
        std::lock_guard<std::mutex> lock(g_reasonsMutex);
        ASSERT_FALSE(g_reasons.empty());
        EXPECT_EQ(g_reasons.front(), MidiMngr::kStopRestart);
    }
    const auto s = loopback->sent("Out");
    bool offBeforeNew = false; // the held note ended before the new start
    // The scan ends at the new note-on, so a note-off sent after it does not count.
    for (const auto& r : s) {
        if (r.bytes == std::vector<uint8_t>{0x80, 60, 0})
            offBeforeNew = true;
        if (r.bytes == std::vector<uint8_t>{0x90, 67, 100})
            break;
    }
    EXPECT_TRUE(offBeforeNew);
    LF_Smf_Stop();
    EXPECT_TRUE(noNoteLeftSounding(loopback->sent("Out")));
}

TEST_F(SongTransportTest, PanicSilencesEveryChannel)
{
    ASSERT_EQ(LF_Midi_Panic(), 0);
    const auto s = loopback->sent("Out");
    // Two messages for each of 16 channels, All Sound Off (120) and All Notes Off (123), so the
    // second one of channel 15 has index 2 * 15 + 1 = 31.
    ASSERT_EQ(s.size(), 32u);
    EXPECT_EQ(s[0].bytes, (std::vector<uint8_t>{0xB0, 120, 0}));
    EXPECT_EQ(s[1].bytes, (std::vector<uint8_t>{0xB0, 123, 0}));
    EXPECT_EQ(s[31].bytes, (std::vector<uint8_t>{0xBF, 123, 0}));
}

} // namespace
} // namespace tess::test
