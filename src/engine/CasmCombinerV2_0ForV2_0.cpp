/*
 * Builds the sections of a style and splices them into its bytes. combine() runs createSections(),
 * which names each section and hands it to the virtual fillSection(); subclasses change the tables
 * there and inherit the rest of the path. Tables belong to their section once added, and the
 * sections belong to a guard in combine() that deletes them on each way out. Failures travel up as
 * nested result codes and end as a message with empty style bytes.
 */
#include "engine/CasmCombinerV2_0ForV2_0.h"

#include "engine/CSmfStyle.h"
#include "engine/CasmSectionBuilders.h"
#include "engine/CasmSrcTypeRules.h"

#include <new>

namespace tess {

namespace {

// Deletes a build's sections however it ends.
struct tSectionListGuard {
    // createSections() appends straight into this list, so sections finished before a failure are
    // deleted as well.
    std::vector<CSection*> list;
    ~tSectionListGuard() { discard(CSection::deleteEntries(list), "cleanup"); }
};

// Code 0 and codes above 15 count as no conversion rule, which keeps the low record's limits out
// of the table.
bool isConvRule(uint8_t conv)
{
    return conv >= 1 && conv <= 15;
}

} // namespace

bool CasmCombinerV2_0ForV2_0::combine(const CFabricateSec& sections, std::vector<uint8_t>& styleBytes)
{
    tSectionListGuard built;
    if (failed(createSections(sections, built.list))) {
        m_message = "create CASM failed!";
        styleBytes.clear();
        return false;
    }
    if (failed(spliceCasmIntoStyle(styleBytes, built.list))) {
        m_message = "combine CASM failed!";
        styleBytes.clear();
        return false;
    }
    // Success leaves m_message as it was, so the text has meaning only after a false.
    return true;
}

void CasmCombinerV2_0ForV2_0::initTableKind(CCtabData& table, const tTrkAssign& asgn)
{
    discard(table.loadCtb2Preset(asgn.prmMain.ctab), "infallible");
    // The low range depends on the low record's ctab alone; a split of 0 is passed on as it is.
    if (asgn.prmLo.ctab == 0)
        discard(table.setLowBassRange(0, asgn.split), "infallible");
    if (asgn.prmHi.ctab == 1)
        discard(table.setHighRange(1, 95), "infallible");
}

Result CasmCombinerV2_0ForV2_0::createSections(const CFabricateSec& sections, std::vector<CSection*>& out)
{
    const int32_t count = static_cast<int32_t>(sections.sections.size());
    for (int32_t i = 0; i < count; ++i) {
        // Owns the section until it is complete: one that fails halfway is freed here and never
        // reaches the output list.
        std::unique_ptr<CSection> section;
        if (const Result e = newNamedSection(sections.getSecName(i), section); failed(e))
            return e;
        // A table that cannot be made or added would silently change how
        // the instrument plays the section: the build fails instead.
        if (const Result e = fillSection(sections, *section, i, casmrules::sectionKey(sections, i)); failed(e))
            return nest(e, 3);
        out.push_back(section.release());
    }
    return kOk;
}

// Takes ownership in both outcomes, so a caller must not use or delete the table after a failure.
Result CasmCombinerV2_0ForV2_0::addTable(CSection& section, CCtabData* table)
{
    if (const Result e = section.addCtab(table); failed(e)) {
        delete table;
        return nest(e, 5);
    }
    return kOk;
}

Result CasmCombinerV2_0ForV2_0::addDummyIfRhythm(const CFabricateSec& sections, CSection& section, uint8_t channel,
                                                 bool olderForm)
{
    for (uint8_t part : {uint8_t{8}, uint8_t{9}}) {
        // Part 8 is tried first and the first match returns, so a channel that qualifies for both
        // parts gets a single Dummy, for part 8. With no match the channel stays without a table,
        // which is not an error.
        if (!sections.isPartOnSameChInAllSecs(channel, part))
            continue;
        CCtabData* table = new (std::nothrow) CCtabData;
        if (!table)
            return fail(4);
        if (olderForm)
            discard(table->loadCtabPreset(15), "infallible");
        else
            discard(table->loadCtb2Preset(15), "infallible");
        discard(table->setDstCh(part), "infallible");
        discard(table->setSrcCh(channel), "infallible");
        return addTable(section, table);
    }
    return kOk;
}

Result CasmCombinerV2_0ForV2_0::fillSection(const CFabricateSec& sections, CSection& section, int32_t index,
                                            uint8_t key)
{
    const int32_t channels = casmrules::tableChannelCount(sections, index);
    for (int32_t c = 0; c < channels; ++c) {
        const uint8_t ch = static_cast<uint8_t>(c);
        const tTrkAssign* asgn = sections.getTrkAssign(index, ch);
        if (!asgn)
            continue;
        if (asgn->part > 15 || asgn->prmMain.ctab > 12) {
            if (const Result e = addDummyIfRhythm(sections, section, ch, false); failed(e))
                return e;
            continue;
        }
        CCtabData* table = new (std::nothrow) CCtabData;
        if (!table)
            return fail(3);
        // Comes before the source type is read below, because the conv rule may keep the preset's
        // own type, as it does for conv 0, 4 and 12.
        initTableKind(*table, *asgn);
        discard(table->setDstCh(asgn->part), "infallible");
        discard(table->setSrcCh(ch), "infallible");

        uint8_t type = 0;
        discard(table->getSrcType(&type), "infallible");
        // The flag comes from this very section, even for a fill; the audition subclass reads it
        // from the fill's Main instead.
        type = casmrules::srcTypeByConv(type, asgn->prmMain.conv, sections.hasTrkLowNote(index, ch));
        type = casmrules::srcTypeByCtab(type, asgn->prmMain.ctab, asgn->prmMain.conv, key);
        discard(table->setSrcType(type), "infallible");

        // Range 0 is the low one, 1 the middle and 2 the high. The middle limits are taken from
        // the main record in each case.
        discard(table->setHiKey(1, asgn->prmMain.HiKey), "infallible");
        discard(table->setLoLim(1, asgn->prmMain.LoLim), "infallible");
        discard(table->setHiLim(1, asgn->prmMain.HiLim), "infallible");
        // Needs both a split note and a conv of 1 to 15. With split 0 the low range keeps what
        // initTableKind() left there, whatever limits the low record holds.
        if (asgn->split != 0 && isConvRule(asgn->prmLo.conv)) {
            discard(table->setHiKey(0, asgn->prmLo.HiKey), "infallible");
            discard(table->setLoLim(0, asgn->prmLo.LoLim), "infallible");
            discard(table->setHiLim(0, asgn->prmLo.HiLim), "infallible");
        }
        // The same test as in initTableKind(), so these limits are written only over a high range
        // that was set up there. Change the two together.
        if (asgn->prmHi.ctab == 1) {
            discard(table->setHiKey(2, asgn->prmHi.HiKey), "infallible");
            discard(table->setLoLim(2, asgn->prmHi.LoLim), "infallible");
            discard(table->setHiLim(2, asgn->prmHi.HiLim), "infallible");
        }
        if (const Result e = addTable(section, table); failed(e))
            return e;
    }
    return kOk;
}

} // namespace tess
