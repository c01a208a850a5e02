#pragma once
// One section candidate of the section analysis: a bar range that a stage
// found worth a style section, or a section named so far. The analysis owns
// the vector, appends only, and lends it to the candidate accessor and the
// marker reader.
#include <cstdint>
#include <string>

namespace tess {

struct tSecCandi {
    uint32_t timeS = 0; // start tick on a bar line, compared unsigned
    uint32_t timeE = 0; // end tick (exclusive) on a bar line
    std::string name;   // empty for an unnamed candidate
    uint32_t kind = 11; // the accessors read only the low byte
    int32_t rule = 0;   // labelling step or fill search that made it; 0 otherwise
};

// The name the song model and the views use for the same record.
using tSecCandidate = tSecCandi;

} // namespace tess
