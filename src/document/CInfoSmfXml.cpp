// The "smfInfo" element of the song information and its "master" part.
#include "document/CInfoSmf.h"

#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <string>

namespace tess {

namespace {

// Times print as signed 32-bit, as the documents have always had them.
std::string timeText(uint32_t t)
{
    // A time of 4294967295 prints as "-1"; times up to 2147483647 print unchanged.
    return std::to_string(static_cast<int32_t>(t));
}

std::string timeText(int32_t t)
{
    return std::to_string(t);
}

// Builds the element in a list of its own and then indents it as one block. An empty `entries`
// still gives the opening and closing lines.
void appendList(tXmlLines& out, const char* name, const tXmlLines& entries)
{
    tXmlLines list;
    list.open(name);
    list.append(entries);
    list.close(name);
    xmllines::appendIndented(out, std::move(list));
}

// A marker text may hold a line feed; the element tree would split the entry
// there. Every '&' of the text is written "&amp;", so "&#10;" is ours alone.
std::string protectLineFeeds(std::string line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '\n')
            out += "&#10;";
        else
            out += c;
    }
    return out;
}

// Inverse of protectLineFeeds, run on each line before the marker parser sees it. A marker that
// contained the characters "&#10;" itself was written "&amp;#10;", which has no match at any
// position, so it stays as it is.
std::vector<std::string> restoreLineFeeds(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& l : lines) {
        std::string s;
        for (std::size_t i = 0; i < l.size();) {
            // compare() shortens the range at the end of the string, so a tail of fewer than five
            // characters just compares unequal.
            if (l.compare(i, 5, "&#10;") == 0) {
                s += '\n';
                i += 5;
            } else {
                s += l[i++];
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

// Rounds to the nearest whole beat per minute: 500000 gives 120, and 495000 (121.21) gives 121.
// Different tempos can therefore share one result.
int32_t CInfoSmf::tempoToBpm(uint32_t microsPerQuarter)
{
    // A zero tempo cannot be divided by; it stands for the default.
    const uint32_t us = microsPerQuarter != 0 ? microsPerQuarter : kDefaultTempo;
    return static_cast<int32_t>(60000000.0 / us + 0.5);
}

// The document holds only whole beats per minute, so a tempo read back is less exact than the one
// written. If both values round to the same number, the exact one wins: stored 495868 and exact
// 495000 both give 121, so 495000 is returned. Zero on either side returns `stored`, because
// tempoToBpm would treat the zero as the default tempo and could report a false match.
uint32_t CInfoSmf::takeBackExactTempo(uint32_t stored, uint32_t exact)
{
    if (stored == 0 || exact == 0 || tempoToBpm(stored) != tempoToBpm(exact))
        return stored;
    return exact;
}

void CInfoSmf::takeBackExactTempos(const std::vector<tTempoInfo>& exact)
{
    // Only the same entry of the same list: an edited list keeps what it read.
    if (exact.size() != tempo.size())
        return;
    // Entries pair up by position and must also agree in time; one that differs keeps its own
    // tempo without stopping the rest.
    for (size_t i = 0; i < tempo.size(); ++i)
        if (tempo[i].time == exact[i].time)
            tempo[i].tempo = takeBackExactTempo(tempo[i].tempo, exact[i].tempo);
}

// Writes the master part first, then one track element per channel in index order. Error level 1
// means the master part failed and 2 a track, the same levels readXml uses. After a failure `out`
// holds an unfinished element.
Result CInfoSmf::writeXml(tXmlLines& out) const
{
    out.open("smfInfo");
    tXmlLines child;
    Result r = writeMasterXml(child);
    if (failed(r))
        return nest(r, 1);
    xmllines::appendIndented(out, std::move(child));
    for (std::size_t i = 0; i < trkInfo.size(); ++i) {
        // `child` was moved from just before, so it has to be emptied before the next track writes
        // into it.
        child.clear();
        r = trkInfo[i].writeXml(static_cast<int32_t>(i), child);
        if (failed(r))
            return nest(r, 2);
        xmllines::appendIndented(out, std::move(child));
    }
    out.close("smfInfo");
    return kOk;
}

Result CInfoSmf::writeMasterXml(tXmlLines& out) const
{
    out.open("master");
    out.leaf("SongLength", SongLength);
    out.leaf("FirstNoteOnTime", FirstNoteOnTime);
    out.leaf("LastNoteOnTime", LastNoteOnTime);
    out.leaf("LastNoteOffTime", LastNoteOffTime);
    out.leaf("division", division);

    tXmlLines entries;
    // All bar lines share one line, as in "  0,1920,3840", because readMasterXml hands only the
    // first line of this element to its parser. With no bar lines no text line is written at all.
    if (!BarLine.empty()) {
        std::string line = "  ";
        for (std::size_t i = 0; i < BarLine.size(); ++i) {
            if (i > 0)
                line += ',';
            line += timeText(BarLine[i]);
        }
        line += '\n';
        entries.push_back(std::move(line));
    }
    appendList(out, "BarLine", entries);

    entries.clear();
    for (const tTimeSig& ts : TS)
        entries.push_back("  " + timeText(ts.time) + ':' + std::to_string(ts.numerator) + ',' +
                          std::to_string(ts.denominator) + '\n');
    appendList(out, "TS", entries);

    entries.clear();
    for (const tChordInfo& c : chord) {
        std::string text;
        CSmfUtil::formatChordText(c, text);
        entries.push_back("  " + timeText(c.time) + ':' + text + '\n');
    }
    appendList(out, "chord", entries);

    entries.clear();
    // The table index is mode times 12 plus key: mode 1 with key 9 looks up entry 21.
    for (const tKeyInfo& k : KS)
        entries.push_back("  " + timeText(k.time) + ':' +
                          std::string(nameAt(kKeyNames, uint32_t{k.mode} * 12 + k.key)) + '\n');
    appendList(out, "KS", entries);

    entries.clear();
    // Only the rounded tempo is stored, so 495000 is written as 121; takeBackExactTempos can
    // recover the lost part from a list that still has it.
    for (const tTempoInfo& t : tempo)
        entries.push_back("  " + timeText(t.time) + ':' + std::to_string(tempoToBpm(t.tempo)) + '\n');
    appendList(out, "tempo", entries);

    entries.clear();
    for (const tMarkerInfo& m : marker) {
        // Escaping has to come before the line feeds are protected, or escapeXml would turn the
        // '&' of "&#10;" into "&amp;". The line's own '\n' is added last so that it stays a real
        // line end.
        const std::string line = "  " + timeText(m.time) + ':' + CSmfUtil::escapeXml(m.text);
        entries.push_back(protectLineFeeds(line) + '\n');
    }
    appendList(out, "marker", entries);

    out.close("master");
    return kOk;
}

// Children may come in any order, and those with other names are skipped.
Result CInfoSmf::readXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.name == "master") {
            if (child.children.empty())
                continue;
            const Result e = readMasterXml(child.children);
            if (failed(e))
                return nest(e, 1);
        } else if (child.name == "trkInfo") {
            // A new record for each element, so fields the document leaves out get their defaults
            // and not values from the previous track.
            CTrkInfo t;
            int32_t index = -1;
            // The track reader refuses an index outside the 16 channels.
            const Result e = t.readXml(child, index);
            if (failed(e))
                return nest(e, 2);
            if (index < 0)
                return fail(2);
            // Tracks may arrive out of order or with gaps: index 5 on an empty list makes six
            // records, the first five with defaults. A repeated index replaces the earlier track.
            if (static_cast<std::size_t>(index) >= trkInfo.size())
                trkInfo.resize(static_cast<std::size_t>(index) + 1);
            trkInfo[static_cast<std::size_t>(index)] = std::move(t);
        }
    }
    return kOk;
}

