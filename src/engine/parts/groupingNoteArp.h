#pragma once
// Merges runs of evenly spaced single notes of changing pitch into arpeggio
// groups. Stateless.
#include "engine/parts/tAdaptTypes.h"
#include "model/ResultCode.h"

namespace tess {

class groupingNoteArp {
public:
    groupingNoteArp() = default;
    virtual ~groupingNoteArp() = default;

    // `step` is the grid step in ticks; groups are edited in place.
    Result group(const tNoteIndex& index, uint32_t step, tNoteGroups& groups) const;
};

} // namespace tess
