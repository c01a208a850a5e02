#pragma once
// Time sources of the device layer. Every time reading of the sequencers and
// of the MIDI input goes through getCurrentMicroseconds; the synthesizer port
// stamps with a counter and its frequency so that a test can drive it.
#include <cstdint>
#include <memory>

namespace tess {

// Microseconds of the steady clock; values only grow. Any thread.
uint64_t getCurrentMicroseconds();

// Replaces the source of getCurrentMicroseconds (null: the steady clock
// again), so a test can run the sequencers on a clock it moves itself.
using MicrosecondSource = uint64_t (*)();
void setMicrosecondSource(MicrosecondSource source);

class CounterClock {
public:
    virtual ~CounterClock() = default;
    virtual uint64_t count() const = 0;
    // Counts per second; never 0.
    virtual uint64_t frequency() const = 0;
};

// The steady clock in nanoseconds.
std::shared_ptr<CounterClock> steadyCounterClock();

} // namespace tess
