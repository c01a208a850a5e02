/*
 * Derives the section code from the text once, at construction, and maps that code to a section
 * slot when asked.
 */
#include "model/CSectionMarker.h"

#include "model/CSmfUtilMarkers.h"

namespace tess {

CSectionMarker::CSectionMarker(uint32_t time_, std::string_view text_)
    : time(time_), code(CSmfUtilMarkers::getSectionCodeFromMarker(text_)), text(text_)
{
}

std::pair<bool, int32_t> CSectionMarker::getSectionSlot() const
{
    const int32_t slot = CSmfUtilMarkers::sectionSlotOfCode(code);
    return slot < 0 ? std::pair{false, 0} : std::pair{true, slot};
}

} // namespace tess
