/*
 * Builds section lists without a combiner object's combine() step, either through the newer
 * format's own fillSection() or with tables that follow, or are copied from, a reference style.
 * Both list builders name a section first, then fill it, and append it only when it is complete.
 * Tables and sections sit in smart pointers until their new owner has them, so an early return
 * frees the unfinished one, while those already appended stay with the caller.
 */
#include "engine/CasmSectionBuilders.h"

#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "engine/CasmSrcTypeRules.h"

#include <algorithm>
#include <memory>
#include <new>

namespace tess {

namespace {

// The code that asks for a copied table. Code 13 and codes above 14 get no table in the reference
// build.
constexpr uint8_t kCtabStyOriginated = 14;

// The newer format's preset table as the reference build makes it: the
// split bass range, but no key limits from the records and no high range.
Result addReferencePreset(CSection& section, const tTrkAssign& asgn, uint8_t ch, uint8_t key)
{
    std::unique_ptr<CCtabData> table(new (std::nothrow) CCtabData);
    if (!table)
        return fail(3);
    discard(table->loadCtb2Preset(asgn.prmMain.ctab), "infallible");
    if (asgn.prmLo.ctab == 0)
        discard(table->setLowBassRange(0, asgn.split), "infallible");
    discard(table->setDstCh(asgn.part), "infallible");
    discard(table->setSrcCh(ch), "infallible");

    const uint8_t conv = asgn.prmMain.conv;
    uint8_t type = 0;
    discard(table->getSrcType(&type), "infallible");
    // This build does not consult the low-note flag: "Low cut" always min11.
    type = casmrules::srcTypeByConv(type, conv, true);
    // For these two codes the key replaces what the conv rule chose: with conv 2, key 5 gives
    // major and key 15 gives minor.
    if (asgn.prmMain.ctab == 1 || asgn.prmMain.ctab == 4)
        type = (conv == 12 || key < 12) ? casmrules::kTypeMaj : casmrules::kTypeMin;
    discard(table->setSrcType(type), "infallible");

    // Makes the low and middle ranges meet without overlap: a split of 48 ends the low range at 47
    // and starts the middle one at 48. The test for 0 also keeps split - 1 from wrapping to 255.
    if (asgn.split != 0 && asgn.prmLo.conv >= 1 && asgn.prmLo.conv <= 15) {
        discard(table->setHiLim(0, static_cast<uint8_t>(asgn.split - 1)), "infallible");
        discard(table->setLoLim(1, asgn.split), "infallible");
    }
    if (const Result e = section.addCtab(table.get()); failed(e))
        return nest(e, 7);
    // Let go only after the section has accepted the table; before that, a failure must still
    // delete it.
    table.release();
    return kOk;
}

Result addReferenceCopy(CSection& section, const std::vector<CSection*>& reference, const std::string& name,
                        uint8_t ch)
{
    // The section gets a table of its own, since the reference sections keep theirs.
    std::unique_ptr<CCtabData> table(new (std::nothrow) CCtabData);
    if (!table)
        return fail(5);
    if (const Result e = copyCtabFromReference(reference, name, ch, *table); failed(e))
        return nest(e, 6);
    if (const Result e = section.addCtab(table.get()); failed(e))
        return nest(e, 7);
    table.release();
    return kOk;
}

} // namespace

// If naming fails, the new section is still in the output pointer, and the caller's smart pointer
// frees it.
Result newNamedSection(const std::string& name, std::unique_ptr<CSection>& out)
{
    out.reset(new (std::nothrow) CSection);
    if (!out)
        return fail(1);
    if (const Result e = out->setNames({name}); failed(e))
        return nest(e, 2);
    return kOk;
}

Result createCasmSections(const CFabricateSec& sections, std::vector<CSection*>& out)
{
    // Used only for its table rules; combine() is not run, so there is no message and no style to
    // splice into.
    CasmCombinerV2_0ForV2_0 builder;
    const int32_t count = static_cast<int32_t>(sections.sections.size());
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<CSection> section;
        if (const Result e = newNamedSection(sections.getSecName(i), section); failed(e))
            return e;
        // The code goes out just as fillSection() returned it, whereas createSections() nests it
        // under 3.
        if (const Result e = builder.fillSection(sections, *section, i, casmrules::sectionKey(sections, i));
            failed(e))
            return e;
        out.push_back(section.release());
    }
    return kOk;
}

Result createCasmSectionsByReference(const std::vector<CSection*>& reference, const CFabricateSec& sections,
                                     std::vector<CSection*>& out)
{
    const int32_t count = static_cast<int32_t>(sections.sections.size());
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = sections.getSecName(i);
        std::unique_ptr<CSection> section;
        if (const Result e = newNamedSection(name, section); failed(e))
            return e;
        // A nameless section never reaches the file; looking its name up in
        // the reference could only fail the whole build.
        const int32_t channels = name.empty() ? 0 : casmrules::tableChannelCount(sections, i);
        const uint8_t key = casmrules::sectionKey(sections, i);
        for (int32_t c = 0; c < channels; ++c) {
            const uint8_t ch = static_cast<uint8_t>(c);
            const tTrkAssign* asgn = sections.getTrkAssign(i, ch);
            if (!asgn)
                continue;
            // Stays kOk for codes that match neither branch below, so such a channel is passed
            // over without failing the build.
            Result e = kOk;
            if (asgn->prmMain.ctab <= 12) {
                if (asgn->part > 15)
                    continue;
                e = addReferencePreset(*section, *asgn, ch, key);
            } else if (asgn->prmMain.ctab == kCtabStyOriginated) {
                // The assignment's part is neither checked nor written here: the destination comes
                // with the copied table.
                e = addReferenceCopy(*section, reference, name, ch);
            }
            if (failed(e))
                return e;
        }
        // Appended even when it has no tables, so the output keeps one entry per source section,
        // in the same order.
        out.push_back(section.release());
    }
    return kOk;
}

Result copyCtabFromReference(const std::vector<CSection*>& reference, const std::string& name, uint8_t channel,
                             CCtabData& table)
{
    for (const CSection* section : reference) {
        if (!section)
            continue;
        const auto& names = section->names();
        if (std::find(names.begin(), names.end(), name) == names.end())
            continue;
        // The first section with the name settles the search. If it lacks the channel the lookup
        // fails, even when a later section of the same name has it.
        const CCtabData* found = section->findCtabBySrcCh(channel);
        if (!found)
            return fail(2);
        table = *found;
        return kOk;
    }
    // An empty reference list ends here too.
    return fail(3);
}

} // namespace tess
