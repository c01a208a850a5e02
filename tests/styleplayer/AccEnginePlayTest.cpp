// The engine end to end with a recording host: load, reserve, start and the
// tick loop; notes at their 1920-per-quarter ticks, bars, loops, switches.
#include "AccRecordingHost.h"
#include "StyleLoadFixtures.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccScheduler.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess {
namespace {

using namespace tess::test;

// Notes with the output time at which the engine emitted them.
class TimedHost : public AccRecordingHost {
public:
    uint64_t now = 0;
    std::vector<std::string> notes;
    void sendShortMessage(uint8_t st, uint8_t ch, uint8_t d1, uint8_t d2) override
    {
        if (st == 0x90 && d2 != 0)
            notes.push_back(std::to_string(now) + " " + std::to_string(ch) + " " + std::to_string(d1));
        AccRecordingHost::sendShortMessage(st, ch, d1, d2);
    }
    void notifyStylePlay(uint8_t s) override { stops.push_back(s); }
    std::vector<uint8_t> stops;
};

const uint8_t kKeep[6] = {1, 0, 7, 0, 127, 1};   // root fixed: keeps every note
const uint8_t kFollow[6] = {0, 0, 6, 0, 127, 1}; // root transposition

// Main A: a note on channel 11 at 0 and a drum at 960 each bar; Fill In AA:
// notes at 0 and 1440; Ending A: one note. `num` beats per bar.
Bytes playStyle(uint8_t num = 4, uint8_t mainBars = 1)
{
    const uint32_t q = 480, bar = q * num;
    TrackBuilder t;
    t.text(0, 0x06, "SFF2").meta(0, 0x58, {num, 2, 24, 8}).text(0, 0x06, "Main A");
    for (uint8_t b = 0; b < mainBars; ++b)
        t.noteOn(b == 0 ? 0 : bar - 360, 11, 60, 100).noteOn(240, 8, 36, 90).noteOff(120, 8, 36).noteOff(0, 11, 60);
    t.text(bar - 600, 0x06, "Fill In AA")
        .noteOn(0, 11, 64, 100)
        .noteOff(240, 11, 64)
        .noteOn(120, 11, 67, 100)
        .noteOff(120, 11, 67)
        .text(bar - 480, 0x06, "Ending A")
        .noteOn(0, 11, 72, 100)
        .noteOff(240, 11, 72)
        .endOfTrack(bar - 240);
    Bytes bytes = SmfBuilder().header(0, 1, uint16_t(q)).track(t).bytes();
    const Bytes casm = chunk("CASM", [] {
        Bytes b = cseg("Main A,Fill In AA", {ctb2(8, 8, kKeep), ctb2(11, 11, kFollow)});
        const Bytes e = cseg("Ending A", {ctb2(11, 11, kKeep)});
        b.insert(b.end(), e.begin(), e.end());
        return b;
    }());
    bytes.insert(bytes.end(), casm.begin(), casm.end());
    return bytes;
}

constexpr uint32_t kReserve = 0x7F;
uint32_t request(uint8_t kind, uint32_t section)
{
    return uint32_t(kind) << 16 | uint32_t(accCodeOfSection(section)) << 8 | kReserve;
}

// Runs the tick loop until `until` ticks of output time have passed.
void playUntil(TimedHost& host, uint64_t until)
{
    for (int guard = 0; host.now < until && guard < 100000; ++guard) {
        const uint32_t n = acc_Process();
        if (n == 0 && !g_acc.state.bPlay)
            return;
        host.now += n;
    }
}

void startStyle(TimedHost& host, const Bytes& bytes)
{
    acc_VInit();
    ASSERT_EQ(acc_LoadStyle(bytes.data(), uint32_t(bytes.size()), 0, 1, accCodeOfSection(0)), 0);
    acc_VSetChord(2, 0, 2, 0); // D major
    acc_ReserveSection(request(kAccKindAuto, 0), 0);
    EXPECT_EQ(acc_PlayStart(), 0u);
    host.notes.clear();
}

TEST(AccEnginePlay, ReadOutsBeforeInitAndAfterLoad)
{
    g_acc = AccEngine{};
    EXPECT_EQ(acc_GetTempo(), 120);
    EXPECT_EQ(acc_GetResolution(), 1920);
    EXPECT_EQ(acc_GetSectionLength(0), 0);
    acc_VInit(); // the empty style: no tempo to divide by
    EXPECT_EQ(acc_GetTempo(), 120);
    EXPECT_EQ(acc_GetResolution(), 1920);
    EXPECT_EQ(acc_Process(), 0u);

    TimedHost host;
    const Bytes bytes = playStyle(3, 8);
    ASSERT_EQ(acc_LoadStyle(bytes.data(), uint32_t(bytes.size()), 0, 1, 8), 0);
    EXPECT_EQ(awSectTimeSig[0], 0x0302);
    EXPECT_EQ(acc_GetSectionLength(0), 46080);
    EXPECT_EQ(acc_GetSectionLength(20), 0);
    EXPECT_EQ(acc_GetTempo(), 120);
}

TEST(AccEnginePlay, MainLoopsBarByBarWithConvertedNotes)
{
    for (uint8_t num : {uint8_t(4), uint8_t(3)}) {
        TimedHost host;
        startStyle(host, playStyle(num));
        const uint32_t bar = 1920u * num;
        playUntil(host, 3u * bar);
        const std::vector<std::string> expected = {
            "0 11 62",
            std::to_string(960) + " 8 36",
            std::to_string(bar) + " 11 62",
            std::to_string(bar + 960) + " 8 36",
            std::to_string(2 * bar) + " 11 62",
            std::to_string(2 * bar + 960) + " 8 36",
        };
        EXPECT_EQ(host.notes, expected) << int(num);
    }
}

TEST(AccEnginePlay, FillReservedMidBarSwitchesAtTheBarLine)
{
    TimedHost host;
    startStyle(host, playStyle());
    playUntil(host, 3000);
    acc_ReserveSection(request(kAccKindAuto, 4), 0);
    playUntil(host, 7680 + 3840);
    EXPECT_EQ(host.notes, (std::vector<std::string>{"0 11 62", "960 8 36", "7680 11 66", "9120 11 69"}));
    playUntil(host, 2 * 7680 + 1000);
    EXPECT_EQ(host.notes.back(), "16320 8 36"); // back to Main A after the fill
}

TEST(AccEnginePlay, FillReservedInTheFirstBeatSwitchesAtOnceKeepingThePhase)
{
    TimedHost host;
    startStyle(host, playStyle());
    playUntil(host, 960 + 7680);
    host.notes.clear();
    acc_ReserveSection(request(kAccKindAuto, 4), 0); // at bar position 960
    EXPECT_EQ(g_acc.state.bSectNum, 4);
    EXPECT_EQ(g_acc.state.dwSectTick, 960u);
    playUntil(host, 2 * 7680 + 1);
    // The fill's note at its tick 0 lies behind the kept phase; the one at
    // 1440 sounds 480 ticks later; then the main returns at the bar line.
    EXPECT_EQ(host.notes, (std::vector<std::string>{"9120 11 69", "15360 11 62"}));
}

TEST(AccEnginePlay, EndingStopsAndTellsTheHost)
{
    TimedHost host;
    startStyle(host, playStyle());
    acc_ReserveSection(request(kAccKindAuto, 12), 0); // first beat, but Ending A waits
    EXPECT_EQ(g_acc.state.bSectNum, 0);
    playUntil(host, 4 * 7680);
    EXPECT_EQ(g_acc.state.bPlay, 0);
    EXPECT_EQ(host.stops, std::vector<uint8_t>{0});
    EXPECT_NE(std::find(host.notes.begin(), host.notes.end(), "7680 11 72"), host.notes.end());
    EXPECT_EQ(acc_Process(), 0u);
}

TEST(AccEnginePlay, StopEndsEveryNote)
{
    TimedHost host;
    startStyle(host, playStyle());
    playUntil(host, 100); // the main's first note sounds
    host.take();
    acc_VPlayStop(0);
    const auto lines = host.take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "9B 3E 00"), lines.end());
    EXPECT_EQ(g_acc.state.bPlay, 0);
}

