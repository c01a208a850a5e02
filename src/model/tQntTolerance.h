#pragma once
// Quantise tolerances that the melody estimation hands to the note-time
// quantisers: how far before and after a grid point (in ticks) a time still
// snaps to it.
#include <cstdint>

namespace tess {

struct tQntTolerance {
    uint32_t reserved = 0; // set by the caller, not read by the quantisers
    uint32_t before = 0;
    uint32_t after = 0;
    bool operator==(const tQntTolerance&) const = default;
};

} // namespace tess
