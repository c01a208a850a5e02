#pragma once
// The audition style: one process-wide style image that the core builds and
// the style engine plays while the user auditions sections. Empty means no
// audition style exists. GUI thread.
#include <cstdint>
#include <vector>

namespace tess {

std::vector<uint8_t>& STYUiLogic_AuditionStyle();
bool STYUiLogic_HasAuditionStyle();
// Stops the style player and its sequencer when an audition style plays; 0.
uint32_t STYUiLogic_StopAcmp();

} // namespace tess
