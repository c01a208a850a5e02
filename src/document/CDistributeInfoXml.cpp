// The "distribute" element of the note distribution.
#include "document/CDistributeInfo.h"

#include "model/CSmfUtil.h"
#include "model/NameTables.h"

namespace tess {

Result CDistributeInfo::writeXml(tXmlLines& out) const
{
    tXmlLines barLines;
    for (size_t b = 0; b < bars.size(); ++b) {
        tXmlLines stepLines;
        for (size_t s = 0; s < bars[b].size(); ++s) {
            tXmlLines noteLines;
            const tStepRow& row = bars[b][s];
            for (size_t x = 0; x < 128; ++x) {
                const uint8_t c = row[x];
                if (c < 1 || c > 9)
                    continue;
                // The note line carries its own two blanks on top of the
                // step element's indent.
                std::string line = "  " + xmllines::openIndexed("note", "no", static_cast<int32_t>(x));
                line.pop_back(); // drop "\n": the value follows on the same line
                line += kNoteEventKindNames[c];
                line += xmllines::close("note");
                noteLines.push_back(std::move(line));
            }
            if (noteLines.empty())
                continue;
            stepLines.push_back(xmllines::openIndexed("rhythm", "no", static_cast<int32_t>(s)));
            xmllines::appendIndented(stepLines, noteLines);
            stepLines.push_back(xmllines::close("rhythm"));
        }
        if (stepLines.empty())
            continue;
        barLines.push_back(xmllines::openIndexed("bar", "no", static_cast<int32_t>(b)));
        xmllines::appendIndented(barLines, stepLines);
        barLines.push_back(xmllines::close("bar"));
    }
    if (barLines.empty())
        return kOk;
    out.push_back(xmllines::open("distribute"));
    xmllines::appendIndented(out, barLines);
    out.push_back(xmllines::close("distribute"));
    return kOk;
}

// Failure codes of the readers: 1 an element without its "no" attribute,
// 2 a failing nested element, 3 an index or size beyond the bounds.
Result CDistributeInfo::readXml(const CXmlNode& element)
{
    size_t rows = 0;
    for (const tBar& bar : bars)
        rows += bar.size();
    for (const CXmlNode& child : element.children) {
        if (child.name != "bar")
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        if (no < 0 || child.children.empty())
            continue;
        if (no >= kMaxBars)
            return fail(3);
        if (bars.size() < static_cast<size_t>(no) + 1)
            bars.resize(static_cast<size_t>(no) + 1);
        const Result e = readBar(child, bars[static_cast<size_t>(no)], rows);
        if (failed(e))
            return nest(e, 2);
    }
    return kOk;
}

Result CDistributeInfo::readBar(const CXmlNode& element, tBar& bar, size_t& rows)
{
    for (const CXmlNode& child : element.children) {
        if (child.name != "rhythm")
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        if (no < 0 || child.children.empty())
            continue;
        const auto want = static_cast<size_t>(no) + 1;
        if (bar.size() < want) {
            if (no >= kMaxSteps || rows + (want - bar.size()) > kMaxRows)
                return fail(3);
            rows += want - bar.size();
            bar.resize(want, tStepRow{});
        }
        const Result e = readRow(child, bar[static_cast<size_t>(no)]);
        if (failed(e))
            return nest(e, 2);
    }
    return kOk;
}

Result CDistributeInfo::readRow(const CXmlNode& element, tStepRow& row)
{
    for (const CXmlNode& child : element.children) {
        if (child.name != "note")
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        if (no < 0 || no > 127 || child.lines.empty())
            continue;
        const int code = findName(kNoteEventKindNames, child.lines.front());
        if (code >= 0)
            row[static_cast<size_t>(no)] = static_cast<uint8_t>(code);
    }
    return kOk;
}

} // namespace tess
