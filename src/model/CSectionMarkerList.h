#pragma once
// The section markers of a song in the order the song reading met them.
#include "model/CSectionMarker.h"
#include "model/tSecCandidate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

class CSectionMarkerList {
public:
    // True when some marker names a section that a style of this variation
    // count (0 two, 1 four variations) may have; end markers never count.
    bool hasAllowedSection(int32_t variCount) const;

    // Replaces `ranges` with one candidate (kind 11) per allowed section
    // marker that a later marker closes; the first range of a name wins.
    // True when at least one range was made.
    bool buildSectionRanges(int32_t variCount, std::vector<tSecCandidate>& ranges) const;
    // The same, with the range the last marker opens closed at `songEnd`
    // (when it lies after the marker), so a final section is not lost.
    bool buildSectionRanges(int32_t variCount, uint32_t songEnd, std::vector<tSecCandidate>& ranges) const;

    void push_back(const CSectionMarker& marker) { m_markers.push_back(marker); }
    std::size_t size() const noexcept { return m_markers.size(); }
    bool empty() const noexcept { return m_markers.empty(); }
    const CSectionMarker& operator[](std::size_t i) const { return m_markers[i]; }
    auto begin() const noexcept { return m_markers.begin(); }
    auto end() const noexcept { return m_markers.end(); }
    void clear() noexcept { m_markers.clear(); }

private:
    std::vector<CSectionMarker> m_markers;
};

} // namespace tess
