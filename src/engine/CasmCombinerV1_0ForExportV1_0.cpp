/*
 * Fills sections for export by narrowing which parts may have a preset table and leaving the table
 * itself to the inherited addPresetTable(), which calls back into initTableKind() here for the
 * one-range preset. A channel that does not qualify goes through the inherited Dummy step in its
 * older form.
 */
#include "engine/CasmCombinerV1_0ForExportV1_0.h"

#include "engine/CasmSrcTypeRules.h"

namespace tess {

void CasmCombinerV1_0ForExportV1_0::initTableKind(CCtabData& table, const tTrkAssign& asgn)
{
    discard(table.loadCtabPreset(asgn.prmMain.ctab), "infallible");
}

void CasmCombinerV1_0ForExportV1_0::resetSplitRanges(tTrkAssign& asgn)
{
    asgn.prmLo.init();
    asgn.prmHi.init();
    asgn.split = 0;
}

Result CasmCombinerV1_0ForExportV1_0::fillSection(const CFabricateSec& sections, CSection& section, int32_t index,
                                                  uint8_t key)
{
    const bool fill = sections.isSecFill(index);
    const int32_t channels = casmrules::tableChannelCount(sections, index);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t ch = static_cast<uint8_t>(c);
        const tTrkAssign* found = sections.getTrkAssign(index, ch);
        if (!found)
            continue;
        // A copy, so resetting the split leaves the record in the section list untouched.
        tTrkAssign asgn = *found;
        resetSplitRanges(asgn);
        // Part 10 gets a preset table in an ordinary section, but in a fill it only reaches the
        // Dummy step.
        const bool eligible = fill ? (asgn.part == 8 || asgn.part == 9) : (asgn.part >= 8 && asgn.part <= 15);
        if (asgn.prmMain.ctab >= 13 || !eligible) {
            if (const Result e = addDummyIfRhythm(sections, section, ch, true); failed(e))
                return e;
            continue;
        }
        if (const Result e = addPresetTable(section, asgn, ch, sections.hasTrkLowNote(index, ch), key); failed(e))
            return e;
    }
    return kOk;
}

} // namespace tess
