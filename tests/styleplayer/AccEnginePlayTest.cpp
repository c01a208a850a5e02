// The engine end to end with a recording host: load, reserve, start and the
// tick loop; notes at their 1920-per-quarter ticks, bars, loops, switches.
#include "AccRecordingHost.h"
#include "StyleLoadFixtures.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccScheduler.h"
#include "styleplayer/AccTrackReaders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tess {
namespace {

using namespace tess::test;

// Notes with the output time at which the engine emitted them.
class TimedHost : public AccRecordingHost {
public:
    // Output time in ticks, moved on by playUntil after each acc_Process call. Notes sent during a
    // call therefore carry the time at which that call began.
    uint64_t now = 0;
    std::vector<std::string> notes;
    // Stores "time channel note", such as "960 8 36". A note-on with velocity 0 is a note-off and
    // is left out, but the base class still records every message, so take() shows the note ends
    // as well.
    void sendShortMessage(uint8_t st, uint8_t ch, uint8_t d1, uint8_t d2) override
    {
        if (st == 0x90 && d2 != 0)
            notes.push_back(std::to_string(now) + " " + std::to_string(ch) + " " + std::to_string(d1));
        AccRecordingHost::sendShortMessage(st, ch, d1, d2);
    }
    // Keeps whatever value arrives, not just stops. The ending test compares the whole list with
    // {0}, so a notification at the start of play would fail it.
    void notifyStylePlay(uint8_t s) override { stops.push_back(s); }
    std::vector<uint8_t> stops;
};

const uint8_t kKeep[6] = {1, 0, 7, 0, 127, 1};   // root fixed: keeps every note
const uint8_t kFollow[6] = {0, 0, 6, 0, 127, 1}; // root transposition

// Main A: a note on channel 11 at 0 and a drum at 960 each bar; Fill In AA:
// notes at 0 and 1440; Ending A: one note. `num` beats per bar.
Bytes playStyle(uint8_t num = 4, uint8_t mainBars = 1)
{
    // File ticks are 480 a quarter and the engine's are 1920, so each file time is multiplied by
    // 4: the drum at 240 sounds at 960, and the fill's second note at 360 sounds at 1440.
    const uint32_t q = 480, bar = q * num;
    TrackBuilder t;
    // The time signature's second byte is a power of two, so 2 means quarter notes and the bar is
    // num quarters long.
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
    // The chunk goes behind the MIDI track in the same buffer. Main A and the fill transpose
    // channel 11, so over D major 60 becomes 62, 64 becomes 66 and 67 becomes 69. Ending A has a
    // section group of its own with the fixed-root rule, so its 72 stays 72, as the drum's 36
    // does.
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
// Puts the kind in bits 16-23 and the section's code in bits 8-15, above the constant low byte.
// The section number must go through accCodeOfSection, since the engine is given codes and not its
// own indices.
uint32_t request(uint8_t kind, uint32_t section)
{
    return uint32_t(kind) << 16 | uint32_t(accCodeOfSection(section)) << 8 | kReserve;
}

// Runs the tick loop until `until` ticks of output time have passed.
void playUntil(TimedHost& host, uint64_t until)
{
    // acc_Process may return 0 during play while the output clock waits, so 0 ends the loop only
    // once play has stopped. The guard keeps an engine that never moves on from hanging the test.
    // The loop ends as soon as `now` reaches `until`, so a note due exactly then is left for the
    // next call.
    for (int guard = 0; host.now < until && guard < 100000; ++guard) {
        const uint32_t n = acc_Process();
        if (n == 0 && !g_acc.state.bPlay)
            return;
        host.now += n;
    }
}

// The order counts: the engine is initialised, then loaded, then given its chord and section
// before play starts. Clearing the notes last leaves just what the tick loop sends. ASSERT_EQ
// returns from this helper alone, not from the calling test. Tests pass a temporary buffer that is
// gone before the tick loop runs, so playing must not depend on `bytes` after the load.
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
    // The signature word holds the numerator in its high byte and the power of two in its low
    // byte, so 3/4 is 0x0302. Eight bars of 3 * 1920 ticks make 46080. The style holds sections 0,
    // 4 and 12, so 20 has length 0. With no tempo event in the file, the tempo reads 120.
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
        // Stops at the third bar line before its note is sent, which leaves exactly three passes.
        // Running in 3/4 as well shows that the loop length comes from the signature: the second
        // pass starts at 5760 there and at 7680 in 4/4.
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
    // 3000 lies beyond the first beat, which ends at 1920, so the request has to wait for the bar
    // line at 7680. The fill's notes then fall at 7680 and at 7680 + 1440 = 9120.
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
    // One bar and a half beat, so the request comes at bar position 960 of the second bar, still
    // in the first beat. The section number is checked before any further tick, which shows that
    // the reservation itself makes the switch.
    playUntil(host, 960 + 7680);
    host.notes.clear();
    acc_ReserveSection(request(kAccKindAuto, 4), 0); // at bar position 960
    EXPECT_EQ(g_acc.state.bSectNum, 4);
    EXPECT_EQ(g_acc.state.dwSectTick, 960u);
    // The extra tick lets the loop make the call at 15360, where the main's first note is due.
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
    // Four bars are more than the ending needs; playUntil leaves early once the engine has stopped
    // and returns 0. The ending's note is 72 and not 74, because its channel keeps its root.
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
    // The note ends at file tick 360, engine tick 1440, so it is still sounding here. Emptying the
    // record first means that the 9B 3E 00 found below, the end of note 62, can come only from the
    // stop.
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
    // Neither request may leave a section queued, or the next section end would try to start one
    // that the style does not hold.
    EXPECT_EQ(g_acc.state.bNextSect, kAccNoSection);
    acc_VPlayStop(0);
    acc_ReserveSection(request(kAccKindLoop, 19), 0); // stopped, absent: no switch
    // The section number indexes per-section arrays, so it has to stay below kAccSections even
    // after a refused request. The closing playUntil checks nothing by value: it shows that the
    // tick loop can still be called.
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
    // From 641 the next point is 960, 319 ticks away. From 100 it would be 320, 220 ticks away,
    // but the half beat at 900 has just 60 left of its 960, and the shorter distance wins.
    const Case cases[] = {
        {0, 0, 160},   {320, 320, 160}, {480, 480, 160}, {640, 640, 160}, {960, 0, 160},  {1280, 320, 160},
        {1, 1, 319},   {319, 319, 1},   {321, 321, 159}, {481, 481, 159}, {641, 0, 319},  {959, 0, 1},
        {100, 900, 60},
    };
    for (const Case& c : cases) {
        // A new engine has no reader with an event due, so the grid and the half beat alone decide
        // the step.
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
        // A counter stands at its full length when its span ends, and acc_BeatStep is what wraps
        // it. At 1920 the remainder would be 0, which would look like a beat just begun, so the
        // full beat length is set instead.
        a.dwBeatTick = barTick % a.dwBeatLen == 0 ? a.dwBeatLen : barTick % a.dwBeatLen;
        acc_BeatStep();
        // The end of the first beat, 1920, still counts as inside it; at 2880 mode B leaves the
        // fill queued.
        EXPECT_EQ(a.bSectNum, barTick <= 1920 ? 4 : 0) << barTick;
    }
}

TEST(AccEnginePlay, SectionLengthsFollowTheTimeSignatureAndKeepTheBarPosition)
{
    struct Case {
        uint16_t timeSig;
        uint32_t barTick, beat, bar, half, lastHalf, sectTick;
    };
    // A beat is 7680 shifted right by the signature's low byte and a bar is that times the
    // numerator: 0x0603 gives 960 and 5760. The last half beat starts at bar minus half, 5760 -
    // 480 = 5280. A position beyond the new bar wraps, 6000 - 5760 = 240. For 0x020C, 7680 / 4096
    // rounds down to 1, and its half is raised from 0 to 1 because positions are divided by it.
    const Case cases[] = {
        {0x0402, 1000, 1920, 7680, 960, 6720, 1000}, // 4/4
        {0x0302, 1000, 1920, 5760, 960, 4800, 1000}, // 3/4
        {0x0603, 6000, 960, 5760, 480, 5280, 240},   // 6/8: the position kept within the new bar
        {0x0102, 1000, 1920, 1920, 960, 960, 1000},  // 1/4: a bar of one beat
        {0x020C, 1000, 1, 2, 1, 1, 0},               // 2/4096: beats of one tick, a half beat never 0
    };
    for (const Case& c : cases) {
        TimedHost host;
        startStyle(host, playStyle());
        EXPECT_EQ(g_acc.state.bPrepState, 0) << "a started style sends its effects at once";
        AccPlayState& a = g_acc.state;
        awSectTimeSig[4] = c.timeSig;
        a.bNextSect = 4;
        a.dwBarTick = a.dwOutTick = c.barTick;
        acc_StartNextSection();
        EXPECT_EQ(a.bSectNum, 4) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwBeatLen, c.beat) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwBarLen, c.bar) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwHalfBeatLen, c.half) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwLastHalfBeat, c.lastHalf) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwSectTick, c.sectTick) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwBeatTick, c.sectTick % c.beat) << std::hex << c.timeSig;
        EXPECT_EQ(a.dwHalfBeatTick, c.sectTick % c.half) << std::hex << c.timeSig;
    }
}

