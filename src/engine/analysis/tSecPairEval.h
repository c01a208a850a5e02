#pragma once
// How alike two main-like section candidates sound, channel by channel.
#include <cstdint>
#include <vector>

namespace tess {

// One compared channel: sounding ticks in each window and their overlap.
struct tChCompare {
    int32_t totalA = 0;
    int32_t totalB = 0;
    int32_t overlap = 0;
    uint8_t spare[4] = {0, 0, 0, 0};
};

struct tSecPairEval {
    int32_t indexA = 0; // earlier candidate
    int32_t indexB = 0; // later candidate
    uint8_t sameRange = 0;
    uint8_t allSimilar = 0;
    double similarity = 0.0;      // 0..1
    double similarityScore = 0.5; // standard score among all pairs
    int32_t lostChannels = 0;
    std::vector<tChCompare> chCompares; // non-melody channels in channel order
};

// A note inside a comparison window; ticks relative to the window start.
struct tWindowNote {
    uint8_t note = 0; // 128: a merged chord
    uint8_t spare[3] = {0, 0, 0};
    int32_t start = 0;
    int32_t end = 0;
    int32_t length = 0;
};

} // namespace tess
