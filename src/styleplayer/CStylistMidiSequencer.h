#pragma once
// The style sequencer: a worker thread that runs the engine's tick loop
// through the wrapper a little ahead of time and turns what the engine
// emits into time-stamped entries of an output queue. The device layer's
// style output processor (CMidiProcessor) takes entries from the front and
// sends each when its time has come.
//
// Locks: the queue mutex guards the queue (one append, one length read or
// one removal at a time); the chase mutex guards the set-up chase for one
// call. The two are never held together. The wrapper's mutex is taken only
// inside wrapper calls.
#include "styleplayer/AccHost.h"
#include "styleplayer/SetupChaseMngr.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tess {

class TavoH0AcmpWrapper;

struct StyleQueueEvent {
    enum Kind : uint8_t { Short = 0, SysEx = 1, Tempo = 2, TickMarker = 3 };
    uint8_t kind = Short;
    uint64_t tick = 0;          // due time, ticks of the style's resolution
    std::vector<uint8_t> bytes; // owned by the entry
    void* user = nullptr;       // the device's caller context; null for tempo and markers
};

// The device layer's style output processor, as the sequencer sees it. The
// devices subsystem provides the real one; tests use a recording fake.
class CMidiProcessor {
public:
    virtual ~CMidiProcessor() = default;
    virtual void setTempo(uint16_t bpm) = 0;
    virtual void setResolution(uint16_t ticksPerQuarter) = 0;
    // Starts taking entries from the front of `queue` under `queueMutex`.
    virtual void start(std::deque<StyleQueueEvent>* queue, std::mutex* queueMutex) = 0;
    // Stops taking entries and waits until it has stopped.
    virtual void stop() = 0;
    // Sends one message at once, outside the queue.
    virtual void sendNow(const StyleQueueEvent& event) = 0;
};

class CStylistMidiSequencer {
public:
    static constexpr size_t kLookAhead = 6; // entries queued before the engine waits

    CStylistMidiSequencer(TavoH0AcmpWrapper& wrapper, CMidiProcessor& processor);
    virtual ~CStylistMidiSequencer();
    CStylistMidiSequencer(const CStylistMidiSequencer&) = delete;
    CStylistMidiSequencer& operator=(const CStylistMidiSequencer&) = delete;

    // Queue operations: each stamps the entry with the current tick.
    void queueShortMessage(uint8_t status, uint8_t data1, uint8_t data2, void* user);
    void queueSysEx(const uint8_t* bytes, uint32_t length, void* user);
    void queueTempo(uint16_t bpm);
    void queueTickMarker();
    void queueProgramChange(uint8_t channel, uint8_t program, void* user);
    void queueDataEntry(uint8_t channel, uint8_t value, void* user);

    // Set-up chase, each under the chase mutex.
    bool chaseChannelMessage(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
    bool chaseTempo(uint32_t tempo);
    bool chaseXgParameter(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data, uint32_t length);
    void getChasedProgram(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* program);
    void getChasedRpn(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* data);
    void getChasedNrpn(uint8_t channel, uint8_t* msb, uint8_t* lsb, uint8_t* data);
    void resetChase();

    void startPlayback(uint64_t startTick);
    // Ends the thread and the output; every note handed to the output is
    // ended, also those whose note-offs were still queued.
    void stopPlayback();
    bool isRunning() const { return m_running.load(); }
    // Outside play the output is not queued: it goes out at once.
    void sendDirect(const StyleQueueEvent& event) { m_processor.sendNow(event); }
    size_t queueLength();

private:
    void run();
    void append(StyleQueueEvent&& e);
    // Note-ons minus note-offs of an entry, per channel and key.
    void countNotes(const StyleQueueEvent& e, int sign);

    TavoH0AcmpWrapper& m_wrapper;
    CMidiProcessor& m_processor;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_output{false};
    std::deque<StyleQueueEvent> m_queue;
    std::mutex m_queueMutex;
    std::atomic<uint64_t> m_currentTick{0};
    uint64_t m_startTick = 0;
    SetupChaseMngr m_chase;
    std::mutex m_chaseMutex;
    int16_t m_notes[16][128] = {}; // under the queue mutex
    std::mutex m_waitMutex;
    std::condition_variable m_wait;
    std::thread m_thread;
};

// The engine's host for audition: hands everything the engine says through
// the set-up chase to the sequencer's queue. It stands where the main window
// and the MIDI accessor (CMioAccessor) will forward to the sequencer.
class StyleSequencerHost : public AccHost {
public:
    explicit StyleSequencerHost(CStylistMidiSequencer& sequencer) : m_seq(sequencer) {}
    void sendShortMessage(uint8_t statusNibble, uint8_t channel, uint8_t data1, uint8_t data2) override;
    void sendSysEx(const uint8_t* payload, uint32_t length) override;
    void sendParameterChange(uint8_t high, uint8_t mid, uint8_t low, const uint8_t* data, uint32_t count) override;
    void setTempo(uint32_t microsPerQuarter) override;

private:
    void out(StyleQueueEvent&& e);
    CStylistMidiSequencer& m_seq;
};

} // namespace tess