TEST(AccEnginePlay, BadSectionNumbersFromTheHostAreHarmless)
{
    TimedHost host;
    startStyle(host, playStyle());
    acc_ReserveSection(0x0500FF7F, 0);              // code 127
    acc_ReserveSection(request(kAccKindLoop, 9), 0); // Intro B, not in the style
    EXPECT_EQ(g_acc.state.bNextSect, kAccNoSection);
    acc_VPlayStop(0);
    acc_ReserveSection(request(kAccKindLoop, 19), 0); // stopped, absent: no switch
    EXPECT_LT(g_acc.state.bSectNum, kAccSections);
    playUntil(host, 10000);
}

TEST(AccEnginePlay, ScheduleStepRunsToTheNextGridPointOrHalfBeat)
{
    // Grid points every eighth at 0, 320, 480 and 640 of each 960 ticks; on a
    // point the step is 160; never past the half beat.
    struct Case {
        uint32_t sectTick, halfBeatTick, step;
    };
    const Case cases[] = {
        {0, 0, 160},   {320, 320, 160}, {480, 480, 160}, {640, 640, 160}, {960, 0, 160},  {1280, 320, 160},
        {1, 1, 319},   {319, 319, 1},   {321, 321, 159}, {481, 481, 159}, {641, 0, 319},  {959, 0, 1},
        {100, 900, 60},
    };
    for (const Case& c : cases) {
        g_acc = AccEngine{};
        acc_InitScheduler(g_acc.state);
        g_acc.state.dwSectTick = c.sectTick;
        g_acc.state.dwHalfBeatTick = c.halfBeatTick;
        EXPECT_EQ(acc_ScheduleStep(), c.step) << c.sectTick << "/" << c.halfBeatTick;
    }
}

TEST(AccEnginePlay, HalfBeatSwitchHappensOnlyWithinTheFirstBeat)
{
    for (uint32_t barTick : {960u, 1920u, 2880u}) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        a.bNextSect = 4; // Fill In AA
        a.cSwitchMode = 'B';
        a.dwSectTick = a.dwBarTick = barTick;
        a.dwHalfBeatTick = a.dwHalfBeatLen;
        a.dwBeatTick = barTick % a.dwBeatLen == 0 ? a.dwBeatLen : barTick % a.dwBeatLen;
        acc_BeatStep();
        EXPECT_EQ(a.bSectNum, barTick <= 1920 ? 4 : 0) << barTick;
    }
}

} // namespace
} // namespace tess
