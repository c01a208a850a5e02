/*
 * Keeps the song position and steers the sequencer through its play area. A jump stores the new
 * position, sets both ends of the area to it and starts play again if it was running. During play
 * the sequencer reports back through LF_Smf_OnLocation, and LF_Smf_OnStop settles the position
 * after a stop. LF_Smf_Init has to come first, since it creates the sequencer and supplies the
 * song information from which bar lines are worked out.
 */
#include "devices/sequencer/SongTransport.h"

#include <atomic>
#include <vector>

#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiMngrApi.h"
#include "document/CInfoSmf.h"
#include "model/CSmfUtilTimePos.h"

namespace tess {

namespace {
std::atomic<uint32_t> g_position{0};
// Cleared by LF_Smf_Start and set by LF_Smf_OnStop.
std::atomic<bool> g_finished{false};
std::atomic<int32_t> g_endMode{0};
std::atomic<SmfLocationCallback> g_location{nullptr};
std::atomic<StopAccompanimentHook> g_stopAccompaniment{nullptr};
std::atomic<SectionSignatureLookup> g_sectionSignature{nullptr};
const CInfoSmf* g_info = nullptr; // GUI thread
uint8_t g_originSelector = 0;     // GUI thread

// The sequencer fixes its start offset before its thread starts, so a move during play needs a new
// start. When stopped, the new area simply waits for the next one.
void restartIfPlaying()
{
    if (midiMngrIsPlaying())
        midiMngrStart();
}

void setArea(uint32_t a, uint32_t b)
{
    midiMngrSetPlayArea(static_cast<int32_t>(a), static_cast<int32_t>(b)); // answers only whether an area is set
}

// True guarantees at least one signature, which sectionSignature relies on when it takes the front
// one.
bool signatures(std::vector<tTimeSig>& sigs, uint16_t& division)
{
    if (!g_info)
        return false;
    g_info->getTimeSignatures(sigs);
    division = static_cast<uint16_t>(g_info->division);
    return !sigs.empty();
}

tTimeSig sectionSignature(int32_t sectionKind, uint32_t position)
{
    tTimeSig sig;
    if (auto lookup = g_sectionSignature.load(); lookup && lookup(sectionKind, sig))
        return sig;
    // Without a signature from the section, the song's signature in force at the position is used:
    // with entries at 0 and 1920, position 1000 gets the first and 2000 the second. The loop keeps
    // the last match, so the list must be in time order. With no list either, the default tTimeSig
    // is returned.
    std::vector<tTimeSig> sigs;
    uint16_t division = 0;
    if (signatures(sigs, division)) {
        sig = sigs.front();
        for (const auto& s : sigs)
            if (s.time <= position)
                sig = s;
    }
    return sig;
}

uint16_t songDivision()
{
    return g_info ? static_cast<uint16_t>(g_info->division) : uint16_t{480};
}
} // namespace

int32_t LF_Smf_Init(const CSmf* song, const mixerEditorForSmf* mixer, const CInfoSmf* info)
{
    g_originSelector = 0;
    g_info = info;
    const Result r = midiMngrCreate(song, mixer);
    midiMngrAddStopCallback(&LF_Smf_OnStop);
    return static_cast<int32_t>(r.code);
}

void LF_Smf_SetHooks(StopAccompanimentHook stopAccompaniment, SectionSignatureLookup sectionSignatureLookup)
{
    g_stopAccompaniment.store(stopAccompaniment);
    g_sectionSignature.store(sectionSignatureLookup);
}

int32_t LF_Smf_SetStopCallback(SmfStopCallback callback)
{
    midiMngrAddStopCallback(callback);
    return 0;
}

int32_t LF_Smf_SetLocationCallback(SmfLocationCallback callback)
{
    g_location.store(callback);
    // LF_Smf_OnLocation is registered here and not in LF_Smf_Init; it is what makes g_position
    // follow play. It accepts a null callback, so clearing the callback does not stop the
    // tracking.
    midiMngrSetPositionCallback(&LF_Smf_OnLocation);
    return 0;
}

int32_t LF_Smf_SetEndMode(int32_t mode)
{
    g_endMode.store(mode);
    return 0;
}

// Answers the start of the play area, not the moving position; LF_Smf_Position gives that.
int32_t LF_Smf_GetPlayPosition(uint32_t* tick)
{
    int32_t start = 0;
    int32_t end = -1;
    midiMngrGetPlayArea(&start, &end);
    if (tick)
        *tick = static_cast<uint32_t>(start);
    return 0;
}

int32_t LF_Smf_SetPlayPosition(uint32_t tick)
{
    g_position.store(tick);
    setArea(tick, tick);
    restartIfPlaying();
    return 0;
}

int32_t LF_Smf_SetPlayArea(uint32_t begin, uint32_t end)
{
    // An end of -1 (the song end) is the largest unsigned value: never the smaller.
    g_position.store(std::min(begin, end));
    setArea(begin, end);
    restartIfPlaying();
    return 0;
}

// Shrinks the area to its start and moves the position there, so running play begins again from
// that start and not from where it was.
int32_t LF_Smf_ClearPlayArea()
{
    int32_t start = 0;
    int32_t end = -1;
    midiMngrGetPlayArea(&start, &end);
    const auto s = static_cast<uint32_t>(start);
    g_position.store(s);
    setArea(s, s);
    restartIfPlaying();
    return 0;
}

int32_t LF_Smf_Rewind(uint32_t* tick)
{
    if (tick)
        *tick = 0;
    g_position.store(0);
    setArea(0, 0);
    restartIfPlaying();
    return 0;
}

// The tick is both input and output, and stays unchanged when the answer is 1.
int32_t LF_Smf_GetSnapTime(uint32_t* tick, bool forward)
{
    std::vector<tTimeSig> sigs;
    uint16_t division = 0;
    if (!tick || !signatures(sigs, division))
        return 1;
    *tick = CSmfUtilTimePos::roundToBar(division, sigs, *tick, forward ? 0 : 1);
    return 0;
}

int32_t LF_Smf_GetSnapTimeNear(uint32_t* tick)
{
    std::vector<tTimeSig> sigs;
    uint16_t division = 0;
    if (!tick || !signatures(sigs, division))
        return 1;
    *tick = CSmfUtilTimePos::nearestBar(division, sigs, *tick);
    return 0;
}

int32_t LF_Smf_BarBack(uint32_t* tick)
{
    uint32_t p = g_position.load();
    if (LF_Smf_GetSnapTime(&p, false) != 0)
        return 1;
    // The first snap finds the start of the current bar; one tick less lies in the bar before, and
    // the second snap finds that bar's start. With bars of 1920 ticks, 2500 goes to 1920, then
    // 1919, then 0. At 0 there is nothing before, and the subtraction would wrap around.
    if (p != 0) {
        p -= 1;
        if (LF_Smf_GetSnapTime(&p, false) != 0)
            return 1;
    }
    if (tick)
        *tick = p;
    g_position.store(p);
    setArea(p, p);
    restartIfPlaying();
    return 0;
}

int32_t LF_Smf_BarForward(uint32_t* tick)
{
    // The extra tick moves a position off its own bar line, which the forward snap could otherwise
    // return: with bars of 1920 ticks, 1920 becomes 1921 and snaps to 3840.
    uint32_t t = g_position.load() + 1;
    if (LF_Smf_GetSnapTime(&t, true) != 0)
        return 1;
    if (tick)
        *tick = t;
    int32_t end = 0;
    midiMngrGetEndTicks(&end);
    // A bar line exactly at the song end is still accepted. A negative end counts as 0, because
    // the cast would turn it into a huge tick. The caller's tick has been written by now even when
    // the move is refused.
    if (static_cast<uint32_t>(std::max(end, 0)) < t)
        return 1;
    g_position.store(t);
    setArea(t, t);
    restartIfPlaying();
    return 0;
}

int32_t LF_Smf_GetEndTime(uint32_t* tick)
{
    int32_t end = 0;
    midiMngrGetEndTicks(&end);
    if (tick)
        *tick = static_cast<uint32_t>(end);
    return 0;
}

int32_t LF_Smf_SetEndTime(uint32_t tick)
{
    midiMngrSetEndTicks(static_cast<int32_t>(tick));
    return 0;
}

int32_t LF_Smf_Start()
{
    if (auto stop = g_stopAccompaniment.load())
        stop();
    // Cleared before the start, so that a stop reported soon afterwards is not wiped out. Play
    // that is already running is not restarted.
    g_finished.store(false);
    if (!midiMngrIsPlaying())
        midiMngrStart();
    return 0;
}

int32_t LF_Smf_Stop()
{
    midiMngrStop();
    return 0;
}

bool LF_Smf_IsFinished()
{
    return g_finished.load();
}

int32_t LF_Midi_Panic()
{
    // Controller 120 is All Sound Off and 123 is All Notes Off. A failed send is discarded, so the
    // remaining messages and channels still get their turn.
    for (uint8_t ch = 0; ch < 16; ++ch) {
        discard(CMidiAccessor::instance().sendChannelMessage(0xB0, ch, 0, 120, 0), "panic");
        discard(CMidiAccessor::instance().sendChannelMessage(0xB0, ch, 0, 123, 0), "panic");
    }
    return 0;
}

int32_t LF_Smf_GetDragUpdateSnapTime(int32_t sectionKind, uint32_t* tick, uint32_t position, uint32_t origin,
                                     bool direction, uint32_t count)
{
    if (!tick)
        return 1;
    // One signature, the one for the section or position, serves the whole step, unlike
    // LF_Smf_GetSnapTime, which hands over the song's full list.
    const tTimeSig sig = sectionSignature(sectionKind, position);
    *tick = CSmfUtilTimePos::stepBars(songDivision(), sig, position, origin, direction ? 0 : 1, count);
    return 0;
}

int32_t LF_Smf_GetDragUpdateSnapTimeNear(int32_t sectionKind, uint32_t* tick, uint32_t position, uint32_t origin,
                                         uint32_t count)
{
    if (!tick)
        return 1;
    const tTimeSig sig = sectionSignature(sectionKind, position);
    *tick = CSmfUtilTimePos::snapToBar(songDivision(), sig, position, origin, count);
    return 0;
}

uint32_t LF_Smf_Position()
{
    return g_position.load();
}

void LF_Smf_OnLocation(uint32_t tick)
{
    // Stored before the callback runs, so a callback that asks LF_Smf_Position gets this tick.
    // Both happen on the sequencer thread.
    g_position.store(tick);
    if (auto cb = g_location.load())
        cb(tick);
}

void LF_Smf_OnStop(int32_t reason)
{
    if (reason != MidiMngr::kStopAsked)
        return;
    const int32_t mode = g_endMode.load();
    // Mode 0 without a play area stays where play stopped and makes that the next starting point.
    // The position does not move, so no location is reported.
    if (mode == 0 && !midiMngrHasPlayArea()) {
        const uint32_t p = g_position.load();
        setArea(p, p);
        g_finished.store(true);
        return;
    }
    // Mode 1, or mode 0 with a play area, goes back to the area's start and reports it. Any other
    // mode leaves the position and the finished flag alone.
    if (mode == 0 || mode == 1) {
        int32_t start = 0;
        int32_t end = -1;
        midiMngrGetPlayArea(&start, &end);
        const auto p = static_cast<uint32_t>(start);
        g_position.store(p);
        if (auto cb = g_location.load())
            cb(p);
        // Set last, so whoever sees the flag also finds the final position.
        g_finished.store(true);
    }
}

} // namespace tess
