/*
 * Plays track 0 of a song to the MIDI output from a sequencer thread. startPlay fixes the range
 * and the tempo map and starts that thread; run calls playLoop, which seeks and then has pushQueue
 * queue events a little ahead of the clock for the output thread. Two records steer what is sent:
 * m_songState holds what the song has set so far, m_sentState what has been queued to the
 * instrument. The chase methods bring the second into line with the first around a channel's first
 * event. m_stateMutex covers both records, and the GUI calls that queue mixer values take it too.
 */
#include "devices/sequencer/MidiMngr.h"

#include <chrono>
#include <thread>

#include "devices/DeviceClock.h"
#include "document/mixerEditorForSmf.h"
#include "model/CEvnt.h"
#include "model/CEvntAccessor.h"
#include "model/CSmf.h"
#include "model/CSmfUtilSetupApply.h"

namespace tess {

namespace {

constexpr uint8_t kUnset = CSetupData::kUnset;
constexpr uint8_t kMaker = CEvntAccessor::kMakerManufacturerId;
// Records waiting at which playLoop stops reading ahead. It is tested before pushQueue runs, so
// one call may still queue more than this, as a chase does.
constexpr size_t kQueueAhead = 6;
constexpr uint64_t kReportInterval = 100000; // microseconds
constexpr uint64_t kSystemOnPause = 50000;   // microseconds after XG System On

std::atomic<SequencerPositionCallback> g_position{nullptr};
std::mutex g_stopMutex;
std::vector<SequencerStopCallback> g_stop;

// Runs on the sequencer thread, so the callback must not assume the GUI thread. Ticks are cut to
// 32 bits.
void reportPosition(uint64_t ticks)
{
    if (auto cb = g_position.load())
        cb(static_cast<uint32_t>(ticks));
}

// Runs on the thread that called stopPlay: the sequencer thread when the song ends by itself,
// otherwise the caller's.
void reportStop(int32_t reason)
{
    std::vector<SequencerStopCallback> callbacks;
    {
        // The list is copied under the lock and called without it, so a callback may add or clear
        // callbacks without locking g_stopMutex twice.
        std::lock_guard<std::mutex> lock(g_stopMutex);
        callbacks = g_stop;
    }
    for (auto cb : callbacks)
        cb(reason);
}

bool held(uint8_t v)
{
    return v != kUnset;
}

} // namespace

void setSequencerPositionCallback(SequencerPositionCallback callback)
{
    g_position.store(callback);
}

// Duplicates are not filtered: a callback added twice is called twice for each stop.
void addSequencerStopCallback(SequencerStopCallback callback)
{
    std::lock_guard<std::mutex> lock(g_stopMutex);
    g_stop.push_back(callback);
}

// A stop that has already copied the list still calls the callbacks removed here.
void clearSequencerStopCallbacks()
{
    std::lock_guard<std::mutex> lock(g_stopMutex);
    g_stop.clear();
}

// The song and the mixer are kept as plain pointers and read during play, so they must outlive it.
// Without a mixer the song's own values are used.
MidiMngr::MidiMngr(const CSmf* song, const mixerEditorForSmf* mixer) : m_song(song), m_mixer(mixer)
{
    for (auto& e : m_channelEnabled)
        e.store(true);
}

// Does not go through stopPlay, so no sound-off messages are sent and no stop callback is called
// from here.
MidiMngr::~MidiMngr()
{
    m_state.store(0);
    // Bounded: the program must be able to exit even when the thread hangs
    // in a driver call; it is then left behind.
    if (!m_thread.isCurrent() && !m_thread.wait(std::chrono::milliseconds(3000)))
        m_thread.abandon();
}

uint64_t MidiMngr::currentTime() const
{
    return getCurrentMicroseconds();
}

// Waits by the device clock, the one that due times are measured on, and looks at it again after
// each sleep of 500 microseconds. The wait is therefore at least us, and may run over by a sleep.
void MidiMngr::waitMicroseconds(uint64_t us) const
{
    const uint64_t until = currentTime() + us;
    while (currentTime() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// ---- GUI-thread operations ----

void MidiMngr::startPlay()
{
    // The range, tempo map and tick fields below are read by the sequencer thread, so an earlier
    // run must be over before they change. Its stop callbacks get kStopRestart, even if this start
    // then returns early.
    if (m_thread.isRunning() || m_processor.isRunning())
        stopPlay(kStopRestart);
    const int32_t areaStart = m_areaStart.load();
    const int32_t end = m_areaEnd.load();
    if (end != -1 && areaStart >= end)
        return;
    // m_offsetTicks is the song tick at which play begins; m_currentTicks counts from there, so
    // the song position is their sum.
    m_offsetTicks = static_cast<uint64_t>(std::max(areaStart, 0));
    m_endTicks = end == -1 ? kNoEnd : static_cast<uint64_t>(end);
    if (m_songEndTicks.load() == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_tempoMap.build(m_song);
    }
    // Set before the thread starts, since playLoop returns at once when the state is not 1.
    m_state.store(1);
    m_thread.start([this] { run(); });
}

// Ends play in a fixed order: sequencer thread, output, then silence. The caller must hold neither
// m_stateMutex nor m_processorMutex, because the thread being waited for may need either one and
// the second is locked here as well.
void MidiMngr::stopPlay(int reason)
{
    m_state.store(0);
    // A stop at the end runs on the sequencer thread itself: never wait on it.
    if (!m_thread.isCurrent())
        m_thread.wait();
    {
        std::lock_guard<std::mutex> lock(m_processorMutex);
        m_processor.stop();
    }
    int waits = 0;
    // Waits for the output to finish, so that no queued note-on follows the sound-off messages
    // below. After some 3000 sleeps of 1 ms it asks once more and goes on regardless.
    while (m_processor.isRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (++waits > 3000) {
            std::lock_guard<std::mutex> lock(m_processorMutex);
            m_processor.stop();
            break;
        }
    }
    // Controller 0x78 is All Sound Off and 0x7B All Notes Off. They go out by sendNow, past the
    // queue, to each of the 16 channels.
    for (uint8_t ch = 0; ch < 16; ++ch) {
        const uint8_t soundOff[3] = {static_cast<uint8_t>(0xB0 | ch), 0x78, 0x00};
        const uint8_t notesOff[3] = {static_cast<uint8_t>(0xB0 | ch), 0x7B, 0x00};
        m_processor.sendNow(soundOff);
        m_processor.sendNow(notesOff);
    }
    reportStop(reason);
}

bool MidiMngr::setPlayArea(int32_t a, int32_t b)
{
    // Ordered as unsigned values: an end of -1 (the song end) is never the
    // smaller, or the area would start at -1.
    const bool swap = static_cast<uint32_t>(b) < static_cast<uint32_t>(a);
    const int32_t lo = swap ? b : a;
    const int32_t hi = swap ? a : b;
    // For (960, -1) the end reads as 0xFFFFFFFF, so nothing is swapped and the area runs from 960
    // to the song end; (-1, 960) gives the same. Equal values such as (480, 480) mean no area:
    // play starts at 480, runs to the song end and does not repeat.
    m_areaStart.store(lo);
    m_areaEnd.store(lo == hi ? -1 : hi);
    m_hasArea.store(lo != hi);
    return lo != hi;
}

void MidiMngr::getPlayArea(int32_t& start, int32_t& end) const
{
    start = m_areaStart.load();
    end = m_areaEnd.load();
}

// Takes effect on note-ons dispatched from now on; those already queued still sound. The channel
// is masked to 0 to 15, so 16 means channel 0.
void MidiMngr::setChannelEnabled(int32_t channel, bool enabled)
{
    m_channelEnabled[static_cast<size_t>(channel & 0x0F)].store(enabled);
}

// Queues one value from the mixer at the sequencer's current tick. Kind 0 is a voice, with a, b
// and c as bank MSB, bank LSB and program; kinds 1 to 5 pick a controller and use only a. Kind 3,
// for example, takes index 2 and sends controller 91. An unset value queues nothing.
void MidiMngr::sendMixerValue(int32_t channel, int32_t kind, uint8_t a, uint8_t b, uint8_t c)
{
    static constexpr uint8_t kControllers[5] = {7, 10, 91, 93, 94};
    const auto ch = static_cast<uint8_t>(channel & 0x0F);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (kind == 0) {
        if (a != kUnset && b != kUnset && c != kUnset)
            discard(addProgramEvent(ch, a, b, c), "queued");
    } else if (kind >= 1 && kind <= 5 && a != kUnset) {
        discard(addControlEvent(ch, kControllers[kind - 1], a), "queued");
    }
    // With the flags cleared, the next event of each channel chases again and picks up the mixer's
    // present overrides.
    m_channelChased.fill(false);
    m_programsChased = false;
    m_globalChased = false;
}

// Sends nothing itself: the set-up is compared and sent again when the next events are dispatched.
void MidiMngr::invalidateChase()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_channelChased.fill(false);
    m_programsChased = false;
    m_globalChased = false;
}

// Queues the voices and the five mixer controllers at once for all channels, without waiting for
// an event. addProgramEvent drops a voice that was already sent, and a controller the song has not
// set is passed over. Unlike sendMixerValue, this leaves the chase flags alone.
void MidiMngr::resendMixerSetup()
{
    static constexpr uint8_t kControllers[5] = {7, 10, 91, 93, 94};
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (uint8_t ch = 0; ch < 16; ++ch) {
        bool complete = false;
        const tVoice v = songVoice(ch, complete);
        if (complete)
            discard(addProgramEvent(ch, v.msb, v.lsb, v.prog), "queued");
        for (uint8_t cc : kControllers) {
            const uint8_t song = m_songState.getRawControlValue(ch, cc);
            if (held(song) && song != m_sentState.getRawControlValue(ch, cc))
                discard(addControlEvent(ch, cc, editedControl(ch, cc, song)), "queued");
        }
    }
}

// ---- sequencer thread ----

void MidiMngr::run()
{
    // Read once, so a change of the area during play does not turn repeating on or off until the
    // next start.
    const bool area = m_hasArea.load();
    playLoop();
    if (area) {
        while (m_state.load() == 1) {
            {
                std::lock_guard<std::mutex> lock(m_processorMutex);
                m_processor.restart();
            }
            playLoop();
        }
    }
    // State 1 here means the song ran out by itself, so this thread does the stopping and reports
    // kStopEnd. After a stop from outside the state is 0, and the stopping caller reports instead.
    if (m_state.load() == 1)
        stopPlay(kStopEnd);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_currentTicks = 0;
}

// Plays the range once, from seek until the clock passes its end or the state leaves 1. All chase
// flags are cleared first, because the position jumps and the instrument must be set up anew for
// it.
void MidiMngr::playLoop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_channelChased.fill(false);
        m_programsChased = false;
        m_globalChased = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_processorMutex);
        // Tested right before the restart, so that a stop already requested does not get the
        // output running again.
        if (m_state.load() != 1)
            return;
        m_processor.restart();
    }
    uint64_t startTime;
    {
        // seek includes a pause of 50 ms with m_stateMutex held, so a mixer call from the GUI can
        // block for that long.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        seek();
        startTime = m_startTime;
    }
    uint64_t report = startTime;
    const auto queue = m_processor.queue();
    while (m_state.load() == 1) {
        const uint64_t now = currentTime();
        const uint64_t position = m_tempoMap.timeToTick(now, startTime, m_offsetTicks);
        // Comes before the test of the queue length, so the position is reported even while the
        // queue is full. Adding the interval instead of taking now keeps the reports on a fixed
        // grid; after a delay the missed ones follow one per pass.
        if (report < now) {
            reportPosition(position);
            report += kReportInterval;
        }
        if (queue->size() >= kQueueAhead) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        bool exhausted;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            const uint32_t d = pushQueue();
            // The end is judged by the clock, not by what has been queued: the last events are
            // queued ahead of time, and returning as soon as they are queued would cut them off.
            const uint64_t at = m_tempoMap.timeToTick(currentTime(), startTime, m_offsetTicks);
            const uint64_t songEnd = static_cast<uint64_t>(std::max(m_songEndTicks.load(), 0));
            if ((m_endTicks == kNoEnd && at >= songEnd) || (m_endTicks != kNoEnd && at >= m_endTicks))
                return;
            // Moves the queueing position onto the next event, so that the next pushQueue finds
            // its time equal to now and dispatches it.
            m_currentTicks += d;
            exhausted = d == 0 && m_next >= m_events.size();
        }
        if (exhausted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // only the position moves now
    }
}

