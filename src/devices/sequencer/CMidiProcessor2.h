#pragma once
// The song output thread: takes the song sequencer's records from the shared
// queue and sends each to the current MIDI output when the clock reaches its
// due time. It counts held keys and switches off what is still held when it
// ends, and tells the player view-model about notes and voices.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "devices/sequencer/HeldKeyCounter.h"
#include "devices/sequencer/MidiEventQueueForSmf.h"
#include "devices/sequencer/WorkerThread.h"

namespace tess {

class CMidiProcessor2 {
public:
    CMidiProcessor2();
    ~CMidiProcessor2();

    std::shared_ptr<MidiEventQueueForSmf> queue() const { return m_queue; }
    // Stops a running thread (emptying the queue if it was already told to
    // stop), then starts it again at time-critical priority.
    void restart();
    void stop();
    // Sends at once, with key tracking and player notification.
    void sendNow(const uint8_t bytes[3]);
    bool isRunning() const { return m_thread.isRunning(); }

private:
    void run();
    bool sendDue(); // true when nothing was sent
    void sendRecord(const SmfQueueEvent& record);
    void track(const uint8_t* bytes, size_t length);
    void releaseHeldKeys();
    bool applyWrapGuard(uint64_t now, uint64_t due); // true: due now

    std::atomic<int32_t> m_running{0}; // written by the controlling thread
    std::shared_ptr<MidiEventQueueForSmf> m_queue;
    std::mutex m_keysMutex; // counters and bank values: the thread and sendNow
    std::array<HeldKeyCounter, 16> m_keys;
    int32_t m_lastBankMsb = 0;
    int32_t m_lastBankLsb = 0;
    // Wrap guard of the due comparison; the processor thread only.
    WorkerThread m_thread;
    uint64_t m_guardNow = 0;
    uint64_t m_guardDue = 0;
    int m_guardMode = 0;
    bool m_guardEngaged = false;
};

} // namespace tess