TEST(AccEnginePlay, BarEndCountsBarsAndSwitchesOnlyOutsideModeT)
{
    struct Case {
        char mode;
        uint8_t barsLeft, section, barsLeftAfter;
    };
    // Mode T counts down and stops at 0 without wrapping to 255. In modes M and B the switch
    // happens, and the 1 is the new section's own bar count, not 3 counted down to 2.
    const Case cases[] = {
        {'T', 3, 0, 2}, {'T', 1, 0, 0}, {'T', 0, 0, 0}, {'M', 3, 4, 1}, {'B', 3, 4, 1},
    };
    for (const Case& c : cases) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        a.bNextSect = 4;
        a.cSwitchMode = c.mode;
        a.bBarsLeft = c.barsLeft;
        // All the counters are put at their ends together, as they stand when a bar completes. The
        // step must return each of them to 0 whether or not it switches.
        a.dwSectTick = a.dwBarTick = a.dwBarLen;
        a.dwBeatTick = a.dwBeatLen;
        a.dwHalfBeatTick = a.dwHalfBeatLen;
        acc_BeatStep();
        EXPECT_EQ(a.bSectNum, c.section) << c.mode << int(c.barsLeft);
        EXPECT_EQ(a.bBarsLeft, c.barsLeftAfter) << c.mode << int(c.barsLeft);
        EXPECT_EQ(a.dwBarTick, 0u) << c.mode;
        EXPECT_EQ(a.dwBeatTick, 0u) << c.mode;
        EXPECT_EQ(a.dwHalfBeatTick, 0u) << c.mode;
    }
}

