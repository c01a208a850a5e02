#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar::svtg {

// Cutoff ceilings by resonance, 256 entries indexed by 32 - resonance, in
// 1/256-octave units. Group: 0 types 0 and 8, 1 types 1 and 5, 2 types 2, 3, 4
// and 9, 3 all others. wide selects the one-octave-wider range.
std::int32_t resonanceCeiling(int group, bool wide, int index);

int resonanceGroupOfType(int type);

} // namespace tess::kvsyn::pelmar::svtg
