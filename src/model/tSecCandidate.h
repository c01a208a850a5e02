#pragma once
// One section candidate of the section analysis. The analysis owns the vector
// and lends it to the candidate accessor and the marker reader.
#include <cstdint>
#include <string>

namespace tess {

struct tSecCandidate {
    uint32_t start = 0; // ticks, compared unsigned
    uint32_t end = 0;
    std::string name;
    uint32_t kind = 0;  // the accessors read only the low byte
    uint32_t extra = 0; // the analysis's own value
};

} // namespace tess
