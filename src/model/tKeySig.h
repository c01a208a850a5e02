#pragma once
// Key entry of the chord and key detection. Laid out like a chord entry
// (time, then four code bytes) so either list can serve a root-change test.
#include "model/SongTypes.h"

#include <cstdint>

namespace tess {

struct tKeySig {
    uint32_t time = 0;    // ticks, ascending in a list
    uint8_t root = rootcode::kC; // root code
    uint8_t extra[3] = {0, 0, 0};
};

} // namespace tess
