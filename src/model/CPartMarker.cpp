/*
 * Turns the marker text into a part code once, at construction; the slot is looked up on demand.
 */
#include "model/CPartMarker.h"

#include "model/CSmfUtilMarkers.h"

namespace tess {

CPartMarker::CPartMarker(int32_t channel_, std::string_view text)
    : channel(channel_), code(CSmfUtilMarkers::getPartCodeFromMarker(text))
{
}

int32_t CPartMarker::getPartSlot() const
{
    return CSmfUtilMarkers::stylePartOfCode(code);
}

} // namespace tess
