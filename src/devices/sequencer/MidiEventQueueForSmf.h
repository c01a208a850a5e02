#pragma once
// The queue between the song sequencer and its output thread: records are
// appended at the back by the sequencer and taken from the front by the
// output thread when due. Every access takes the mutex.
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace tess {

struct SmfQueueEvent {
    static constexpr uint8_t kShort = 0;
    static constexpr uint8_t kSysEx = 1;
    uint8_t kind = kShort;
    uint64_t tick = 0;          // the sequencer's tick when queued
    std::vector<uint8_t> bytes; // 3 bytes, or F0 … F7
    uint64_t due = 0;           // microseconds of the clock
};

class MidiEventQueueForSmf {
public:
    void push(SmfQueueEvent event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(event));
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.clear();
    }

    mutable std::mutex mutex;
    std::deque<SmfQueueEvent> events; // under mutex
};

} // namespace tess
