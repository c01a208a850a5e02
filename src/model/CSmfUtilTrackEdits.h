#pragma once
// Edits of song tracks: the chord list as chord meta events, and moving the
// end of a track.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <vector>

namespace tess {

class CSmf;
class CTrk;

struct CSmfUtilTrackEdits {
    // One chord meta event per entry, inserted in time order into the first
    // track. A bass equal to the root with no bass type is written as 127.
    // A chord later than the end of the track moves the end behind it.
    // Stops at the first failure; what was inserted before stays.
    static Result addChordMetas(const std::vector<tChordInfo>& chords, CSmf& song);
    // Gives the track's last end-of-track event the tick and puts it last.
    // Its time never falls before an event ahead of it, so the track stays
    // in time order. A track without one is left as it is.
    static Result moveEndOfTrack(uint32_t tick, CTrk* track);
};

} // namespace tess
