// The "distribute" element of the note distribution.
#include "document/CDistributeInfo.h"

#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tess {

namespace {

// Hands each `name` child with a "no" of 0 or more to take(child, no) and
// stops at the first failing one. A child without "no" fails at 1.
template <class Take>
Result readNumbered(const CXmlNode& element, std::string_view name, Take take)
{
    for (const CXmlNode& child : element.children) {
        if (child.name != name)
            continue;
        int32_t no = 0;
        if (!CSmfUtil::getAttrInt(child.attr, "no", no))
            return fail(1);
        if (no < 0)
            continue;
        const Result r = take(child, static_cast<size_t>(no));
        if (failed(r))
            return r;
    }
    return kOk;
}

// The note lines, made once: a dense song writes hundreds of thousands.
class NoteLines {
public:
    NoteLines()
    {
        for (size_t x = 0; x < 128; ++x)
            for (size_t c = 1; c <= 9; ++c) {
                std::string& line = m_lines[x][c];
                line = "  <note no=\"";
                line += std::to_string(x);
                line += "\">";
                line += kNoteEventKindNames[c];
                line += "</note>\n";
            }
    }
    std::string_view operator()(size_t x, uint8_t c) const { return m_lines[x][c]; }

private:
    std::string m_lines[128][10];
};

std::string_view noteLine(size_t x, uint8_t c)
{
    static const NoteLines lines;
    return lines(x, c);
}

} // namespace

// The element holds only the bars and steps that have a note; each opening
// line is written when its first note is found. A note line carries its own
// two blanks on top of the step element's indent.
Result CDistributeInfo::writeXml(tXmlLines& out) const
{
    bool opened = false;
    for (size_t b = 0; b < bars.size(); ++b) {
        bool barOpened = false;
        for (size_t s = 0; s < bars[b].size(); ++s) {
            bool stepOpened = false;
            const tStepRow& row = bars[b][s];
            for (size_t x = 0; x < 128; ++x) {
                // Most cells hold no note: eight empty ones are passed at once.
                if (x % 8 == 0) {
                    uint64_t word = 0;
                    std::memcpy(&word, row.data() + x, sizeof word);
                    if (word == 0) {
                        x += 7;
                        continue;
                    }
                }
                const uint8_t c = row[x];
                if (c < 1 || c > 9)
                    continue;
                if (!opened) {
                    out.open("distribute");
                    opened = true;
                }
                if (!barOpened) {
                    out.add("<bar no=\"").add(static_cast<int32_t>(b)).add("\">\n").endLine(1);
                    barOpened = true;
                }
                if (!stepOpened) {
                    out.add("<rhythm no=\"").add(static_cast<int32_t>(s)).add("\">\n").endLine(2);
                    stepOpened = true;
                }
                out.add(noteLine(x, c)).endLine(3);
            }
            if (stepOpened)
                out.add("</rhythm>\n").endLine(2);
        }
        if (barOpened)
            out.add("</bar>\n").endLine(1);
    }
    if (opened)
        out.close("distribute");
    return kOk;
}

// Failure codes of the readers: 1 an element without its "no" attribute,
// 2 a failing nested element, 3 an index or size beyond the bounds.
Result CDistributeInfo::readXml(const CXmlNode& element)
{
    size_t rows = 0;
    for (const tBar& bar : bars)
        rows += bar.size();
    return readNumbered(element, "bar", [this, &rows](const CXmlNode& child, size_t no) {
        if (child.children.empty())
            return kOk;
        if (no >= static_cast<size_t>(kMaxBars))
            return fail(3);
        if (bars.size() < no + 1)
            bars.resize(no + 1);
        const Result e = readBar(child, bars[no], rows);
        return failed(e) ? nest(e, 2) : kOk;
    });
}

Result CDistributeInfo::readBar(const CXmlNode& element, tBar& bar, size_t& rows)
{
    return readNumbered(element, "rhythm", [&bar, &rows](const CXmlNode& child, size_t no) {
        if (child.children.empty())
            return kOk;
        const size_t want = no + 1;
        if (bar.size() < want) {
            if (no >= static_cast<size_t>(kMaxSteps) || rows + (want - bar.size()) > kMaxRows)
                return fail(3);
            rows += want - bar.size();
            bar.resize(want, tStepRow{});
        }
        const Result e = readRow(child, bar[no]);
        return failed(e) ? nest(e, 2) : kOk;
    });
}

Result CDistributeInfo::readRow(const CXmlNode& element, tStepRow& row)
{
    return readNumbered(element, "note", [&row](const CXmlNode& child, size_t no) {
        if (no > 127 || child.lines.empty())
            return kOk;
        const int code = findName(kNoteEventKindNames, child.lines.front());
        if (code >= 0)
            row[no] = static_cast<uint8_t>(code);
        return kOk;
    });
}

} // namespace tess
