#pragma once
// Searches and edits one list of event pointers: a track's own list or a
// temporary one. Borrows the list. A list may hold one event more than once;
// the removals that delete take out every entry of an event and delete it once.
#include "model/CTrk.h"
#include "model/ResultCode.h"
#include "model/SongTypes.h"
#include "model/tQntTolerance.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

class CEvntListAccessor {
public:
    using Pos = CEvntList::iterator;

    explicit CEvntListAccessor(CEvntList* list) noexcept : m_list(list) {}

    // Does a note that starts at or after `pos` end before the first event
    // later than `limit`?
    Result hasNoteEndedBefore(Pos pos, uint32_t limit, bool* ended) const;
    // The same for notes that start and end within [from, to], looking back
    // from `pos` to the first event not earlier than `from`.
    Result hasNoteEndedIn(Pos pos, uint32_t from, uint32_t to, bool* ended) const;
    // Note-ons above `note` with a time in [from, to].
    uint32_t countNoteOnsAbove(uint8_t note, uint32_t from, uint32_t to) const;
    // Appends the pointers (not copies) of the events in [from, to].
    Result collectEventsInRange(uint32_t from, uint32_t to, CEvntList* out) const;
    // The next note-off of the note-on's note number, any channel.
    Result findNoteOff(Pos noteOn, Pos* noteOff) const;
    // Off time minus the time of the note-on that the note-off ends.
    Result getNoteLengthFromOff(Pos noteOff, uint32_t* length) const;
    // A portamento control (84) naming the note-on's note, then the next
    // note-on, searched from after `noteOn` up to `limit` (exclusive).
    Result findPortamentoSource(Pos noteOn, Pos limit, Pos* control, Pos* source, bool* found) const;

    Result deleteAllEvents();
    Result removeEqualEvent(const CEvnt* event);
    // Deletes everything but markers with this text and end-of-track events.
    Result keepMarkerOnly(std::string_view text);
    // Deletes system events except markers with this text and end-of-track.
    Result removeSystemEventsExceptMarker(std::string_view text);
    // Unlinks channel messages without deleting them: they belong elsewhere.
    Result removeChannelEvents();

    // Note times snapped to a grid of `step` ticks laid over each bar of
    // `bars` (bar start ticks, ascending), shifted back by `offset`. A note
    // never shrinks to nothing: when both ends would meet, it keeps its
    // length. Defined in CEvntListAccessorQuantize.cpp.
    Result getQuantizedOnTime(Pos noteOn, const tQntTolerance& tol, const std::vector<uint32_t>& bars,
                              uint32_t step, uint32_t offset, uint32_t* time) const;
    Result getQuantizedOffTime(Pos noteOff, const tQntTolerance& tol, const std::vector<uint32_t>& bars,
                               uint32_t step, uint32_t offset, uint32_t* time) const;
    // A note-on as the quantised note-off looks it up: its time, that time
    // snapped to the grid, and its quantised time; and the time of its
    // note-off as its own quantising found it, snapped.
    struct tQuantizedOn {
        uint32_t time = 0;
        uint32_t snapped = 0;
        uint32_t quantized = 0;
        uint32_t offTime = 0;
        uint32_t offSnapped = 0;
    };
    // getQuantizedOnTime that also gives what a note-off of the note needs.
    Result getQuantizedOnTime(Pos noteOn, const tQntTolerance& tol, const std::vector<uint32_t>& bars,
                              uint32_t step, uint32_t offset, tQuantizedOn* on) const;
    // getQuantizedOffTime for a caller that walks the list in order and knows
    // the note-on it would find (the last one of the note number before the
    // note-off, quantised with the same grid and tolerance): no search
    // back, no second quantising of the note-on.
    Result getQuantizedOffTime(Pos noteOff, const tQuantizedOn& on, const tQntTolerance& tol,
                               const std::vector<uint32_t>& bars, uint32_t step, uint32_t offset,
                               uint32_t* time) const;
    static Result snapToGrid(uint32_t time, const tQntTolerance& tol, const std::vector<uint32_t>& bars,
                             uint32_t step, uint32_t offset, uint32_t* snapped);
    // Another note event of the note-on's note number within [from, to],
    // other than the note-on's own note-off.
    Result hasSameNoteInWindow(Pos noteOn, uint32_t from, uint32_t to, bool* found) const;

    // Chord judgement: appends (without duplicates) the start of every group
    // of note-ons within `window` ticks that holds most of what sounds, and
    // every bass note-on (note 36 or lower). `division` and `sigs` serve the
    // bar/beat trace only.
    Result collectImportantTimes(uint32_t window, uint16_t division, const std::vector<tTimeSig>& sigs,
                                 std::vector<uint32_t>& times) const;
    // Removes (and deletes) the note-off that belongs to the note equal in
    // value to `event`.
    Result removeNoteOffFor(const CEvnt* event);
    // Copies the note events of `source` into this list, then removes the
    // notes of every group that repeats the group before it. The groups are
    // sorted by note number in place.
    Result removeRepeatedGroups(const CEvntList& source, std::vector<std::vector<CEvnt*>>& groups);

private:
    template <class Pred>
    void deleteWhere(Pred pred);

    CEvntList* m_list;
};

} // namespace tess