// An element without text is skipped and its member keeps the value it had. Each list has its own
// error code, 0x11 to 0x16, so the caller can tell which one failed to parse.
Result CInfoSmf::readMasterXml(const std::vector<CXmlNode>& children)
{
    for (const CXmlNode& child : children) {
        if (child.lines.empty())
            continue;
        const std::string& name = child.name;
        const std::string& line = child.lines.front();
        if (name == "SongLength") {
            SongLength = CSmfUtil::readInt(line);
        } else if (name == "FirstNoteOnTime") {
            FirstNoteOnTime = CSmfUtil::readInt(line);
        } else if (name == "LastNoteOnTime") {
            LastNoteOnTime = CSmfUtil::readInt(line);
        } else if (name == "LastNoteOffTime") {
            LastNoteOffTime = CSmfUtil::readInt(line);
        } else if (name == "division") {
            // Ticks per quarter are divided by later: 0 keeps the old value.
            const int32_t v = CSmfUtil::readInt(line);
            // The upper bound is the largest value of a uint16_t, the type in which
            // calcQuantizeWindows takes the division.
            if (v >= 1 && v <= 65535)
                division = v;
        } else if (name == "BarLine") {
            if (!CSmfUtil::parseBarLineList(line, BarLine))
                return fail(0x11);
        } else if (name == "TS") {
            if (!CSmfUtil::parseTimeSigList(child.lines, TS))
                return fail(0x12);
        } else if (name == "chord") {
            if (!CSmfUtil::parseChordList(child.lines, chord))
                return fail(0x13);
        } else if (name == "KS") {
            if (!CSmfUtil::parseKeySigList(child.lines, KS))
                return fail(0x14);
        } else if (name == "tempo") {
            // The result is kept and tested only after the loop, so even a list that failed to
            // parse holds no zero tempo.
            const bool ok = CSmfUtil::parseTempoList(child.lines, tempo);
            // Microseconds per quarter are divided by later: never keep 0.
            for (tTempoInfo& t : tempo)
                if (t.tempo == 0)
                    t.tempo = kDefaultTempo;
            if (!ok)
                return fail(0x15);
        } else if (name == "marker") {
            if (!CSmfUtil::parseMarkerList(restoreLineFeeds(child.lines), marker))
                return fail(0x16);
        }
    }
    return kOk;
}

} // namespace tess
