#pragma once
// Entry points of the style playback engine (a module of free functions on
// file-scope state, AccEngineState.h). Reached only through the
// accompaniment wrapper, which serialises them.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

uint16_t acc_GetTempo() noexcept;
uint16_t acc_GetResolution() noexcept;
int32_t acc_GetSectionLength(uint32_t section) noexcept;

} // namespace tess
