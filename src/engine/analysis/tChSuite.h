#pragma once
// Channel suites: which channels sound together. Each bar gets the id of its
// suite; the suite list keeps one entry per distinct suite.
#include <array>
#include <cstdint>

namespace tess {

struct tBarChSuite {
    int32_t label = 0;      // suite id, in order of first appearance
    int32_t superLabel = 0; // stretch merged into by island smoothing; 0 none
    std::array<uint8_t, 16> chStates{}; // role code of a sounding channel, 3 silent
    bool operator==(const tBarChSuite&) const = default;
};

struct tChSuite {
    int32_t id = 0;
    uint16_t chMask = 0; // bit c: channel c sounds in the suite's first bar
    uint8_t spare[2] = {0, 0};
    bool operator==(const tChSuite&) const = default;
};

} // namespace tess