TEST(AccEnginePlay, TimeAdvanceClosesTheChordWindowAtZero)
{
    g_acc = AccEngine{};
    acc_InitScheduler(g_acc.state);
    AccPlayState& a = g_acc.state;
    // The window is negative and counts up towards 0: -960 + 160 = -800. From -100 the sum would
    // be 60, which is held at 0, and a closed window stays closed.
    a.lChordWindow = -960;
    EXPECT_EQ(acc_AdvanceTime(160), 160u);
    EXPECT_EQ(a.lChordWindow, -800);
    a.lChordWindow = -100;
    EXPECT_EQ(acc_AdvanceTime(160), 160u);
    EXPECT_EQ(a.lChordWindow, 0);
    EXPECT_EQ(acc_AdvanceTime(160), 160u);
    EXPECT_EQ(a.lChordWindow, 0);
}

TEST(AccEnginePlay, OutputClockFollowsTheBarPosition)
{
    struct Case {
        const char* what;
        uint32_t sectTick, barTick, outTick, step, result, outAfter;
    };
    // The result is the new bar position minus the output clock, or 0 when the clock is ahead.
    // Catching up: 900 + 150 - 1000 = 50. Ahead: 500 + 100 is still below 1000, so the clock stays
    // put. When the bar completes at 7680 the clock returns to 0, while the bar and section
    // positions keep the full sum; wrapping those belongs to acc_BeatStep.
    const Case cases[] = {
        {"moving forward: the step", 100, 100, 100, 160, 160, 260},
        {"the bar completes: the rest of the bar", 7520, 7520, 7520, 160, 160, 0},
        {"the output clock ahead: nothing, and it waits", 500, 500, 1000, 100, 0, 1000},
        {"the section wraps but the bar does not: it waits", 7520, 100, 7520, 160, 0, 7520},
        {"catching up with the output clock", 900, 900, 1000, 150, 50, 1050},
    };
    for (const Case& c : cases) {
        g_acc = AccEngine{};
        acc_InitScheduler(g_acc.state);
        AccPlayState& a = g_acc.state;
        a.dwSectTick = c.sectTick;
        a.dwBarTick = c.barTick;
        a.dwOutTick = c.outTick;
        EXPECT_EQ(acc_AdvanceTime(c.step), c.result) << c.what;
        EXPECT_EQ(a.dwOutTick, c.outAfter) << c.what;
        EXPECT_EQ(a.dwSectTick, c.sectTick + c.step) << c.what;
        EXPECT_EQ(a.dwBarTick, c.barTick + c.step) << c.what;
    }
}

