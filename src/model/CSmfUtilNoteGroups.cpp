/*
 * Decides whether two groups of events hold the same note numbers by sorting both and comparing
 * them pairwise.
 */
#include "model/CSmfUtilNoteGroups.h"

#include "model/CEvnt.h"

#include <algorithm>

namespace tess {

bool CSmfUtilNoteGroups::lessByNoteNumber(const CEvnt* a, const CEvnt* b)
{
    // Null entries sort first so that sorting stays well defined.
    if (a == nullptr || b == nullptr)
        return a == nullptr && b != nullptr;
    return a->data1() < b->data1();
}

bool CSmfUtilNoteGroups::isSameNoteGroup(std::vector<CEvnt*>& a, std::vector<CEvnt*>& b)
{
    if (a.size() != b.size())
        return false;
    // After sorting, 60, 64, 60 and 64, 60, 60 both read 60, 60, 64. Groups of unequal size have
    // already returned, still unsorted.
    std::stable_sort(a.begin(), a.end(), lessByNoteNumber);
    std::stable_sort(b.begin(), b.end(), lessByNoteNumber);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == nullptr || b[i] == nullptr || a[i]->data1() != b[i]->data1())
            return false;
    }
    return true;
}

} // namespace tess
