#pragma once
// Loading a song file into the core, with the flag the window reads to drop
// desktop file-open requests that arrive meanwhile. GUI thread.
#include <cstdint>
#include <string>

namespace tess {

class VelbrookCore;

// The core's result code; 0 on success.
uint32_t STYUiLogic_LoadSmf(VelbrookCore& core, const std::u16string& path);
// True while STYUiLogic_LoadSmf runs (its progress hook runs the event loop).
bool STYUiLogic_IsLoading();

} // namespace tess
