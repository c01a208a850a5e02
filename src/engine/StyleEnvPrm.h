#pragma once
// The style environment of the engine: which style format and family the
// styles are built for. Each byte is 0 or 1; the project document stores each
// by its name.
#include <cstdint>

namespace tess {

struct StyleEnvPrm {
    uint8_t SffVersion = 1; // 0 "SFF1.0" (Ctab tables), 1 "SFF2.0" (Ctb2 tables)
    uint8_t VariCount = 1;  // 0 two Main variations, 1 four
    uint8_t FillAcmp = 0;   // 1: fills keep only rhythm parts
    uint8_t indivTS = 0;    // 0: each section may have its own time signature
    bool operator==(const StyleEnvPrm&) const = default;
};

} // namespace tess