TEST(AccEnginePlay, AMainTrackEndingInsideTheBarWaitsForTheBarEnd)
{
    // An end of track at its first tick: reader 0 then waits for the bar
    // line, any other reader goes idle; at the bar line the section ends.
    static const uint8_t kEnd[12] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        uint32_t reader, barTick, step;
        int32_t nextTime;
    };
    // At 3000 the position in the 960-tick grid is 120, so the next point, 320, is 200 ticks away.
    // In the last case the end falls on the bar line itself: the step is 0 and the section starts
    // over without stopping play.
    const Case cases[] = {{0, 3000, 200, 7680}, {1, 3000, 200, -1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        for (uint32_t k = 0; k < kAccReaders; ++k)
            acc_InitReader(g_acc.readers[k], k);
        for (uint32_t k = 0; k <= c.reader; ++k)
            acc_StartReader(k, 0xFFFF, kEnd, kEnd + sizeof kEnd, 0, 0);
        // Just the reader under test is due now; the others are idle at -1, so that neither they
        // nor the style's own tracks can shorten the step.
        for (uint32_t k = 0; k <= c.reader; ++k)
            g_acc.readers[k].nNextTime = k == c.reader ? int32_t(c.barTick) : -1;
        // The beat and half-beat positions are derived from the same bar tick, since the step is
        // limited by the half beat as well as by the grid.
        a.dwSectTick = a.dwBarTick = a.dwOutTick = c.barTick;
        a.dwBeatTick = c.barTick % a.dwBeatLen;
        a.dwHalfBeatTick = c.barTick % a.dwHalfBeatLen;
        const uint8_t section = a.bSectNum;
        EXPECT_EQ(acc_ScheduleStep(), c.step) << c.reader << "/" << c.barTick;
        if (c.step != 0) {
            EXPECT_EQ(g_acc.readers[c.reader].nNextTime, c.nextTime) << c.reader;
        } else {
            EXPECT_EQ(a.bSectNum, section); // the main starts again
            EXPECT_EQ(g_acc.state.bPlay, 127);
        }
    }
}

TEST(AccEnginePlay, OnlyTheFirstSeventeenReadersSetTheStep)
{
    // Readers 17-33 form the second list, which the step never looks at.
    static const uint8_t kEnd[12] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00};
    for (uint32_t soon : {16u, 17u}) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        for (uint32_t k = 0; k < kAccReaders; ++k)
            acc_InitReader(g_acc.readers[k], k);
        for (uint32_t k = 0; k <= 17; ++k) {
            acc_StartReader(k, 0xFFFF, kEnd, kEnd + sizeof kEnd, 0, 0);
            // The event is 10 ticks ahead. In reader 16 it sets the step to 10; in reader 17 it is
            // passed over and the grid's 160 from tick 0 stands.
            g_acc.readers[k].nNextTime = k == soon ? 10 : -1;
        }
        a.dwSectTick = a.dwBarTick = a.dwOutTick = a.dwBeatTick = a.dwHalfBeatTick = 0;
        EXPECT_EQ(acc_ScheduleStep(), soon < 17 ? 10u : 160u) << soon;
    }
}

TEST(AccEnginePlay, SectionEndLoopsOrMovesOnByTheAutoNextFlag)
{
    struct Case {
        const char* what;
        uint8_t autoNext, next, section;
        bool playing;
    };
    const Case cases[] = {
        {"a fill waits while auto-next is off", 0, 4, 0, true},
        {"a fill is taken with auto-next on", 127, 4, 4, true},
        {"an ending is taken with auto-next off", 0, 12, 12, true},
        {"stop loops with auto-next off", 0, kAccNoSection, 0, true},
        {"stop stops with auto-next on", 127, kAccNoSection, 0, false},
    };
    for (const Case& c : cases) {
        TimedHost host;
        startStyle(host, playStyle());
        // Both fields are set after the start, which makes its own choice of a next section.
        // Running 100 ticks past the bar line lets the section end act on them. An ending is taken
        // whatever the flag says, while a fill or a stop needs it on.
        g_acc.state.bAutoNext = c.autoNext;
        g_acc.state.bNextSect = c.next;
        playUntil(host, 7680 + 100);
        EXPECT_EQ(g_acc.state.bSectNum, c.section) << c.what;
        EXPECT_EQ(g_acc.state.bPlay != 0, c.playing) << c.what;
    }
}

