#pragma once
// Writing the style file through the core: in the current model mode's
// format, or in the lower family's two-Main format from the sections the
// pairs choose. GUI thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/CVariConvert.h"
#include "model/fileIO.h"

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

// Tests only: how the finished style's bytes are written to the new file
// that takes the target's place (empty: all at once), so a test can make that
// write fail part-way. False when the write failed.
using StyleWriteHook = decltype(tWriteOptions::writeBody);
void STYUiLogic_setWriteHookForTesting(StyleWriteHook hook);

} // namespace tess
