#pragma once
// One run of the drum part: consecutive bars that play one groove, or a
// stretch without drums. Bars are 0-based indexes into the song's bar lines.
#include <cstdint>
#include <vector>

namespace tess {

struct tRhythmRun {
    int32_t start = 0; // first bar
    int32_t end = 0;   // last bar, inclusive
    int32_t group = 0; // 1 drumless; 2, 3, ... runs that sound alike; 0 not yet grouped
    int32_t kind = 0;  // 0 similar bars, 1 drumless, 2 alternating, 3 widened drumless
    std::vector<int32_t> fills; // fill bars inside the run
    bool operator==(const tRhythmRun&) const = default;
};

} // namespace tess
