#pragma once
// Per-bar pattern record of the section analysis as the bar-pattern tests read
// it: a first and a second pattern id. The second kind of record is the note
// alliance label (label, subLabel).
#include <cstdint>

namespace tess {

struct tBarPatternA {
    int32_t label = 0;
    int32_t superLabel = 0; // 0 = none
};

} // namespace tess
