/*
 * Maps a selector to a concrete builder, and supplies base-class defaults that build nothing, so a
 * usable builder has to override both virtuals.
 */
#include "engine/CasmCombiner.h"

#include "engine/CasmCombinerV1_0ForExportV1_0.h"

namespace tess {

CasmCombiner::~CasmCombiner() = default;

std::unique_ptr<CasmCombiner> CasmCombiner::create(int32_t selector)
{
    switch (selector) {
    case 0:
        return std::make_unique<CasmCombinerV1_0ForExportV1_0>();
    case 1:
        return std::make_unique<CasmCombinerV2_0ForAuditionV1_0>();
    // Negative and unknown selectors land here too, so a caller never receives null.
    default:
        return std::make_unique<CasmCombinerV2_0ForV2_0>();
    }
}

bool CasmCombiner::combine(const CFabricateSec&, std::vector<uint8_t>&)
{
    return false;
}

void CasmCombiner::initTableKind(CCtabData&, const tTrkAssign&) {}

} // namespace tess
