/*
 * Keeps markers in the order they were added and answers by scanning them; add runs canAdd first,
 * so what it appends cannot break the two uniqueness rules.
 */
#include "model/CPartMarkerList.h"

#include "model/CSmfUtilMarkers.h"

namespace tess {

bool CPartMarkerList::canAdd(const CPartMarker& marker) const
{
    if (marker.channel < 0 || marker.channel > 15 || marker.code == 0)
        return false;
    const int32_t part = marker.getPartSlot();
    for (const auto& m : m_markers) {
        // Either match refuses: with channel 2 holding part 9, both channel 2 with part 10 and
        // channel 3 with part 9 fail.
        if (m.channel == marker.channel || m.getPartSlot() == part)
            return false;
    }
    return true;
}

bool CPartMarkerList::add(const CPartMarker& marker)
{
    if (!canAdd(marker))
        return false;
    m_markers.push_back(marker);
    return true;
}

int32_t CPartMarkerList::getPartSlotOfChannel(int32_t channel) const
{
    for (const auto& m : m_markers) {
        if (m.channel == channel)
            return m.getPartSlot();
    }
    return CSmfUtilMarkers::kNoStylePart;
}

bool CPartMarkerList::hasPartMarker() const
{
    for (const auto& m : m_markers) {
        if (m.code != 0)
            return true;
    }
    return false;
}

} // namespace tess
