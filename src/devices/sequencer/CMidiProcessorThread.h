#pragma once
// The style output thread: the style sequencer's output processor. It sends
// the sequencer's queued entries to the current MIDI output, turning their
// ticks into waits from the tempo. The queue and its mutex belong to the
// sequencer. Stopping waits until every queued entry has been sent at its
// time.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "devices/sequencer/WorkerThread.h"
#include "styleplayer/CStylistMidiSequencer.h"

namespace tess {

class CMidiProcessorThread final : public CMidiProcessor {
public:
    CMidiProcessorThread() = default;
    ~CMidiProcessorThread() override;

    // Ignored when 0.
    void setTempo(uint16_t bpm) override;
    void setResolution(uint16_t ticksPerQuarter) override;
    void start(std::deque<StyleQueueEvent>* queue, std::mutex* queueMutex) override;
    void stop() override;
    void sendNow(const StyleQueueEvent& event) override;

    uint16_t tempo() const { return static_cast<uint16_t>(m_tempoResolution.load() >> 16); }
    // From one reading of the tempo and resolution pair; 0 while either is unset.
    double microsecondsPerTick() const;

    bool isRunning() const { return m_thread.isRunning(); }

private:
    void run();
    // Replaces one half of the pair; the other half stays as it is.
    void storeHalf(uint32_t value, uint32_t shift);
    void send(const StyleQueueEvent& event);

    std::atomic<int32_t> m_running{0};
    // Tempo (beats per minute) << 16 | resolution (ticks per quarter), one
    // word: the GUI sets the resolution while this thread sets the tempo.
    std::atomic<uint32_t> m_tempoResolution{0};
    uint64_t m_lastTick = 0; // the thread only
    std::deque<StyleQueueEvent>* m_queue = nullptr; // set before the thread starts
    std::mutex* m_mutex = nullptr;
    WorkerThread m_thread;
};

} // namespace tess
