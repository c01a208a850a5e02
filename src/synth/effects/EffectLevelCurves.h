#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar::suef {

// The effect unit's level unit: 1/64 octave steps (0 = unity); -1024 and
// below is silence.
inline constexpr std::int32_t kLevelSilent = -1024;

// One curve set: mantissa, 7-bit level, pan and attenuation-index tables.
// Built once (the first call, at the unit's construction), read-only after.
struct EffectLevelCurves {
    float mantissa[64];
    std::int32_t level[128];
    std::int32_t pan[129];
    std::int32_t attenuation[256];

    // Mode 0 the default set, any other value the alternative set (mode 1 with
    // a linear mantissa).
    static const EffectLevelCurves& forMode(int mode);

    // 2^floor(x / 64) x M[x mod 64]; 0 below -1023.
    float lin(std::int32_t x) const;
};

} // namespace tess::kvsyn::pelmar::suef