// Resets the instrument and brings m_songState up to the start position. The caller holds
// m_stateMutex. m_events takes pointers only, so the song's events must stay alive during play.
void MidiMngr::seek()
{
    const CTrk* track = m_song ? m_song->getTrack(0) : nullptr;
    if (!track)
        return;
    m_events.assign(track->getEvents().begin(), track->getEvents().end());
    m_next = 0;
    m_currentTicks = 0;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        discard(addPitchBendEvent(ch, 8192), "queued");
        m_songState.setPitchBend(ch, 8192);
    }
    // XG System On as the bytes after F0, with the closing F7 included, as addSysExEvent expects.
    // It goes through the queue, and the pause after it gives the instrument time to reset before
    // the song's own set-up arrives.
    const uint8_t xgOn[] = {kMaker, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    discard(addSysExEvent(xgOn, sizeof xgOn), "queued");
    waitMicroseconds(kSystemOnPause);
    m_songState.setMasterVolume(kUnset);
    m_songState.reset();
    // Taken after the pause, so the start tick falls after the reset and the 50 ms do not eat into
    // the music.
    m_startTime = currentTime();
    // Two passes from the first event. With an offset of 1920 and events at 0, 1920 and 2400, the
    // first pass applies event 0 to m_songState, dispatches 1920 and returns 480. The second, now
    // at 2400, applies 0 and 1920 to the state, dispatches 2400 and returns the distance to the
    // event after it.
    uint32_t d = pushQueue();
    m_next = 0;
    m_currentTicks += d;
    d = pushQueue();
    m_currentTicks += d;
}