TEST(AccEnginePlay, AfterASectionStartTheNextSectionIsChosen)
{
    struct Case {
        const char* what;
        uint8_t section, play, autoNext, main, next;
        char mode;
    };
    // The mode follows the section that has just started: M after a fill, T after a main or an
    // ending. Main 1 is not in the style, so the fill has nowhere to return to and a stop is
    // queued instead.
    const Case cases[] = {
        {"a fill returns to the main", 4, 127, 127, 0, 0, 'M'},
        {"a fill repeats with auto-next off", 4, 127, 0, 0, 4, 'M'},
        {"a main plays on with auto-next off", 0, 127, 0, 0, 0, 'T'},
        {"an ending stops", 12, 127, 127, 0, kAccNoSection, 'T'},
        {"an ending while stopped: the main", 12, 0, 127, 0, 0, 'T'},
        {"a main the style lacks: stop", 4, 127, 127, 1, kAccNoSection, 'M'},
    };
    for (const Case& c : cases) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        a.bSectNum = c.section;
        a.bPlay = c.play;
        a.bAutoNext = c.autoNext;
        a.bMainSect = c.main;
        a.bSwitchPending = 1;
        acc_AfterSectionStart();
        EXPECT_EQ(a.bNextSect, c.next) << c.what;
        EXPECT_EQ(a.cSwitchMode, c.mode) << c.what;
        EXPECT_EQ(a.bSwitchPending, 0) << c.what;
        // The bar count is that of the section now starting, not of the one chosen to follow it.
        EXPECT_EQ(a.bBars, g_acc.pCurStyle->abSectBars[c.section]) << c.what;
    }
}

TEST(AccEnginePlay, SetPositionWrapsAtTheSectionEndAndCountsBarsLeft)
{
    struct Case {
        uint8_t bars;
        uint32_t tick, sectTick, barTick, halfBeatTick;
        uint8_t barsLeft;
    };
    // Four bars are 30720 ticks, so 5 * 7680 + 1000 wraps to 7680 + 1000: the second bar, with
    // three left counting the current one. The half-beat position is 1000 - 960 = 40. With a count
    // of 0 there is no length to wrap by, so the tick is kept as given.
    const Case cases[] = {
        {4, 3 * 7680 + 5, 3 * 7680 + 5, 5, 5, 1},
        {4, 5 * 7680 + 1000, 7680 + 1000, 1000, 40, 3},
        {0, 1000, 1000, 1000, 40, 0},
    };
    for (const Case& c : cases) {
        g_acc = AccEngine{};
        acc_InitScheduler(g_acc.state);
        AccPlayState& a = g_acc.state;
        a.bBars = c.bars;
        // Opened beforehand to show that a jump closes the window at once instead of leaving it to
        // run out.
        a.lChordWindow = -960;
        acc_SetPosition(c.tick);
        EXPECT_EQ(a.dwSectTick, c.sectTick) << c.tick;
        EXPECT_EQ(a.dwBarTick, c.barTick) << c.tick;
        EXPECT_EQ(a.dwOutTick, c.barTick) << c.tick;
        EXPECT_EQ(a.dwBeatTick, c.barTick % 1920) << c.tick;
        EXPECT_EQ(a.dwHalfBeatTick, c.halfBeatTick) << c.tick;
        EXPECT_EQ(a.bBarsLeft, c.barsLeft) << c.tick;
        EXPECT_EQ(a.lChordWindow, 0) << c.tick;
    }
}

TEST(AccEnginePlay, RestartingAnEndingMakesItTheLastStarted)
{
    for (uint8_t section : {uint8_t(0), uint8_t(12)}) {
        TimedHost host;
        startStyle(host, playStyle());
        AccPlayState& a = g_acc.state;
        // Making the current and the next section equal turns the start into a restart. 5 matches
        // neither section, so it shows whether the field was written: the ending replaces it with
        // 12, the main leaves it alone.
        a.bSectNum = a.bNextSect = section;
        a.bLastStarted = 5;
        acc_StartNextSection();
        EXPECT_EQ(a.bLastStarted, section == 12 ? 12 : 5) << int(section);
    }
}

} // namespace
} // namespace tess
