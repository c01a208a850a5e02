#pragma once
// Finds the bars whose tempo moves much more than the song's other bars do:
// the spread (highest - lowest tempo) of every bar, as standard scores; a
// score above 55 stands out. All work is done by the constructor.
#include "document/CInfoSmf.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tess {

class analyzeTempoDistribute {
public:
    // Appends the standing-out bars to `tempoBars`, ascending.
    analyzeTempoDistribute(const CInfoSmf& smfInfo, std::vector<int32_t>& tempoBars);
    virtual ~analyzeTempoDistribute() = default;

    // (lowest, highest) beats per minute of every bar from bar 0 up to the
    // bar of the last tempo entry.
    static void getBarTempoRanges(const CInfoSmf& smfInfo, std::vector<std::pair<double, double>>& ranges);
};

} // namespace tess