// Handles the events up to the current position and returns the ticks to the next one, or 0 when
// there is nothing to move on to. Earlier events only change m_songState; those exactly at the
// position are dispatched. At offset 1920 with m_currentTicks 0, an event at 2400 returns 480 and
// stays next in line.
uint32_t MidiMngr::pushQueue()
{
    while (m_next < m_events.size()) {
        const CEvnt* e = m_events[m_next];
        if (!e) {
            ++m_next;
            continue;
        }
        const uint32_t t = e->time();
        // An event exactly at the end still passes; dispatch then holds back its note-on.
        if (m_endTicks != kNoEnd && t > m_endTicks)
            return 0;
        if (e->channel() > 15)
            return 0;
        const uint64_t now = m_offsetTicks + m_currentTicks;
        if (t > now)
            return static_cast<uint32_t>(t - now);
        if (t < now) {
            if (m_endTicks != kNoEnd && m_endTicks <= now)
                return 0;
            if (failed(CSmfUtilSetupApply::applyPlayEventToAllShortSetup(e, m_songState)))
                return 0;
        } else {
            bool stop = false;
            if (failed(dispatch(e, now, stop)) || stop)
                return 0;
        }
        ++m_next;
    }
    return 0;
}

// Chases when the global set-up or this channel has not been chased since the flags were last
// cleared. The channel must be 0 to 15, which pushQueue has checked.
Result MidiMngr::chaseCheck(uint64_t now, uint8_t ch)
{
    if (!m_globalChased || !m_channelChased[ch])
        return addChaseEvent(now, true, ch);
    return kOk;
}

