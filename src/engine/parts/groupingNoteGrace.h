#pragma once
// Merges quick runs of single notes that start and end within the grace
// window of their first note into grace groups. Stateless.
#include "engine/parts/tAdaptTypes.h"
#include "model/ResultCode.h"

namespace tess {

class groupingNoteGrace {
public:
    groupingNoteGrace() = default;
    virtual ~groupingNoteGrace() = default;

    // `window` in ticks; groups are edited in place.
    Result group(const tNoteIndex& index, int32_t window, tNoteGroups& groups) const;

private:
    Result mergeRun(const tNoteIndex& index, size_t b, size_t e, int32_t window, tNoteGroups& groups) const;
};

// A group of one single note: what the grace and arpeggio passes merge.
inline bool isSingleNoteGroup(const tNoteGroup& g)
{
    return g.kind == tGroupKind::single && g.notes.size() == 1;
}

// The run of single-note groups that starts at b: index of its last group.
inline size_t singleRunEnd(const tNoteGroups& groups, size_t b)
{
    size_t e = b;
    while (e + 1 < groups.size() && isSingleNoteGroup(groups[e + 1]))
        ++e;
    return e;
}

// Appends the notes of groups first+1..last to group first, gives it `kind`
// and removes the merged groups.
inline void mergeGroups(tNoteGroups& groups, size_t first, size_t last, tGroupKind kind)
{
    if (last <= first)
        return;
    for (size_t k = first + 1; k <= last; ++k)
        groups[first].notes.insert(groups[first].notes.end(), groups[k].notes.begin(), groups[k].notes.end());
    groups[first].kind = kind;
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 groups.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

} // namespace tess
