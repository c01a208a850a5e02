#pragma once
// Comparing groups of note events by their note numbers.
#include <vector>

namespace tess {

class CEvnt;

struct CSmfUtilNoteGroups {
    // True when both groups hold the same note numbers (with repeats). Both
    // groups are sorted by note number in place. Null entries never match.
    static bool isSameNoteGroup(std::vector<CEvnt*>& a, std::vector<CEvnt*>& b);
    // Sort order by data 1 (the note number).
    static bool lessByNoteNumber(const CEvnt* a, const CEvnt* b);
};

} // namespace tess
