#include "model/CSectionMarkerList.h"

#include "model/CSmfUtilMarkers.h"
#include "model/NameTables.h"

#include <algorithm>

namespace tess {

namespace {

bool isAllowed(const CSectionMarker& m, uint32_t mask)
{
    const auto [isSection, slot] = m.getSectionSlot();
    return isSection && (mask >> slot & 1u) != 0;
}

} // namespace

bool CSectionMarkerList::hasAllowedSection(int32_t variCount) const
{
    const uint32_t mask = CSmfUtilMarkers::allowedSectionMask(variCount);
    for (const auto& m : m_markers) {
        if (isAllowed(m, mask))
            return true;
    }
    return false;
}

bool CSectionMarkerList::buildSectionRanges(int32_t variCount,
                                            std::vector<tSecCandidate>& ranges) const
{
    return buildSectionRanges(variCount, 0, ranges);
}

bool CSectionMarkerList::buildSectionRanges(int32_t variCount, uint32_t songEnd,
                                            std::vector<tSecCandidate>& ranges) const
{
    // Candidate kind of ranges taken from markers.
    constexpr uint32_t kMarkerKind = 11;
    static constexpr std::string_view kNull = "Null";

    const uint32_t mask = CSmfUtilMarkers::allowedSectionMask(variCount);
    ranges.clear();
    tSecCandidate current{0, 0, std::string(kNull), kMarkerKind, 0};
    const auto close = [&](uint32_t end) {
        if (current.name != kNull && current.timeS < end) {
            current.timeE = end;
            const bool seen = std::any_of(ranges.begin(), ranges.end(),
                                          [&](const tSecCandidate& r) { return r.name == current.name; });
            if (!seen)
                ranges.push_back(current);
        }
    };
    for (const auto& m : m_markers) {
        // Every marker closes the open range, whatever it names.
        close(m.time);
        const auto slot = static_cast<std::size_t>(m.getSectionSlot().second);
        current.name = std::string(isAllowed(m, mask) ? kSecKindNames[slot] : kNull);
        current.timeS = m.time;
    }
    close(songEnd);
    return !ranges.empty();
}

} // namespace tess
