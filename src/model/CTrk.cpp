#include "model/CTrk.h"

#include "model/CEvntAccessor.h"
#include "model/MidiBytes.h"
#include "model/SortRuns.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tess {

namespace {

bool isEndOfTrackEvent(const CEvnt& e)
{
    return e.status() == midi::kMeta && e.metaType() == midi::kMetaEndOfTrack;
}

// A copy of `src`; null for no event or when copying fails.
std::unique_ptr<CEvnt> copyOf(const CEvnt* src)
{
    if (!src)
        return nullptr;
    std::unique_ptr<CEvnt> copy(new (std::nothrow) CEvnt);
    if (!copy || failed(copy->copyFrom(*src)))
        return nullptr;
    return copy;
}

} // namespace

CTrk::~CTrk()
{
    discard(clear(), "cleanup");
}

Result CTrk::insertEvent(CEvnt* event)
{
    if (!event)
        return fail(1);
    const uint32_t t = event->time();
    // Search from the end: events nearly always arrive in time order.
    auto pos = m_events.end();
    while (pos != m_events.begin()) {
        auto before = std::prev(pos);
        if ((*before)->time() <= t)
            break;
        pos = before;
    }
    // The list node comes from the pool; without memory the caller keeps the event.
    return noMemory(fail(5), [&] {
        m_events.insert(pos, event);
        return kOk;
    });
}

Result CTrk::appendEvent(CEvnt* event)
{
    if (!event)
        return fail(1);
    return noMemory(fail(2), [&] {
        m_events.push_back(event);
        return kOk;
    });
}

Result CTrk::removeEvent(CEvnt* event)
{
    if (!event)
        return fail(1);
    const uint32_t t = event->time();
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        const uint32_t et = (*it)->time();
        if (et == t && *it == event) {
            m_events.erase(it);
            delete event;
            return kOk;
        }
        if (et > t)
            return fail(4);
    }
    return kOk;
}

Result CTrk::clear()
{
    for (CEvnt* e : m_events)
        delete e;
    m_events.clear();
    return kOk;
}

Result CTrk::getLastTime(uint32_t* time) const
{
    if (!m_events.empty() && time)
        *time = m_events.back()->time();
    return kOk;
}

Result CTrk::sortByTime()
{
    // Reading and filling nearly always leave the list in order already.
    const bool sorted = std::is_sorted(m_events.begin(), m_events.end(),
                                       [](const CEvnt* a, const CEvnt* b) { return a->time() < b->time(); });
    if (sorted)
        return kOk;
    // A stable sort written back into the same nodes: the order list::sort
    // gives. Sorted as keys of time and list position (the position breaks
    // ties, which makes it stable), so the sort never follows a pointer.
    std::vector<CEvnt*> order(m_events.begin(), m_events.end());
    if (order.size() > 0xFFFFFFFFu) {
        std::stable_sort(order.begin(), order.end(),
                         [](const CEvnt* a, const CEvnt* b) { return a->time() < b->time(); });
        std::copy(order.begin(), order.end(), m_events.begin());
        return kOk;
    }
    std::vector<uint64_t> keys(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        keys[i] = uint64_t{order[i]->time()} << 32 | i;
    // The keys are distinct, so any sort gives the same order.
    sortRuns(keys);
    auto node = m_events.begin();
    for (uint64_t key : keys)
        *node++ = order[static_cast<size_t>(key & 0xFFFFFFFFu)];
    return kOk;
}

Result CTrk::setEndOfTrack()
{
    // One pass does what a snapshot walk with a removal scan from the start
    // would do: such a scan fails exactly when an entry before the
    // end-of-track event (still in the list) is later than it.
    uint32_t endTime = 0;
    uint32_t latestBefore = 0;
    bool anyBefore = false;
    for (auto it = m_events.begin(); it != m_events.end();) {
        CEvnt* e = *it;
        const uint32_t t = e->time();
        uint32_t reach = t;
        if (e->status() == midi::kNoteOn) {
            // Saturate: a note must not wrap round to an early end.
            const uint64_t end = uint64_t(t) + e->duration();
            reach = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(end);
        }
        endTime = std::max(endTime, reach);
        if (isEndOfTrackEvent(*e)) {
            if (anyBefore && latestBefore > t)
                return nest(fail(4), 5);
            it = m_events.erase(it);
            delete e;
            continue;
        }
        latestBefore = anyBefore ? std::max(latestBefore, t) : t;
        anyBefore = true;
        ++it;
    }
    CEvnt* eot = new (std::nothrow) CEvnt;
    if (!eot)
        return kOk;
    discard(eot->setStatus(midi::kMeta), "infallible");
    discard(eot->setMetaType(midi::kMetaEndOfTrack), "infallible");
    discard(eot->setTime(endTime), "infallible");
    return insertEvent(eot);
}

CTrk* CTrk::mergeTrack(const CTrk* other)
{
    if (other) {
        auto mergePoint = m_events.begin();
        for (const CEvnt* src : other->m_events) {
            std::unique_ptr<CEvnt> copy = copyOf(src);
            if (!copy)
                continue;
            const uint32_t t = copy->time();
            while (mergePoint != m_events.end() && (*mergePoint)->time() <= t)
                ++mergePoint;
            m_events.insert(mergePoint, copy.release());
        }
    }
    discard(setEndOfTrack(), "infallible");
    discard(sortByTime(), "infallible");
    return this;
}

CTrk* CTrk::mergeTracks(const std::vector<CTrk*>& others)
{
    // Merging one track after another walks the growing result once per
    // track. Appending all copies in track order and sorting once (stable)
    // gives the same order: equal times keep track order, then list order.
    for (const CTrk* other : others) {
        if (!other)
            continue;
        for (const CEvnt* src : other->m_events) {
            std::unique_ptr<CEvnt> copy = copyOf(src);
            if (!copy)
                continue;
            m_events.push_back(copy.release());
        }
    }
    discard(sortByTime(), "infallible");
    discard(setEndOfTrack(), "infallible");
    return this;
}

Result CTrk::removeZeroLengthNotes()
{
    // Open note-ons per note number (the channel is not part of the key).
    std::vector<std::pair<uint32_t, CEvntList::iterator>> open[midi::kNotes];
    auto it = m_events.begin();
    while (it != m_events.end()) {
        CEvnt* e = *it;
        if (!e)
            return fail(6);
        uint32_t time = 0;
        uint8_t channel = 0, status = 0, d1 = 0, d2 = 0;
        if (!CEvntAccessor(e).getChannelMessage(&time, &channel, &status, &d1, &d2))
            return fail(1);
        if (status == midi::kNoteOn && d2 > 0) {
            // No memory for the stack: the pairs removed so far stay removed.
            if (failed(noMemory(fail(2), [&] {
                    open[d1].emplace_back(time, it);
                    return kOk;
                })))
                return fail(2);
            ++it;
            continue;
        }
        const bool noteOff = status == midi::kNoteOff || (status == midi::kNoteOn && d2 == 0);
        if (!noteOff || open[d1].empty() || open[d1].back().first != time) {
            ++it;
            continue;
        }
        const auto onPos = open[d1].back().second;
        open[d1].pop_back();
        CEvnt* on = *onPos;
        m_events.erase(onPos);
        it = m_events.erase(it);
        delete on;
        delete e;
        // Emptying all stacks and rescanning from the removed note's time
        // would find exactly the same pairs: a note-on before that time can
        // never meet a note-off of its own time again, and every other entry
        // is unchanged. Going on from here keeps the scan linear where a
        // rescan would make many zero-length notes quadratic.
    }
    return kOk;
}

} // namespace tess
