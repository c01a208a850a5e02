#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// One equaliser stage: three coefficients, 8192 = 1.0 (the last in 16384ths),
// and two words the renderer keeps with them.
struct EqStage {
    std::int16_t c[3] = {8192, 0, 0};
    std::int16_t spare[2] = {0, 0};
};

// band 1 bass, 2 treble, 0 flat; only equaliser type 2 uses the tables.
// frequency: the part's band frequency parameter (4..59); gain: the part's
// band gain parameter (0..127, 64 flat), read through the controller curve.
EqStage lookupEqCoefficients(int band, int eqType, int frequency, int gain);

} // namespace tess::kvsyn::pelmar