// Sends one event that is due at now and keeps m_songState in step. Notes chase before they are
// queued, so that they sound with the right voice and controllers; the other channel messages
// chase afterwards, when m_songState already includes them.
Result MidiMngr::dispatch(const CEvnt* e, uint64_t now, bool& stop)
{
    const uint8_t status = e->status();
    const uint8_t ch = e->channel();
    if (status == 0xF0) {
        if (e->dataLength() == 0 || !e->dataPtr())
            return kOk;
        discard(addSysExEvent(e->dataPtr(), e->dataLength()), "queued");
        if (Result r = CSmfUtilSetupApply::applyPlayEventToAllShortSetup(e, m_songState); failed(r))
            return r;
        // A SysEx belongs to no channel, so only the global part is chased.
        if (!m_globalChased)
            return addChaseEvent(now, false, ch);
        return kOk;
    }
    // Meta events are never sent. A tempo event (0x51) must have 3 data bytes; any other length
    // sets stop, and pushQueue then stays on that event.
    if (status == 0xFF) {
        if (e->metaType() == 0x51 && e->dataLength() != 3) {
            stop = true;
            return kOk;
        }
        return CSmfUtilSetupApply::applyPlayEventToAllShortSetup(e, m_songState);
    }
    if (status < 0x80 || status >= 0xF1)
        return kOk;
    const auto kind = static_cast<uint8_t>(status & 0xF0);
    const uint8_t d1 = e->data1();
    const uint8_t d2 = e->data2();
    // A note-on with velocity 0 is a note-off and passes. With an end of 3840, a note-on at 3840
    // is held back while a note-off at 3840 still goes out, so notes do not hang when an area
    // repeats.
    if (kind == 0x90 && d2 > 0 && (!m_channelEnabled[ch].load() || now == m_endTicks))
        return kOk; // not played; its note-off still is
    switch (kind) {
    case 0x80:
    case 0x90:
        if (Result r = chaseCheck(now, ch); failed(r))
            return r;
        return addMidiEvent(static_cast<uint8_t>(kind | ch), d1, d2);
    case 0xA0:
        discard(addMidiEvent(static_cast<uint8_t>(kind | ch), d1, d2), "queued");
        return chaseCheck(now, ch);
    case 0xB0: {
        if (Result r = CSmfUtilSetupApply::applyPlayEventToAllShortSetup(e, m_songState); failed(r))
            return r;
        // Data entry applies to the address chosen last, so it is sent together with that address.
        // 127 is the null address; without a valid RPN the NRPN is tried.
        if (d1 == 6) {
            uint8_t msb, lsb;
            m_songState.getRpnAddress(ch, msb, lsb);
            if (msb < 127 && lsb < 127) {
                discard(addRpnEvent(ch, msb, lsb, d2), "queued");
            } else {
                m_songState.getNrpnAddress(ch, msb, lsb);
                if (msb < 127 && lsb < 127)
                    discard(addNrpnEvent(ch, msb, lsb, d2), "queued");
            }
        } else if (d1 != 0 && d1 != 32 && (d1 < 98 || d1 > 101)) {
            const uint8_t v = editedControl(ch, d1, d2);
            if (v != kUnset)
                discard(addControlEvent(ch, d1, static_cast<uint8_t>(v & 0x7F)), "queued");
        }
        return chaseCheck(now, ch);
    }
    case 0xC0: {
        if (Result r = CSmfUtilSetupApply::applyPlayEventToAllShortSetup(e, m_songState); failed(r))
            return r;
        bool complete = false;
        // The voice comes from the state, not from d1, so it carries the bank set before and any
        // mixer override.
        const tVoice v = songVoice(ch, complete);
        if (complete)
            discard(addProgramEvent(ch, v.msb, v.lsb, v.prog), "queued");
        return chaseCheck(now, ch);
    }
    case 0xD0:
        m_songState.setChannelPressure(ch, d1);
        discard(addAftertouchEvent(ch, d1), "queued");
        return chaseCheck(now, ch);
    case 0xE0: {
        // Two 7-bit halves, the low one first: d1 = 0 and d2 = 64 give 8192, the centre.
        const auto bend = static_cast<uint16_t>(d2 * 128 + d1);
        m_songState.setPitchBend(ch, bend);
        discard(addPitchBendEvent(ch, bend), "queued");
        return chaseCheck(now, ch);
    }
    default:
        return kOk;
    }
}

// ---- senders: each records in m_sentState what it queued ----

void MidiMngr::queueRecord(uint8_t kind, std::vector<uint8_t> bytes)
{
    SmfQueueEvent record;
    record.kind = kind;
    record.tick = m_currentTicks;
    record.bytes = std::move(bytes);
    record.due = m_startTime + m_tempoMap.tickSpan(m_offsetTicks + m_currentTicks, m_offsetTicks);
    m_processor.queue()->push(std::move(record));
}

