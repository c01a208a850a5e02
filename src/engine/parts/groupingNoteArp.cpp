/*
 * Walks the groups, takes each run of at least three single notes and merges its longest fitting
 * start into one arpeggio group. A note fits when its pitch differs from the previous one and its
 * distance in whole grid steps equals the distance before it. The note that breaks the pattern can
 * start the next run.
 */
#include "engine/parts/groupingNoteArp.h"

#include "engine/parts/groupingNoteGrace.h"

#include <algorithm>

namespace tess {

Result groupingNoteArp::group(const tNoteIndex& index, uint32_t step, tNoteGroups& groups) const
{
    // At least 1, since the spacing test divides by it.
    const int64_t s = std::max<uint32_t>(step, 1);
    auto noteAt = [&](size_t g, CEvnt*& ev) -> Result {
        const size_t n = groups[g].notes.front();
        if (n >= index.size() || !index.event(n))
            return fail(1);
        ev = index.event(n);
        return kOk;
    };
    size_t c = 0;
    while (c < groups.size()) {
        if (!isSingleNoteGroup(groups[c])) {
            ++c;
            continue;
        }
        const size_t e = singleRunEnd(groups, c);
        if (e - c + 1 < 3) {
            c = e + 1;
            continue;
        }
        size_t i = c + 2;
        for (; i <= e; ++i) {
            CEvnt* a = nullptr;
            CEvnt* b = nullptr;
            CEvnt* x = nullptr;
            if (const Result r = noteAt(i - 2, a))
                return nest8(r, 0x11);
            if (const Result r = noteAt(i - 1, b))
                return nest8(r, 0x11);
            if (const Result r = noteAt(i, x))
                return nest8(r, 0x11);
            // Integer division forgives uneven timing: with a step of 120, distances of 130 and
            // 230 both give 1 and match, while 240 gives 2 and ends the run.
            const bool fits = x->data1() != b->data1() &&
                              (int64_t{x->time()} - b->time()) / s == (int64_t{b->time()} - a->time()) / s;
            if (!fits)
                break;
        }
        if (i > e) {
            mergeGroups(groups, c, e, tGroupKind::arpeggio);
            ++c;
        } else if (i - c >= 3) {
            mergeGroups(groups, c, i - 1, tGroupKind::arpeggio);
            ++c;
        } else {
            c = i;
        }
    }
    return kOk;
}

} // namespace tess
