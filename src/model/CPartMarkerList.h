#pragma once
// The part markers of a song, at most one per channel and one per style part.
#include "model/CPartMarker.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

class CPartMarkerList {
public:
    // Channel 0..15, a known part, and neither channel nor part taken yet.
    bool canAdd(const CPartMarker& marker) const;
    // Appends when canAdd allows it; false otherwise, the list unchanged.
    bool add(const CPartMarker& marker);

    // Style part 8..15 of the channel's marker; 16 when it has none.
    int32_t getPartSlotOfChannel(int32_t channel) const;
    bool hasPartMarker() const;

    std::size_t size() const noexcept { return m_markers.size(); }
    bool empty() const noexcept { return m_markers.empty(); }
    const CPartMarker& operator[](std::size_t i) const { return m_markers[i]; }
    auto begin() const noexcept { return m_markers.begin(); }
    auto end() const noexcept { return m_markers.end(); }
    void clear() noexcept { m_markers.clear(); }

private:
    std::vector<CPartMarker> m_markers;
};

} // namespace tess
