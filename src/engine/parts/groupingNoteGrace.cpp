/*
 * Looks for runs of at least three single notes and merges the leading notes that start and end
 * within the window of the first one into a grace group. After each attempt the walk moves on by
 * one group and measures the rest of the run again from its new first note.
 */
#include "engine/parts/groupingNoteGrace.h"

namespace tess {

Result groupingNoteGrace::group(const tNoteIndex& index, int32_t window, tNoteGroups& groups) const
{
    size_t b = 0;
    while (b < groups.size()) {
        if (!isSingleNoteGroup(groups[b])) {
            ++b;
            continue;
        }
        const size_t e = singleRunEnd(groups, b);
        if (e - b + 1 < 3) {
            b = e + 1;
            continue;
        }
        if (const Result c = mergeRun(index, b, e, window, groups))
            return nest(c, 1);
        ++b;
    }
    return kOk;
}

Result groupingNoteGrace::mergeRun(const tNoteIndex& index, size_t b, size_t e, int32_t window,
                                   tNoteGroups& groups) const
{
    const size_t first = groups[b].notes.front();
    if (first >= index.size() || !index.event(first))
        return fail(1);
    const int64_t limit = int64_t{index.event(first)->time()} + window;
    size_t last = b;
    for (size_t k = b; k <= e; ++k) {
        const size_t n = groups[k].notes.front();
        if (n >= index.size() || !index.event(n))
            return fail(2);
        if (int64_t{index.event(n)->time()} > limit)
            break;
        // The limit stays fixed at the first note: from 100 with a window of 40, a note from 120
        // to 150 ends the merge. If the first note itself lasts longer, nothing is merged.
        if (index.isNoteOn(n) && int64_t{index.offTime(n)} > limit)
            break;
        last = k;
    }
    mergeGroups(groups, b, last, tGroupKind::grace);
    return kOk;
}

} // namespace tess
