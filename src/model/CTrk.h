#pragma once
// One track: a list of owned events kept in time order.
#include "model/CEvnt.h"
#include "model/ResultCode.h"
#include "model/SmallBlockPool.h"

#include <cstdint>
#include <list>
#include <vector>

namespace tess {

// A list of event pointers: a track's own list or a temporary one that only
// borrows the events. Its nodes come from the small-block pool.
using CEvntList = std::list<CEvnt*, PoolAllocator<CEvnt*>>;

class CTrk {
public:
    CTrk() = default;
    CTrk(const CTrk&) = delete;
    CTrk& operator=(const CTrk&) = delete;
    virtual ~CTrk();

    // Takes ownership and inserts after the last event whose
    // time is not later than the event's own. On failure (0x80000005: no
    // memory for the list node) the caller still owns the event.
    Result insertEvent(CEvnt* event);
    // Takes ownership and appends without looking at time; callers sort after.
    // On failure (0x80000002: no memory) the caller still owns the event.
    Result appendEvent(CEvnt* event);
    // Unlinks and deletes this very event.
    Result removeEvent(CEvnt* event);
    Result clear();
    // Leaves `time` untouched when the track is empty.
    Result getLastTime(uint32_t* time) const;
    Result sortByTime();
    // Replaces every end-of-track event by one at the track's end time.
    Result setEndOfTrack();
    // Adds copies of the other track's events, then closes and sorts.
    CTrk* mergeTrack(const CTrk* other);
    // The same as mergeTrack with each of `others` in turn (on a track in time
    // order), in one sort instead of one walk per track.
    CTrk* mergeTracks(const std::vector<CTrk*>& others);
    Result removeZeroLengthNotes();

    CEvntList& getEvents() noexcept { return m_events; }
    const CEvntList& getEvents() const noexcept { return m_events; }
    uint32_t getCount() const noexcept { return static_cast<uint32_t>(m_events.size()); }
    bool isEmpty() const noexcept { return m_events.empty(); }

private:
    CEvntList m_events; // owned, never null
};

} // namespace tess
