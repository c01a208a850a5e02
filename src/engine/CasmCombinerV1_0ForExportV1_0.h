#pragma once
// Exporting the older format ("SFF1"): one-range "Ctab" tables, and in a fill
// only the rhythm parts get a preset table.
#include "engine/CasmCombinerV2_0ForAuditionV1_0.h"

namespace tess {

class CasmCombinerV1_0ForExportV1_0 : public CasmCombinerV2_0ForAuditionV1_0 {
public:
    void initTableKind(CCtabData& table, const tTrkAssign& asgn) override;
    Result fillSection(const CFabricateSec& sections, CSection& section, int32_t index, uint8_t key) override;

    // The format has no split: low and high records to their defaults, no split note.
    static void resetSplitRanges(tTrkAssign& asgn);
};

} // namespace tess
