#pragma once
// Gathers the note-ons of one channel that are struck together near a grid
// point into chord groups; every other note-on becomes a single group.
// Stateless; the melody estimation counts chord notes with it and the chord
// adaptation groups a channel's notes with it.
#include "document/CInfoSmf.h"
#include "document/CodeMaps.h"
#include "engine/parts/tAdaptTypes.h"
#include "model/ResultCode.h"

namespace tess {

class groupingNoteChord {
public:
    groupingNoteChord() = default;
    virtual ~groupingNoteChord() = default;

    // Groups every note-on of the list, in note order, into `out`.
    Result group(CEvntList& list, const CInfoSmf& master, const tQntWindow& window, tNoteGroups& out) const;
    Result group(const tNoteIndex& index, const tQntWindow& window, tNoteGroups& out) const;
    // One group from the note-on at `start`; `next` is where grouping goes on.
    Result groupFrom(const tNoteIndex& index, size_t start, size_t& next, const tQntWindow& window,
                     tNoteGroups& out) const;
};

} // namespace tess