Result MidiMngr::addMidiEvent(uint8_t status, uint8_t d1, uint8_t d2)
{
    queueRecord(SmfQueueEvent::kShort, {status, d1, d2});
    return kOk;
}

// Expects the bytes after F0, including the closing F7. The message is rebuilt as an event so that
// m_sentState is updated by the same code that reads the song's own events. A failure returned
// here concerns that update; the record is already queued.
Result MidiMngr::addSysExEvent(const uint8_t* afterF0, size_t length)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(length + 1);
    bytes.push_back(0xF0);
    bytes.insert(bytes.end(), afterF0, afterF0 + length);
    queueRecord(SmfQueueEvent::kSysEx, std::move(bytes));
    CEvnt sent;
    discard(sent.setStatus(0xF0), "infallible");
    discard(sent.setData(afterF0, static_cast<uint32_t>(length)), "infallible");
    return CSmfUtilSetupApply::applyPlayEventToAllShortSetup(&sent, m_sentState);
}

Result MidiMngr::addControlEvent(uint8_t ch, uint8_t cc, uint8_t v)
{
    if (cc >= 128 || v >= 128)
        return kOk;
    // Portamento control (84) and the channel mode messages (120 and up) act each time they
    // arrive, so they are neither compared nor recorded. The others are dropped when the
    // instrument already has the value.
    const bool always = cc == 84 || cc >= 120;
    if (!always && v == m_sentState.getRawControlValue(ch, cc))
        return kOk;
    queueRecord(SmfQueueEvent::kShort, {static_cast<uint8_t>(0xB0 | ch), cc, v});
    if (!always)
        m_sentState.setControlChange(ch, cc, v);
    return kOk;
}

// Queues bank and program together, the bank first because it takes effect only with the program
// change that follows. For 0, 3 and 24 on channel 0 this gives B0 00 00, B0 20 03 and C0 18.
// Nothing is sent when all three match m_sentState.
Result MidiMngr::addProgramEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t prog)
{
    if (msb == kUnset || lsb == kUnset || prog == kUnset)
        return kOk;
    if (m_sentState.getXgParam(0x08, ch, 0x01) == msb && m_sentState.getXgParam(0x08, ch, 0x02) == lsb &&
        m_sentState.getXgParam(0x08, ch, 0x03) == prog)
        return kOk;
    const auto bn = static_cast<uint8_t>(0xB0 | ch);
    queueRecord(SmfQueueEvent::kShort, {bn, 0x00, static_cast<uint8_t>(msb >= 128 ? 0 : msb)});
    queueRecord(SmfQueueEvent::kShort,
                {bn, 0x20, static_cast<uint8_t>(lsb >= 128 ? (ch == 9 ? 127 : 0) : lsb)});
    queueRecord(SmfQueueEvent::kShort, {static_cast<uint8_t>(0xC0 | ch), prog, 0});
    // Records the values as passed in, not the replacements sent for bytes of 128 and up, so the
    // next comparison with the same voice still matches.
    m_sentState.setVoice(ch, msb, lsb, prog);
    return kOk;
}

Result MidiMngr::addRpnEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t v)
{
    if (msb >= 127 || lsb >= 127 || v == kUnset || m_sentState.getRpnValue(ch, msb, lsb) == v)
        return kOk;
    queueParameter(ch, 101, 100, msb, lsb, v);
    return kOk;
}

Result MidiMngr::addNrpnEvent(uint8_t ch, uint8_t msb, uint8_t lsb, uint8_t v)
{
    if (msb >= 127 || lsb >= 127 || v == kUnset || m_sentState.getRawNrpnValue(ch, msb, lsb) == v)
        return kOk;
    queueParameter(ch, 99, 98, msb, lsb, v);
    return kOk;
}

// Sends the address before the value, as data entry needs it, and updates m_sentState in the same
// order. RPN 0/0 with value 2 on channel 0 becomes B0 65 00, B0 64 00, B0 06 02.
void MidiMngr::queueParameter(uint8_t ch, uint8_t msbCc, uint8_t lsbCc, uint8_t msb, uint8_t lsb, uint8_t v)
{
    const auto bn = static_cast<uint8_t>(0xB0 | ch);
    queueRecord(SmfQueueEvent::kShort, {bn, msbCc, msb});
    queueRecord(SmfQueueEvent::kShort, {bn, lsbCc, lsb});
    queueRecord(SmfQueueEvent::kShort, {bn, 6, v});
    m_sentState.setControlChange(ch, msbCc, msb);
    m_sentState.setControlChange(ch, lsbCc, lsb);
    m_sentState.applyDataEntry(ch, v);
}

Result MidiMngr::addAftertouchEvent(uint8_t ch, uint8_t v)
{
    if (v == kUnset || m_sentState.getChannelPressure(ch) == v)
        return kOk;
    queueRecord(SmfQueueEvent::kShort, {static_cast<uint8_t>(0xD0 | ch), static_cast<uint8_t>(v & 0x7F), v});
    m_sentState.setChannelPressure(ch, v);
    return kOk;
}

