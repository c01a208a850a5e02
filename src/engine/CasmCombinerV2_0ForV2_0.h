#pragma once
// The newer format ("SFF2"): three-range tables from the Ctb2 presets, with
// the low split range of a bass and the high range where the part asks for
// them.
#include "engine/CSection.h"
#include "engine/CasmCombiner.h"

namespace tess {

class CasmCombinerV2_0ForV2_0 : public CasmCombiner {
public:
    bool combine(const CFabricateSec& sections, std::vector<uint8_t>& styleBytes) override;
    void initTableKind(CCtabData& table, const tTrkAssign& asgn) override;
    // One table per channel that carries a part (or a Dummy for a channel
    // that keeps a rhythm part). 0, 0x80000003 / 0x80000004 when a table
    // cannot be made, (e << 4) | 0x80000005 when it cannot be added.
    virtual Result fillSection(const CFabricateSec& sections, CSection& section, int32_t index, uint8_t key);

    // One section per entry of the list, in order, appended to `out`; the
    // caller owns and deletes them, also after a failure. 0, 0x80000001 when a
    // section cannot be made, (e << 4) | 0x80000002 when it cannot be named.
    Result createSections(const CFabricateSec& sections, std::vector<CSection*>& out);

protected:
    // The Dummy step: a channel with no table of its own gets the form's
    // Dummy when rhythm part 8 or 9 stays on it in every later section.
    Result addDummyIfRhythm(const CFabricateSec& sections, CSection& section, uint8_t channel, bool olderForm);
    // Adds the table, deleting it when the section refuses it.
    static Result addTable(CSection& section, CCtabData* table);
};

} // namespace tess
