#pragma once
// Records of the note grouping and the chord adaptation of one channel: note
// groups by event-list position, the adapted notes with their candidates and
// decisions, and the portamento links. All of them live for one channel's
// adaptation (or one chord count) and are freed with it.
#include "model/CEvntAccessor.h"
#include "model/CTrk.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tess {

using tEvPos = CEvntList::iterator;

enum class tGroupKind : uint8_t { chord = 0, grace = 1, arpeggio = 2, single = 3 };

// Note-ons struck as one, by their indexes in the channel's tNoteIndex.
struct tNoteGroup {
    tGroupKind kind = tGroupKind::single;
    std::vector<size_t> notes;
};
using tNoteGroups = std::vector<tNoteGroup>;

// Decision flags of an adapted note.
enum : uint8_t {
    kAdaptUndecided = 0,
    kAdaptKeep = 1,
    kAdaptUp = 2,
    kAdaptLow = 4,
    kAdaptRemoved = 8,
    kAdaptShortened = 16,
};

struct tAdaptNote {
    static constexpr uint8_t kNoNote = 255;

    tEvPos on{};
    bool hasOff = false; // the note-off may lie beyond the list
    tEvPos off{};
    bool hasPortamento = false;
    tEvPos portamento{}; // control 84 that glides from this note
    std::vector<tAdaptNote*> crossover; // notes sounding while this one sounds
    std::vector<tAdaptNote*> collision; // crossover notes ending on the same pitch
    uint8_t org = 0;
    int32_t offset = 0;
    uint8_t up = kNoNote;
    uint8_t low = kNoNote;
    uint8_t upDist = 0;
    uint8_t lowDist = 0;
    uint8_t adapt = kAdaptUndecided;
    int32_t timeOn = 0;
    int32_t timeOff = 0;
    int32_t timeRef = 0;
    uint8_t strings = 0; // bit 0 top string .. bit 5 bottom string

    bool isRemoved() const { return (adapt & kAdaptRemoved) != 0; }
    // The pitch the note ends with; false when it has none (undecided or removed).
    bool resultPitch(int32_t& pitch) const
    {
        if (isRemoved())
            return false;
        if (adapt & kAdaptKeep)
            pitch = org + offset;
        else if (adapt & kAdaptUp)
            pitch = up;
        else if (adapt & kAdaptLow)
            pitch = low;
        else
            return false;
        return true;
    }
};

struct tAdaptGroup {
    tGroupKind kind = tGroupKind::single;
    std::vector<std::unique_ptr<tAdaptNote>> notes;
};
using tAdaptGroups = std::vector<tAdaptGroup>;

struct tPortamentoLink {
    bool used = false;
    tEvPos control{};
    bool hasNoteOn = false;
    tEvPos noteOn{};
    bool hasNoteOff = false;
    tEvPos noteOff{};
    bool hasNext = false;
    tEvPos next{}; // the note-on the glide goes to
};
using tPortamentoLinks = std::vector<tPortamentoLink>;

// The event list of one channel by index, with each note-on's note-off found
// in one pass, so that lists from outside files with notes that never end
// cost no repeated scans. Note-ons and note-offs of one number pair first in,
// first out: a note-off ends one note only.
class tNoteIndex {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    explicit tNoteIndex(CEvntList& list);

    size_t size() const { return m_pos.size(); }
    tEvPos pos(size_t i) const { return m_pos[i]; }
    CEvnt* event(size_t i) const { return *m_pos[i]; }
    // Index of the note-off of the note-on at i; kNone when there is none.
    size_t offOf(size_t i) const { return m_off[i]; }
    // Index of an event by its position; kNone when it is not in the list.
    size_t indexOf(tEvPos p) const;
    // Time of that note-off; a note that never ends sounds to the last event.
    uint32_t offTime(size_t i) const
    {
        const size_t off = m_off[i];
        return off != kNone && event(off) ? event(off)->time() : m_lastTime;
    }
    uint32_t lastTime() const { return m_lastTime; }
    bool isNoteOn(size_t i) const { return event(i) && CEvntAccessor(event(i)).isNoteOn(); }
    bool isNoteOff(size_t i) const { return event(i) && CEvntAccessor(event(i)).isNoteOff(); }
    CEvntList& list() const { return *m_list; }

private:
    CEvntList* m_list;
    std::vector<tEvPos> m_pos;
    std::vector<size_t> m_off;
    uint32_t m_lastTime = 0;
    // Sorted by address; made on the first indexOf, which only some callers need.
    mutable std::vector<std::pair<const CEvnt*, size_t>> m_byEvent;
};

} // namespace tess