Result MidiMngr::addPitchBendEvent(uint8_t ch, uint16_t v)
{
    // 0xFFFF means that no bend is held.
    if (v == 0xFFFF || !m_sentState.isPitchBendChanged(ch, v))
        return kOk;
    queueRecord(SmfQueueEvent::kShort, {static_cast<uint8_t>(0xE0 | ch), static_cast<uint8_t>(v & 0x7F),
                                        static_cast<uint8_t>((v >> 7) & 0x7F)});
    m_sentState.setPitchBend(ch, v);
    return kOk;
}

// Sends two data bytes in one message, for parameters whose halves must arrive together. No
// comparison is made here: each call queues.
Result MidiMngr::addXgParam2Event(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t a, uint8_t b)
{
    queueRecord(SmfQueueEvent::kSysEx, {0xF0, kMaker, 0x10, 0x4C, hh, mm, ll, a, b, 0xF7});
    m_sentState.applyXgParam2(hh, mm, ll, a, b);
    return kOk;
}

Result MidiMngr::addXgParam1(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v, bool record)
{
    queueRecord(SmfQueueEvent::kSysEx, {0xF0, kMaker, 0x10, 0x4C, hh, mm, ll, v, 0xF7});
    if (record)
        m_sentState.applyXgParam(hh, mm, ll, v);
    return kOk;
}

// ---- chase ----

uint8_t MidiMngr::editedControl(uint8_t ch, uint8_t cc, uint8_t value) const
{
    uint8_t kind = kOverrideNone;
    uint32_t edited = 0;
    if (m_mixer && m_mixer->getOverride(ch, 0xB0, cc, true, kind, edited) && kind != kOverrideNone &&
        kind != kOverrideDrop)
        return static_cast<uint8_t>(edited);
    return value;
}

tVoice MidiMngr::songVoice(uint8_t ch, bool& complete) const
{
    tVoice v{m_songState.getXgParam(0x08, ch, 0x01), m_songState.getXgParam(0x08, ch, 0x02),
             m_songState.getXgParam(0x08, ch, 0x03)};
    uint8_t kind = kOverrideNone;
    uint32_t edited = 0;
    // A voice override packs the three bytes into one number: 0x7F0018 is MSB 127, LSB 0, program
    // 24.
    if (m_mixer && m_mixer->getOverride(ch, 0xC0, 0, true, kind, edited) && kind != kOverrideNone &&
        kind != kOverrideDrop)
        v = tVoice{static_cast<uint8_t>(edited >> 16), static_cast<uint8_t>(edited >> 8),
                   static_cast<uint8_t>(edited)};
    complete = held(v.msb) && held(v.lsb) && held(v.prog);
    return v;
}

// Sends the set-up that play has skipped or the mixer has changed. Part modes (08 pp 07) come
// first, since they decide whether a part plays drums, then voices, then the global effects.
// m_globalChased is set only after all of these succeed, so a failure is tried again at a later
// event.
Result MidiMngr::addChaseEvent(uint64_t, bool withChannel, uint8_t ch)
{
    if (!m_globalChased) {
        for (uint8_t p = 0; p < 16; ++p) {
            const uint8_t mode = m_songState.getXgParam(0x08, p, 0x07);
            if (held(mode) && mode != m_sentState.getXgParam(0x08, p, 0x07))
                discard(addXgParam1(0x08, p, 0x07, mode, true), "queued");
        }
        if (Result r = chasePrograms(); failed(r))
            return r;
        if (Result r = chaseGlobalSetup(); failed(r))
            return r;
        m_globalChased = true;
    } else if (!m_programsChased) {
        if (Result r = chasePrograms(); failed(r))
            return r;
    }
    if (withChannel && !m_channelChased[ch]) {
        // These five go first with the mixer's values; chaseChannelSetup then finds them equal in
        // m_sentState and does not repeat them.
        static constexpr uint8_t kMixerControllers[5] = {7, 10, 91, 93, 94};
        for (uint8_t cc : kMixerControllers) {
            const uint8_t song = m_songState.getRawControlValue(ch, cc);
            if (!held(song))
                continue;
            const uint8_t v = editedControl(ch, cc, song);
            if (v != kUnset)
                discard(addControlEvent(ch, cc, v), "queued");
        }
        if (Result r = chaseChannelSetup(ch); failed(r))
            return nest(r, 2);
        m_channelChased[ch] = true;
    }
    return kOk;
}

Result MidiMngr::chasePrograms()
{
    for (uint8_t ch = 0; ch < 16; ++ch) {
        bool complete = false;
        const tVoice v = songVoice(ch, complete);
        if (!complete)
            continue;
        const bool differs = m_sentState.getXgParam(0x08, ch, 0x01) != v.msb ||
                             m_sentState.getXgParam(0x08, ch, 0x02) != v.lsb ||
                             m_sentState.getXgParam(0x08, ch, 0x03) != v.prog;
        if (!differs)
            continue;
        discard(addProgramEvent(ch, v.msb, v.lsb, v.prog), "queued");
        // The instrument resets the drum set-up with the voice: send it again.
        discard(m_sentState.clearDrumSetupOfChannel(ch), "infallible");
    }
    // Must follow the voices: it compares with the drum set-ups just cleared in m_sentState.
    if (Result r = chaseDrumSetups(); failed(r))
        return r;
    m_programsChased = true;
    return kOk;
}

