/*
 * Runs the style engine on a worker thread and queues its output with tick stamps for the
 * processor. StyleSequencerHost receives the engine's messages, drops those the set-up chase
 * refuses, and passes the rest to the queue during play or straight to the processor otherwise.
 * run() calls the wrapper while the queue is short and moves the current tick on by what each call
 * returns. Note counts kept beside the queue let stopPlayback end what is still sounding.
 */
#include "styleplayer/CStylistMidiSequencer.h"

#include "styleplayer/TavoH0AcmpWrapper.h"

#include <chrono>

namespace tess {

using Lock = std::lock_guard<std::mutex>;

CStylistMidiSequencer::CStylistMidiSequencer(TavoH0AcmpWrapper& wrapper, CMidiProcessor& processor)
    : m_wrapper(wrapper), m_processor(processor)
{
}

CStylistMidiSequencer::~CStylistMidiSequencer()
{
    // A std::thread destroyed while joinable terminates the program, so a play still going is
    // ended here.
    if (m_thread.joinable())
        stopPlayback();
}

void CStylistMidiSequencer::countNotes(const StyleQueueEvent& e, int sign)
{
    if (e.kind != StyleQueueEvent::Short || e.bytes.size() < 3)
        return;
    const uint8_t hi = e.bytes[0] & 0xF0;
    if (hi != 0x80 && hi != 0x90)
        return;
    // A note-on with velocity 0 counts as a note-off. A sign of -1 takes back what append counted
    // for the same entry.
    const bool on = hi == 0x90 && e.bytes[2] != 0;
    int16_t& n = m_notes[e.bytes[0] & 0x0F][e.bytes[1] & 0x7F];
    n = int16_t(n + (on ? sign : -sign));
}

void CStylistMidiSequencer::append(StyleQueueEvent&& e)
{
    e.tick = m_currentTick.load();
    {
        // Count and push share one lock, so the counts always match the entries that have gone
        // into the queue.
        Lock l(m_queueMutex);
        countNotes(e, 1);
        m_queue.push_back(std::move(e));
    }
    // Tells run() that this engine step needs no marker.
    m_output.store(true);
}

void CStylistMidiSequencer::queueShortMessage(uint8_t status, uint8_t data1, uint8_t data2, void* user)
{
    append({StyleQueueEvent::Short, 0, {status, data1, data2}, user});
}

void CStylistMidiSequencer::queueSysEx(const uint8_t* bytes, uint32_t length, void* user)
{
    StyleQueueEvent e{StyleQueueEvent::SysEx, 0, {}, user};
    // Null or empty input still queues an entry, with no bytes.
    if (bytes && length)
        e.bytes.assign(bytes, bytes + length);
    append(std::move(e));
}

void CStylistMidiSequencer::queueTempo(uint16_t bpm)
{
    // Low byte first: 300 is stored as 0x2C, 0x01.
    append({StyleQueueEvent::Tempo, 0, {uint8_t(bpm), uint8_t(bpm >> 8)}, nullptr});
}

void CStylistMidiSequencer::queueTickMarker()
{
    append({StyleQueueEvent::TickMarker, 0, {}, nullptr});
}

void CStylistMidiSequencer::queueProgramChange(uint8_t ch, uint8_t program, void* user)
{
    uint8_t msb = 255, lsb = 255, prog = 255;
    getChasedProgram(ch, &msb, &lsb, &prog);
    // 255 stands for no value; without both bank bytes the program change is not sent at all.
    if (msb == 255 || lsb == 255 || program == 255)
        return;
    const uint8_t cc = uint8_t(0xB0 | (ch & 0x0F));
    queueShortMessage(cc, 0, msb, user);
    queueShortMessage(cc, 32, lsb, user);
    queueShortMessage(uint8_t(0xC0 | (ch & 0x0F)), program, 0, user);
}

void CStylistMidiSequencer::queueDataEntry(uint8_t ch, uint8_t value, void* user)
{
    if (value == 255)
        return;
    const uint8_t cc = uint8_t(0xB0 | (ch & 0x0F));
    uint8_t msb = 255, lsb = 255, data = 255;
    getChasedRpn(ch, &msb, &lsb, &data);
    // The limit of 126 shuts out both 255 and 127, MIDI's null parameter number. A registered
    // parameter is tried first, then a non-registered one; with neither selected the value is
    // dropped.
    if (msb <= 126 && lsb <= 126) {
        queueShortMessage(cc, 101, msb, user);
        queueShortMessage(cc, 100, lsb, user);
        queueShortMessage(cc, 6, value, user);
        return;
    }
    getChasedNrpn(ch, &msb, &lsb, &data);
    if (msb <= 126 && lsb <= 126) {
        queueShortMessage(cc, 99, msb, user);
        queueShortMessage(cc, 98, lsb, user);
        queueShortMessage(cc, 6, value, user);
    }
}

bool CStylistMidiSequencer::chaseChannelMessage(uint8_t status, uint8_t ch, uint8_t d1, uint8_t d2)
{
    Lock l(m_chaseMutex);
    return m_chase.chaseChannelMessage(status, ch, d1, d2);
}

bool CStylistMidiSequencer::chaseTempo(uint32_t tempo)
{
    Lock l(m_chaseMutex);
    return m_chase.chaseTempo(tempo);
}

bool CStylistMidiSequencer::chaseXgParameter(uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data, uint32_t n)
{
    Lock l(m_chaseMutex);
    return m_chase.chaseXgParameter(hh, mm, ll, data, n);
}

void CStylistMidiSequencer::getChasedProgram(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* program)
{
    Lock l(m_chaseMutex);
    m_chase.getVoice(ch, msb, lsb, program);
}

void CStylistMidiSequencer::getChasedRpn(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* data)
{
    Lock l(m_chaseMutex);
    m_chase.getRpn(ch, msb, lsb, data);
}

void CStylistMidiSequencer::getChasedNrpn(uint8_t ch, uint8_t* msb, uint8_t* lsb, uint8_t* data)
{
    Lock l(m_chaseMutex);
    m_chase.getNrpn(ch, msb, lsb, data);
}

void CStylistMidiSequencer::resetChase()
{
    // Starting and stopping play do not call this, so chased values carry over into the next play
    // until someone resets them.
    Lock l(m_chaseMutex);
    m_chase.reset();
}

size_t CStylistMidiSequencer::queueLength()
{
    Lock l(m_queueMutex);
    return m_queue.size();
}

void CStylistMidiSequencer::startPlayback(uint64_t startTick)
{
    // A second start during play changes nothing, not even the start tick.
    if (m_thread.joinable())
        return;
    m_processor.setTempo(m_wrapper.getTempo());
    m_processor.setResolution(m_wrapper.getResolution());
    m_processor.start(&m_queue, &m_queueMutex);
    m_startTick = startTick;
    // Must be set before the thread starts, or run() could find it false and leave its loop at
    // once.
    m_running.store(true);
    m_thread = std::thread([this] { run(); });
}

void CStylistMidiSequencer::stopPlayback()
{
    // The order matters: the worker is joined first so that it adds nothing more, then the
    // processor is stopped so that it takes nothing more. Only then do the queue and the counts
    // hold still. The queue mutex is not held during stop(), since the processor needs it to
    // finish.
    m_running.store(false);
    m_wait.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_processor.stop();
    // What the processor never took is dropped; every note it was handed
    // and whose end it was not handed is ended now.
    std::vector<StyleQueueEvent> offs;
    {
        Lock l(m_queueMutex);
        // Taking back the queued entries leaves the balance of what the processor took. If it took
        // a note-on whose note-off is still queued, the count goes from 0 to 1; with both still
        // queued it stays 0.
        for (const StyleQueueEvent& e : m_queue)
            countNotes(e, -1);
        m_queue.clear();
        for (uint8_t ch = 0; ch < 16; ++ch)
            for (uint8_t key = 0; key < 128; ++key) {
                // One note-off, as a note-on with velocity 0, for each note-on left open on the
                // key.
                for (int16_t n = m_notes[ch][key]; n > 0; --n)
                    offs.push_back({StyleQueueEvent::Short, 0, {uint8_t(0x90 | ch), key, 0}, nullptr});
                m_notes[ch][key] = 0;
            }
    }
    // Sent after the lock is released, from the list gathered above.
    for (const StyleQueueEvent& e : offs)
        m_processor.sendNow(e);
    m_startTick = 0;
}

void CStylistMidiSequencer::run()
{
    m_currentTick.store(m_startTick);
    // Gives the processor an entry at the start tick before the engine has produced anything.
    queueTickMarker();
    while (m_running.load()) {
        // The limit counts entries, not ticks, and one engine step may go past it. Nothing signals
        // when the queue drains, so the wait ends after a millisecond to look again; only
        // stopPlayback wakes it sooner.
        if (queueLength() >= kLookAhead) {
            std::unique_lock<std::mutex> l(m_waitMutex);
            m_wait.wait_for(l, std::chrono::milliseconds(1), [this] { return !m_running.load(); });
            continue;
        }
        // Cleared before the step, so that afterwards it shows whether this step queued anything.
        m_output.store(false);
        const uint32_t n = m_wrapper.process();
        if (!m_output.load())
            queueTickMarker(); // time advances even without events
        // Added after the step, so its events carry the tick at which it began: at tick 480 with a
        // return of 10, the next step's events are stamped 490.
        m_currentTick.fetch_add(n);
    }
    // The running flag is already false here, so note messages reaching StyleSequencerHost go out
    // at once and are not counted.
    for (uint8_t ch = 8; ch <= 15; ++ch)
        m_wrapper.allNotesOff(ch);
    m_currentTick.store(0);
}

void StyleSequencerHost::out(StyleQueueEvent&& e)
{
    if (m_seq.isRunning()) {
        if (e.kind == StyleQueueEvent::SysEx)
            m_seq.queueSysEx(e.bytes.data(), uint32_t(e.bytes.size()), nullptr);
        else
            m_seq.queueShortMessage(e.bytes[0], e.bytes[1], e.bytes[2], nullptr);
        return;
    }
    m_seq.sendDirect(e);
}

void StyleSequencerHost::sendShortMessage(uint8_t nibble, uint8_t ch, uint8_t d1, uint8_t d2)
{
    const uint8_t status = uint8_t((nibble & 0xF0) | (ch & 0x0F));
    // The chase comes first because queueProgramChange and queueDataEntry read back the values it
    // holds.
    if (!m_seq.chaseChannelMessage(nibble, ch, d1, d2))
        return;
    // Bank selects and parameter numbers are only chased; they go out in
    // front of the program change or data entry that uses them.
    if (m_seq.isRunning() && (nibble & 0xF0) == 0xC0)
        m_seq.queueProgramChange(ch, d1, nullptr);
    else if (m_seq.isRunning() && (nibble & 0xF0) == 0xB0 && d1 == 6)
        m_seq.queueDataEntry(ch, d2, nullptr);
    else
        out({StyleQueueEvent::Short, 0, {status, d1, d2}, nullptr});
}

void StyleSequencerHost::sendSysEx(const uint8_t* payload, uint32_t length)
{
    std::vector<uint8_t> msg;
    msg.reserve(length + 2);
    // The payload comes without its F0 and F7 frame, which is added here. It does not pass through
    // the chase.
    msg.push_back(0xF0);
    msg.insert(msg.end(), payload, payload + length);
    msg.push_back(0xF7);
    out({StyleQueueEvent::SysEx, 0, std::move(msg), nullptr});
}

void StyleSequencerHost::sendParameterChange(uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data, uint32_t n)
{
    if (!m_seq.chaseXgParameter(hh, mm, ll, data, n))
        return;
    // Seven leading bytes, the data and the end byte: one data byte makes a message of nine.
    std::vector<uint8_t> msg{0xF0, 0x43, 0x10, 0x4C, hh, mm, ll};
    msg.insert(msg.end(), data, data + n);
    msg.push_back(0xF7);
    out({StyleQueueEvent::SysEx, 0, std::move(msg), nullptr});
}

void StyleSequencerHost::setTempo(uint32_t us)
{
    // The chase sees a zero tempo too, but zero stops here, ahead of the division.
    if (!m_seq.chaseTempo(us) || us == 0)
        return;
    // Adding half the divisor rounds to the nearest: 500000 gives 120, and 700000 gives 86 rather
    // than 85.
    m_seq.queueTempo(uint16_t((60000000u + us / 2) / us));
}

} // namespace tess
