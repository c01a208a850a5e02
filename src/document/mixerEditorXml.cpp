/*
 * Writes edited flags and rows of mixer records as XML lines and reads the rows back. The number
 * in each element, not its position, decides which entry it fills, so a row may be incomplete or
 * out of order.
 */
#include "document/mixerEditorXml.h"

#include "document/mixChFullXml.h"

namespace tess::mixerxml {

std::string flagLine(std::string_view name, uint32_t index, uint8_t flag)
{
    std::string s = "  <";
    s += name;
    s += " part=\"";
    s += std::to_string(index);
    s += "\">";
    s += std::to_string(flag);
    s += "</";
    s += name;
    s += ">\n";
    return s;
}

Result writeRecordRow(std::span<const mixerChSetting> row, std::string firstLine, std::string_view name,
                      std::string_view childName, tXmlLines& out)
{
    out.push_back(std::move(firstLine));
    for (uint32_t i = 0; i < row.size(); ++i) {
        tXmlLines child;
        const Result r = writeMixChFullXml(row[i], childName, static_cast<int32_t>(i), child);
        // By now out holds the opening line and any earlier entries but no closing line, so it is
        // not usable after a failure.
        if (failed(r))
            return nest(r, 1);
        xmllines::appendIndented(out, std::move(child));
    }
    out.close(name);
    return kOk;
}

Result readRecordRow(std::span<mixerChSetting> row, std::string_view childName,
                     const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.name != childName || child.children.empty())
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        // Checked while still signed, because -1 cast to unsigned would become a huge index.
        if (no < 0 || no >= static_cast<int32_t>(row.size()))
            continue;
        const Result r = readMixChFullXml(row[static_cast<uint32_t>(no)], child.children);
        if (failed(r))
            return nest(r, 2);
    }
    return kOk;
}

} // namespace tess::mixerxml