// Compares 4 set-ups of 128 notes with 21 parameters each, 10752 values, and queues only those the
// song has set and the instrument lacks.
Result MidiMngr::chaseDrumSetups()
{
    static constexpr uint8_t kParams[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                          0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x20, 0x21, 0x24, 0x25, 0x50};
    for (uint8_t n = 0; n < 4; ++n) {
        const auto hh = static_cast<uint8_t>(0x30 + n);
        for (uint8_t note = 0; note < 128; ++note)
            for (uint8_t pp : kParams) {
                const uint8_t v = m_songState.getXgParam(hh, note, pp);
                if (held(v) && v != m_sentState.getXgParam(hh, note, pp))
                    discard(addXgParam1(hh, note, pp, v, true), "queued");
            }
    }
    return kOk;
}

Result MidiMngr::chaseGlobalSetup()
{
    const uint8_t master = m_songState.getMasterVolume();
    if (held(master)) {
        // The universal master volume message, with the low byte 0 and the held value as the high
        // byte. It is sent on each global chase, without comparing.
        queueRecord(SmfQueueEvent::kSysEx, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, master, 0xF7});
        m_sentState.setMasterVolume(master);
    }
    if (Result r = chaseVariation(); failed(r))
        return nest(r, 3);
    // The second argument of nest differs per block, so a failure tells which one it came from.
    if (Result r = chaseInsertionEffects(); failed(r))
        return nest(r, 4);
    if (Result r = chaseReverb(); failed(r))
        return nest(r, 5);
    if (Result r = chaseChorus(); failed(r))
        return nest(r, 6);
    static constexpr uint8_t kAddresses[] = {0x11, 0x73, 0x72, 0x77, 0x76, 0x20, 0x21, 0x22};
    for (uint8_t p = 0; p < 16; ++p)
        for (uint8_t aa : kAddresses) {
            const uint8_t v = m_songState.getXgParam(0x08, p, aa);
            if (held(v) && v != m_sentState.getXgParam(0x08, p, aa))
                discard(addXgParam1(0x08, p, aa, v, true), "queued");
        }
    return kOk;
}

namespace {
// Gives N consecutive addresses: range<3>(0x2C) is 2C, 2D, 2E.
template <size_t N>
constexpr std::array<uint8_t, N> range(uint8_t from)
{
    std::array<uint8_t, N> a{};
    for (size_t i = 0; i < N; ++i)
        a[i] = static_cast<uint8_t>(from + i);
    return a;
}
} // namespace

// The type goes first because choosing one resets the effect's parameters; m_sentState forgets
// them for the same reason. All held parameters then follow without a comparison.
Result MidiMngr::chaseReverb()
{
    const uint8_t a = m_songState.effectByte(0x00);
    const uint8_t b = m_songState.effectByte(0x01);
    if (held(a) && held(b)) {
        discard(addXgParam2Event(0x02, 0x01, 0x00, a, b), "queued");
        m_sentState.clearReverbParams();
    }
    std::vector<uint8_t> addresses = {0x0C, 0x0D};
    for (uint8_t ll : range<10>(0x02))
        addresses.push_back(ll);
    for (uint8_t ll : range<6>(0x10))
        addresses.push_back(ll);
    for (uint8_t ll : addresses)
        if (const uint8_t v = m_songState.effectByte(ll); held(v))
            discard(addXgParam1(0x02, 0x01, ll, v, true), "queued");
    return kOk;
}

Result MidiMngr::chaseChorus()
{
    const uint8_t a = m_songState.effectByte(0x20);
    const uint8_t b = m_songState.effectByte(0x21);
    if (held(a) && held(b))
        discard(addXgParam2Event(0x02, 0x01, 0x20, a, b), "queued");
    std::vector<uint8_t> addresses;
    for (uint8_t ll : range<3>(0x2C))
        addresses.push_back(ll);
    for (uint8_t ll : range<10>(0x22))
        addresses.push_back(ll);
    for (uint8_t ll : range<6>(0x30))
        addresses.push_back(ll);
    for (uint8_t ll : addresses)
        if (const uint8_t v = m_songState.effectByte(ll); held(v))
            discard(addXgParam1(0x02, 0x01, ll, v, true), "queued");
    return kOk;
}

