#pragma once
// Guitar-stroke grouping: chains of overlapping notes become one stroke, and
// every note gets the guitar strings (bit 0 top .. bit 5 bottom) it may take
// from how many notes sound above and below it. Stateless.
#include "engine/parts/tAdaptTypes.h"
#include "model/ResultCode.h"

#include <utility>

namespace tess {

class groupingNoteGtrNTT {
public:
    static constexpr int kStrings = 6;

    groupingNoteGtrNTT() = default;
    virtual ~groupingNoteGtrNTT() = default;

    Result groupStrokes(const tNoteIndex& index, tAdaptGroups& out) const;
    // Needs the crossover lists (overlaps linked both ways).
    void assignStrings(uint8_t lo, uint8_t hi, tAdaptGroups& groups) const;
    void assignFreeString(uint8_t lo, uint8_t hi, const std::vector<tAdaptNote*>& notes) const;
    // Largest numbers of notes in [lo, hi] that sound above / below n at once.
    std::pair<int, int> countAboveBelow(const tAdaptNote& n, uint8_t lo, uint8_t hi) const;

private:
    Result extendGroup(const tNoteIndex& index, size_t start, tAdaptGroup& group, std::vector<bool>& held) const;
};

} // namespace tess
