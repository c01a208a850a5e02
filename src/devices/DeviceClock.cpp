/*
 * Reads the steady clock in two forms: microseconds, which an installed source can take over, and
 * a nanosecond counter object that all callers share. Installing a source does not affect the
 * counter.
 */
#include "devices/DeviceClock.h"

#include <atomic>
#include <chrono>

namespace tess {

namespace {

class SteadyCounterClock final : public CounterClock {
public:
    uint64_t count() const override
    {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return static_cast<uint64_t>(ns.count());
    }
    uint64_t frequency() const override { return 1000000000u; }
};

} // namespace

namespace {
std::atomic<MicrosecondSource> g_source{nullptr};
}

void setMicrosecondSource(MicrosecondSource source)
{
    g_source.store(source, std::memory_order_release);
}

uint64_t getCurrentMicroseconds()
{
    // The pointer is loaded once into a local, so a source reset to null by another thread after
    // the test cannot turn this into a null call.
    if (MicrosecondSource source = g_source.load(std::memory_order_acquire))
        return source();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(us.count());
}

std::shared_ptr<CounterClock> steadyCounterClock()
{
    static const std::shared_ptr<CounterClock> clock = std::make_shared<SteadyCounterClock>();
    return clock;
}

} // namespace tess
