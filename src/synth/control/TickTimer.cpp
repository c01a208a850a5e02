/*
 * Keeps a doubly linked list of periodic timers, appended by start, unlinked by stop and counted
 * down by tickAll, which calls the handlers in list order.
 */
#include "synth/control/TickTimer.h"

namespace tess::kvsyn::pelmar {

void TickList::start(TickTimer& t, TickTimer::Handler handler, void* user, std::uint32_t period)
{
    if (period == 0)
        return;
    t.handler = handler;
    t.user = user;
    t.period = period;
    t.countdown = period;
    t.repeat = true;
    // A timer already in the list is only re-armed and keeps its place.
    if (t.linked)
        return;
    t.prev = m_tail;
    t.next = nullptr;
    if (m_tail)
        m_tail->next = &t;
    else
        m_head = &t;
    m_tail = &t;
    t.linked = true;
}

void TickList::stop(TickTimer& t)
{
    if (!t.linked)
        return;
    if (t.prev)
        t.prev->next = t.next;
    else
        m_head = t.next;
    if (t.next)
        t.next->prev = t.prev;
    else
        m_tail = t.prev;
    t.prev = t.next = nullptr;
    t.linked = false;
}

void TickList::tickAll()
{
    ++nesting;
    if (nesting != 0) {
        for (TickTimer* t = m_head; t;) {
            TickTimer* next = t->next; // the handler may unlink t
            if (--t->countdown == 0) {
                // Reloaded before the handler runs, so a handler that re-arms its timer has the
                // last word. With period 10 the handler runs on every tenth tick.
                t->countdown = t->period;
                if (t->handler)
                    t->handler(t->user);
                if (!t->repeat)
                    stop(*t);
            }
            t = next;
        }
    }
    nesting = 0;
}

} // namespace tess::kvsyn::pelmar
