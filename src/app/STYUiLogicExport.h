#pragma once
// Writing the style file through the core: in the current model mode's
// format, or in the lower family's two-Main format from the sections the
// pairs choose. GUI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "document/CVariConvert.h"

namespace tess {

class VelbrookCore;

// The core's result code; 0 on success, else the core's message says why.
uint32_t STYUiLogic_ExportSty(VelbrookCore& core, const std::u16string& path);
// Refuses a style of the lower family's fixed limit (bytes) or more.
uint32_t STYUiLogic_ExportStyAs(VelbrookCore& core, const std::u16string& path, const std::vector<tVariPair>& pairs);
// The lower family's fixed style limit in bytes.
int32_t STYUiLogic_TwoMainStyleLimitBytes();
// True when the sections the pairs choose put a channel on a rhythm part in
// a Fill In and on another part in a Main (the lower family refuses that).
bool STYUiLogic_PairsHaveFillRhythmConflict(VelbrookCore& core, const std::vector<tVariPair>& pairs);

} // namespace tess
