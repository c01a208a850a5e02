/*
 * Keeps two style mixer tables: mixOrg with the original values and mixEdit with the user's
 * changes. Edits go to the whole-style row only, and the level of a single section is scaled from
 * it on request. Each setter marks the changed part in a flag array and raises edited, which
 * decides whether new originals may replace mixEdit. The XML holds the flags, all original rows
 * and the edited whole-style row.
 */
#include "document/mixerEditor.h"

#include "document/mixerEditorXml.h"
#include "model/CSmfUtil.h"

#include <string>

namespace tess {

namespace {

constexpr uint32_t kW = kStyleMixWholeRow;

using FlagGroup = mixerxml::FlagGroup<mixerEditor, kStyleMixParts>;
// Lists the per-part flag arrays once for copying, resetting, writing and reading, so these stay
// in step.
constexpr auto kGroups = mixerxml::flagGroups<mixerEditor, kStyleMixParts>();

Result writeRow(const tStyleMixRow& row, std::string firstLine, std::string_view name, tXmlLines& out)
{
    return mixerxml::writeRecordRow(row, std::move(firstLine), name, "part", out);
}

} // namespace

mixerEditor::~mixerEditor() = default;

void mixerEditor::copyEditsFrom(const mixerEditor& other)
{
    mixerxml::copyEdits(*this, other, kGroups);
}

void mixerEditor::reset()
{
    edited = 0;
    for (const FlagGroup& g : kGroups)
        (this->*g.flags).fill(0);
    tStyleMixRow row{};
    // Each part starts with volume 100, centre pan 64 and reverb send 40; part 1 alone gets bank
    // MSB 127, the others 0.
    for (uint32_t p = 0; p < kStyleMixParts; ++p)
        row[p] = mixerChSetting{0, static_cast<uint8_t>(p == 1 ? 127 : 0), 0, 0, 100, 64, 40, 0, 0};
    mixOrg.fill(row);
    mixEdit = mixOrg;
}

// The originals are always replaced, but mixEdit follows them only while nothing is edited. The
// buffer is both input and output: it comes back holding mixEdit, so the caller's originals are
// overwritten.
void mixerEditor::setOrgRowAndGet(tStyleMixTable& buffer)
{
    mixOrg = buffer;
    if (edited == 0)
        mixEdit = mixOrg;
    buffer = mixEdit;
}

uint8_t mixerEditor::getPartVolume(uint32_t part) const
{
    return part < kStyleMixParts ? mixEdit[kW][part].volume : 100;
}

// Scales the section's original volume by the change made to the whole-style row: original 100
// edited to 50 turns a section volume of 80 into 40.
uint8_t mixerEditor::getSectionVolume(uint32_t kind, uint32_t part) const
{
    if (kind >= kStyleMixRows || part >= kStyleMixParts)
        return 100;
    // The original whole-style volume is the divisor, so zero has to leave early; the result is
    // then 1.
    const uint8_t base = mixOrg[kW][part].volume;
    if (base == 0)
        return 1;
    const double r = static_cast<double>(mixOrg[kind][part].volume) * mixEdit[kW][part].volume / base;
    // Fractions are cut off, so 67.5 gives 67. A result of 128 or more gives 100: section 120 with
    // the whole-style volume raised from 100 to 127 would be 152.4.
    return r < 128.0 ? static_cast<uint8_t>(r) : 100;
}

void mixerEditor::setValue(uint32_t part, uint8_t mixerChSetting::*field,
                           std::array<uint8_t, kStyleMixParts>& flags, uint8_t value)
{
    // An unchanged value returns before the flags are touched, so sending the current value again
    // does not count as an edit.
    if (part >= kStyleMixParts || mixEdit[kW][part].*field == value)
        return;
    mixEdit[kW][part].*field = value;
    flags[part] = 1;
    edited = 1;
}

void mixerEditor::setPartVolume(uint32_t part, uint8_t value)
{
    setValue(part, &mixerChSetting::volume, editedVolume, value);
}

void mixerEditor::setPartPan(uint32_t part, uint8_t value)
{
    setValue(part, &mixerChSetting::pan, editedPan, value);
}

void mixerEditor::setPartReverb(uint32_t part, uint8_t value)
{
    setValue(part, &mixerChSetting::revSend, editedRevSend, value);
}

void mixerEditor::setPartVariation(uint32_t part, uint8_t value)
{
    setValue(part, &mixerChSetting::varSend, editedVarSend, value);
}

// Bank and program are compared and stored together under one flag, so a change in any of the
// three marks the whole voice as edited.
void mixerEditor::setPartVoice(uint32_t part, uint8_t msb, uint8_t lsb, uint8_t program)
{
    if (part >= kStyleMixParts)
        return;
    mixerChSetting& cell = mixEdit[kW][part];
    if (cell.msb == msb && cell.lsb == lsb && cell.pro == program)
        return;
    cell.msb = msb;
    cell.lsb = lsb;
    cell.pro = program;
    editedPro[part] = 1;
    edited = 1;
}

// Restores the whole-style cell and clears this part's flag in every group; other parts and edited
// stay as they are.
void mixerEditor::resetPart(uint32_t part)
{
    if (part >= kStyleMixParts)
        return;
    mixEdit[kW][part] = mixOrg[kW][part];
    for (const FlagGroup& g : kGroups)
        (this->*g.flags)[part] = 0;
}

void mixerEditor::resetPartVolume(uint32_t part)
{
    if (part >= kStyleMixParts)
        return;
    mixEdit[kW][part].volume = mixOrg[kW][part].volume;
    editedVolume[part] = 0;
}

Result mixerEditor::writeRowXml(const tStyleMixTable& table, std::string_view name, tXmlLines& out)
{
    return writeRow(table[kW], xmllines::open(name), name, out);
}

Result mixerEditor::writeTableXml(const tStyleMixTable& table, std::string_view name, uint32_t row,
                                  tXmlLines& out)
{
    // Row kW is refused because writeRowXml writes it, without a row number.
    if (row >= kW)
        return fail(2);
    // The row number stands bare after the name, as in <mixOrgSec 3>; readXml takes it from there
    // as the element's attribute text.
    std::string first = "<";
    first += name;
    first += ' ';
    first += std::to_string(row);
    first += ">\n";
    return writeRow(table[row], std::move(first), name, out);
}

Result mixerEditor::writeXml(tXmlLines& out) const
{
    out.open("StyleMixer");
    mixerxml::writeFlags(*this, kGroups, out);
    tXmlLines child;
    Result r = writeRowXml(mixOrg, "mixOrg", child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    for (uint32_t row = 0; row < kW; ++row) {
        // The buffer was moved from in the previous append, so it must be emptied before it is
        // filled again.
        child.clear();
        r = writeTableXml(mixOrg, "mixOrgSec", row, child);
        if (failed(r))
            return nest(r, 2);
        xmllines::appendIndented(out, std::move(child));
    }
    child.clear();
    r = writeRowXml(mixEdit, "mixEdit", child);
    if (failed(r))
        return nest(r, 3);
    xmllines::appendIndented(out, std::move(child));
    out.close("StyleMixer");
    return kOk;
}

// An out-of-range row is ignored and still reported as success.
Result mixerEditor::readTableXml(tStyleMixTable& table, uint32_t row, const std::vector<CXmlNode>& children)
{
    if (row >= kStyleMixRows)
        return kOk;
    return mixerxml::readRecordRow(table[row], "part", children);
}

Result mixerEditor::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        bool handled = false;
        const Result f = mixerxml::readFlag(*this, kGroups, child, handled);
        if (failed(f))
            return f;
        // Flags are tried first; what remains must have children to be a record row, so empty
        // elements are passed over.
        if (handled || child.children.empty())
            continue;
        Result r = kOk;
        uint32_t step = 0;
        if (child.name == "mixOrg") {
            r = readTableXml(mixOrg, kW, child.children);
            step = 7;
        } else if (child.name == "mixOrgSec") {
            const int32_t row = CSmfUtil::readInt(child.attr);
            // Numbered rows stop below kW, so a mixOrgSec element cannot overwrite the whole-style
            // row that mixOrg fills.
            if (row < 0 || row >= static_cast<int32_t>(kW))
                continue;
            r = readTableXml(mixOrg, static_cast<uint32_t>(row), child.children);
            step = 8;
        } else if (child.name == "mixEdit") {
            r = readTableXml(mixEdit, kW, child.children);
            step = 9;
        }
        if (failed(r))
            return nest(r, step);
    }
    return kOk;
}

} // namespace tess
