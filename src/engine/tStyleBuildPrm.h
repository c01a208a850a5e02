#pragma once
// The per-call records that the engine builds on its stack for every call
// into the style sequence builder.
#include "model/CSetupData.h"

#include <array>
#include <cstdint>

namespace tess {

struct tTempoPrm {
    uint8_t fixTempo = 0;      // non-zero keeps tempo events out of the sections
    uint16_t editTempo = 120;  // beats per minute of the setup measure
    uint16_t tempoMainA = 120; // beats per minute; the builder may overwrite it
};

struct tStyleBuildPrm {
    tStyleBuildPrm()
    {
        setup.reset();
        lastKind.fill(20);
    }

    uint8_t exportMode = 1; // set for exports; switches on the mixer overrides
    uint8_t smallFill = 0;  // FillAcmp == 1 of the environment in use
    // The channel setup that the style sequence has reached while written.
    CSetupData setup{true};
    // Per channel the section kind whose channel setup was written last; 20 none.
    std::array<uint8_t, 16> lastKind{};
    // Per section kind the lead-in before its first beat, ticks at 1920 per quarter.
    std::array<uint32_t, 20> pickupTicks{};
};

} // namespace tess