Result MidiMngr::chaseVariation()
{
    const uint8_t a = m_songState.effectByte(0x40);
    const uint8_t b = m_songState.effectByte(0x41);
    if (held(a) && held(b)) {
        discard(addXgParam2Event(0x02, 0x01, 0x40, a, b), "queued");
        m_sentState.clearVariationParams();
    }
    // The variation connection in XG. It goes before the bytes below because m_sentState drops the
    // variation sends with it.
    if (const uint8_t v = m_songState.effectByte(0x5A); held(v)) {
        discard(addXgParam1(0x02, 0x01, 0x5A, v, true), "queued");
        m_sentState.clearVariationSends();
    }
    for (uint8_t ll : {uint8_t{0x5B}, uint8_t{0x56}, uint8_t{0x57}, uint8_t{0x58}, uint8_t{0x59}})
        if (const uint8_t v = m_songState.effectByte(ll); held(v))
            discard(addXgParam1(0x02, 0x01, ll, v, true), "queued");
    // Ten two-byte parameters, 42/43 to 54/55. A pair with only one half held is skipped.
    for (uint8_t ll = 0x42; ll <= 0x54; ll = static_cast<uint8_t>(ll + 2)) {
        const uint8_t hi = m_songState.effectByte(ll);
        const uint8_t lo = m_songState.effectByte(static_cast<uint8_t>(ll + 1));
        if (held(hi) && held(lo))
            discard(addXgParam2Event(0x02, 0x01, ll, hi, lo), "queued");
    }
    for (uint8_t ll : range<6>(0x70))
        if (const uint8_t v = m_songState.effectByte(ll); held(v))
            discard(addXgParam1(0x02, 0x01, ll, v, true), "queued");
    return kOk;
}

// Goes through 64 blocks at 03 nn in the order used for the other effects: type, single bytes,
// then the ten pairs 30/31 to 42/43.
Result MidiMngr::chaseInsertionEffects()
{
    for (uint8_t nn = 0; nn < 64; ++nn) {
        const uint8_t a = m_songState.insertionByte(nn, 0x00);
        const uint8_t b = m_songState.insertionByte(nn, 0x01);
        if (held(a) && held(b)) {
            discard(addXgParam2Event(0x03, nn, 0x00, a, b), "queued");
            m_sentState.clearInsertionParams(nn);
        }
        std::vector<uint8_t> addresses = {0x0C};
        for (uint8_t ll : range<10>(0x02))
            addresses.push_back(ll);
        for (uint8_t ll : range<6>(0x20))
            addresses.push_back(ll);
        for (uint8_t ll : addresses)
            if (const uint8_t v = m_songState.insertionByte(nn, ll); held(v))
                discard(addXgParam1(0x03, nn, ll, v, true), "queued");
        for (uint8_t ll = 0x30; ll <= 0x42; ll = static_cast<uint8_t>(ll + 2)) {
            const uint8_t hi = m_songState.insertionByte(nn, ll);
            const uint8_t lo = m_songState.insertionByte(nn, static_cast<uint8_t>(ll + 1));
            if (held(hi) && held(lo))
                discard(addXgParam2Event(0x03, nn, ll, hi, lo), "queued");
        }
    }
    return kOk;
}

// Brings one channel's controllers, RPNs, NRPNs, pressure and bend into line, sending only what
// differs from m_sentState.
Result MidiMngr::chaseChannelSetup(uint8_t ch)
{
    for (uint8_t cc = 0; cc < 128; ++cc) {
        // Bank select goes with the voice, and data entry and addresses go with the parameters
        // below. 84 and the mode messages are actions, not settings to restore.
        if (cc == 0 || cc == 6 || cc == 32 || cc == 38 || cc == 84 || (cc >= 98 && cc <= 101) || cc >= 120)
            continue;
        const uint8_t song = m_songState.getRawControlValue(ch, cc);
        if (!held(song))
            continue;
        const uint8_t v = editedControl(ch, cc, song);
        if (v != m_sentState.getRawControlValue(ch, cc))
            if (Result r = addControlEvent(ch, cc, v); failed(r))
                return nest(r, 2);
    }
    for (uint8_t lsb = 0; lsb < 3; ++lsb) {
        const uint8_t v = m_songState.getRpnValue(ch, 0, lsb);
        if (held(v) && v != m_sentState.getRpnValue(ch, 0, lsb)) {
            if (Result r = addRpnEvent(ch, 0, lsb, v); failed(r))
                return nest(r, 3);
            // Forgets the bend sent before, so that it is sent again at the end of this method
            // under the new RPN value. The RPNs must therefore stay ahead of the bend.
            m_sentState.clearPitchBend(ch);
        }
    }
    static constexpr uint8_t kNrpn[] = {0x08, 0x09, 0x0A, 0x20, 0x21, 0x30, 0x31, 0x34, 0x35, 0x63, 0x66};
    for (uint8_t lsb : kNrpn) {
        const uint8_t v = m_songState.getRawNrpnValue(ch, 1, lsb);
        if (held(v) && v != m_sentState.getRawNrpnValue(ch, 1, lsb))
            if (Result r = addNrpnEvent(ch, 1, lsb, v); failed(r))
                return nest(r, 4);
    }
    const uint8_t pressure = m_songState.getChannelPressure(ch);
    if (held(pressure) && pressure != m_sentState.getChannelPressure(ch))
        if (Result r = addAftertouchEvent(ch, pressure); failed(r))
            return nest(r, 5);
    const uint16_t bend = m_songState.getPitchBend(ch);
    if (bend != 0xFFFF && m_sentState.isPitchBendChanged(ch, bend))
        if (Result r = addPitchBendEvent(ch, bend); failed(r))
            return nest(r, 6);
    return kOk;
}

} // namespace tess
