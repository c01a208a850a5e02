#include "model/CSectionMarkerList.h"

#include "model/CSmfUtilMarkers.h"
#include "model/NameTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr int32_t kIntroA = 8, kIntroB = 9, kIntroC = 10, kEndingA = 12, kEndingB = 13, kEndingC = 14;

// The section a marker stands for in a style of this variation count, or -1.
// A two-variation style has one intro (Intro B) and one ending (Ending B):
// a marked intro or ending of any number is that one, as the mode switch
// maps them, so the template's "Intro I" and "Ending I" are not lost.
int32_t slotFor(const CSectionMarker& m, int32_t variCount)
{
    auto [isSection, slot] = m.getSectionSlot();
    if (!isSection)
        return -1;
    if (variCount == 0 && (slot == kIntroA || slot == kIntroC))
        slot = kIntroB;
    if (variCount == 0 && (slot == kEndingA || slot == kEndingC))
        slot = kEndingB;
    return (CSmfUtilMarkers::allowedSectionMask(variCount) >> slot & 1u) != 0 ? slot : -1;
}

} // namespace

bool CSectionMarkerList::hasAllowedSection(int32_t variCount) const
{
    return std::any_of(m_markers.begin(), m_markers.end(),
                       [&](const CSectionMarker& m) { return slotFor(m, variCount) >= 0; });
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
        const int32_t slot = slotFor(m, variCount);
        current.name = std::string(slot >= 0 ? kSecKindNames[static_cast<std::size_t>(slot)] : kNull);
        current.timeS = m.time;
    }
    close(songEnd);
    return !ranges.empty();
}

} // namespace tess
