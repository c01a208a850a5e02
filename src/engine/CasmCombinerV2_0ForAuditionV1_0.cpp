/*
 * Fills sections for audition from the older format's preset values, keeping the newer record
 * form. The inherited combine() drives fillSection(), which passes each usable channel to
 * addPresetTable(); the export subclass shares that helper and swaps only the preset and the
 * choice of channels. Source types are adjusted by reading the table's current type and writing it
 * back, so a preset has to be loaded first.
 */
#include "engine/CasmCombinerV2_0ForAuditionV1_0.h"

#include "engine/CasmSrcTypeRules.h"

#include <new>

namespace tess {

void CasmCombinerV2_0ForAuditionV1_0::initTableKind(CCtabData& table, const tTrkAssign& asgn)
{
    discard(table.loadAuditionPreset(asgn.prmMain.ctab), "infallible");
}

void CasmCombinerV2_0ForAuditionV1_0::applyConvToSrcType(CCtabData& table, uint8_t conv, bool lowNote)
{
    uint8_t type = 0;
    discard(table.getSrcType(&type), "infallible");
    discard(table.setSrcType(casmrules::srcTypeByConv(type, conv, lowNote)), "infallible");
}

void CasmCombinerV2_0ForAuditionV1_0::applyCtabToSrcType(CCtabData& table, uint8_t ctab, uint8_t conv, uint8_t key)
{
    uint8_t type = 0;
    discard(table.getSrcType(&type), "infallible");
    discard(table.setSrcType(casmrules::srcTypeByCtab(type, ctab, conv, key)), "infallible");
}

// Takes the preset kind from the virtual initTableKind(), so the same steps serve audition and
// export.
Result CasmCombinerV2_0ForAuditionV1_0::addPresetTable(CSection& section, const tTrkAssign& asgn, uint8_t channel,
                                                       bool lowNote, uint8_t key)
{
    CCtabData* table = new (std::nothrow) CCtabData;
    if (!table)
        return fail(3);
    initTableKind(*table, asgn);
    discard(table->setDstCh(asgn.part), "infallible");
    discard(table->setSrcCh(channel), "infallible");
    // The conv rule runs before the ctab rule because the second may override the first: conv 2
    // gives type 8, then ctab 9 replaces it with 14.
    applyConvToSrcType(*table, asgn.prmMain.conv, lowNote);
    applyCtabToSrcType(*table, asgn.prmMain.ctab, asgn.prmMain.conv, key);
    // The older format has one range: only the middle one is taken over.
    discard(table->setHiKey(1, asgn.prmMain.HiKey), "infallible");
    discard(table->setLoLim(1, asgn.prmMain.LoLim), "infallible");
    discard(table->setHiLim(1, asgn.prmMain.HiLim), "infallible");
    // addTable() takes over the pointer and deletes the table if the section refuses it, so
    // nothing is freed here.
    return addTable(section, table);
}

Result CasmCombinerV2_0ForAuditionV1_0::fillSection(const CFabricateSec& sections, CSection& section, int32_t index,
                                                    uint8_t key)
{
    // A fill plays over its Main's accompaniment, so it takes the Main's
    // low-note flags; a fill without one reads them as clear.
    const int32_t flagSection = sections.isSecFill(index) ? sections.getMainSecOfFill(index) : index;
    const int32_t channels = casmrules::tableChannelCount(sections, index);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t ch = static_cast<uint8_t>(c);
        const tTrkAssign* found = sections.getTrkAssign(index, ch);
        if (!found)
            continue;
        // Work on a copy: clearing the low and high records must not reach the section list.
        tTrkAssign asgn = *found;
        asgn.prmLo.init();
        asgn.prmHi.init();
        // Only parts 0 to 15 with codes 0 to 12 have a preset; the rest may still need a Dummy.
        if (asgn.part > 15 || asgn.prmMain.ctab > 12) {
            if (const Result e = addDummyIfRhythm(sections, section, ch, false); failed(e))
                return e;
            continue;
        }
        if (const Result e = addPresetTable(section, asgn, ch, sections.hasTrkLowNote(flagSection, ch), key);
            failed(e))
            return e;
    }
    return kOk;
}

} // namespace tess
