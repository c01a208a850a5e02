#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// A periodic client of the control tick. The control object keeps the linked
// list; a handler may stop its own timer while it runs.
struct TickTimer {
    using Handler = void (*)(void* user);

    Handler handler = nullptr;
    void* user = nullptr;
    std::uint32_t period = 0;
    std::uint32_t countdown = 0;
    bool repeat = true;
    bool linked = false;
    TickTimer* prev = nullptr;
    TickTimer* next = nullptr;
};

// The control object's list of timers, ticked in order.
class TickList {
public:
    // Period 0 does nothing; otherwise (re)arms and appends an unlinked timer.
    void start(TickTimer& t, TickTimer::Handler handler, void* user, std::uint32_t period);
    void stop(TickTimer& t);
    void tickAll();
    std::uint8_t nesting = 0;

private:
    TickTimer* m_head = nullptr;
    TickTimer* m_tail = nullptr;
};

} // namespace tess::kvsyn::pelmar
