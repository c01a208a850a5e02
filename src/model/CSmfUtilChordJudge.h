#pragma once
// Preparing a song's note events for chord judgement: grouping note-ons into
// onset groups, gathering the note events of chosen channels into one track,
// and collecting the times worth a chord judgement.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <cstdint>
#include <vector>

namespace tess {

class CEvnt;
class CSmf;
class CTrk;

struct CSmfUtilChordJudge {
    // Note-ons (velocity above 0) of one track in onset groups: a note joins
    // the last group while it comes within step / 4 ticks of the group's
    // start and does not repeat a note already in it. Appends one group, and
    // more as they start; the events stay owned by the track.
    static Result groupNoteOns(const CTrk& track, uint16_t step, std::vector<std::vector<CEvnt*>>& groups);
    // Appends copies of the source's note events whose channel bit is set in
    // `mask`, then sorts the target by time (stable).
    static Result copyNoteEventsByMask(const CTrk& source, uint16_t mask, CTrk& target);
    // Note events of the masked channels, without repeated chord groups,
    // merged into one new track that `out` receives; `times` gets the times
    // worth a judgement.
    static Result collectChordJudgeTimes(const CSmf& song, uint16_t mask, uint16_t step, uint16_t division,
                                         const std::vector<tTimeSig>& sigs, CSmf& out,
                                         std::vector<uint32_t>& times);
    // Sort order by time.
    static bool lessByTime(const CEvnt* a, const CEvnt* b);
};

} // namespace tess
