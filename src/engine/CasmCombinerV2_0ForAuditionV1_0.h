#pragma once
// Auditioning an older-format style: newer-form tables carrying the older
// format's preset values, no split ranges, and a fill's low-note flag taken
// from its Main section.
#include "engine/CasmCombinerV2_0ForV2_0.h"

namespace tess {

class CasmCombinerV2_0ForAuditionV1_0 : public CasmCombinerV2_0ForV2_0 {
public:
    void initTableKind(CCtabData& table, const tTrkAssign& asgn) override;
    Result fillSection(const CFabricateSec& sections, CSection& section, int32_t index, uint8_t key) override;

    static void applyConvToSrcType(CCtabData& table, uint8_t conv, bool lowNote);
    static void applyCtabToSrcType(CCtabData& table, uint8_t ctab, uint8_t conv, uint8_t key);

protected:
    // Preset table with part, channel, source type and middle key limits.
    Result addPresetTable(CSection& section, const tTrkAssign& asgn, uint8_t channel, bool lowNote, uint8_t key);
};

} // namespace tess
