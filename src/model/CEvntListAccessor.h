#pragma once
// Searches and edits one list of event pointers: a track's own list or a
// temporary one. Borrows the list. A list may hold one event more than once;
// the removals that delete take out every entry of an event and delete it once.
#include "model/CTrk.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <string_view>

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

private:
    template <class Pred>
    void deleteWhere(Pred pred);

    CEvntList* m_list;
};

} // namespace tess
