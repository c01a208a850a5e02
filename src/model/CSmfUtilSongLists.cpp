#include "model/CSmfUtilSongLists.h"

#include "model/CSmfUtilChordNames.h"
#include "model/CSmfUtilXmlText.h"
#include "model/CSmfUtilXmlValues.h"
#include "model/NameTables.h"

#include <algorithm>

namespace tess {

namespace {

constexpr auto npos = std::string_view::npos;

struct ListLine {
    int32_t time = 0;
    std::string_view value;
};

// Splits at the first ':'. A line without one, or with one at the start, is bad.
bool splitLine(std::string_view line, ListLine& out)
{
    const std::size_t colon = line.find(':');
    if (colon == npos || colon == 0)
        return false;
    out.time = CSmfUtilXmlValues::readInt(line.substr(0, colon));
    out.value = line.substr(colon + 1);
    return true;
}

// Clears `out`, then hands each line to `take`, which appends what the line
// holds and answers false for a bad one. A line without a time, or with an
// empty value where `needValue`, is bad. False at the first bad line.
template <class T, class Take>
bool parseLines(const CSmfUtilSongLists::Lines& lines, std::vector<T>& out, bool needValue, Take take)
{
    out.clear();
    for (const auto& line : lines) {
        ListLine l;
        if (!splitLine(line, l) || (needValue && l.value.empty()) || !take(l))
            return false;
    }
    return true;
}

} // namespace

bool CSmfUtilSongLists::parseMarkerList(const Lines& lines, std::vector<tMarkerInfo>& out)
{
    return parseLines(lines, out, false, [&out](const ListLine& l) {
        if (l.time >= 0)
            out.push_back({l.time, CSmfUtilXmlText::unescapeXml(l.value)});
        return true;
    });
}

bool CSmfUtilSongLists::parseBarLineList(std::string_view text, std::vector<uint32_t>& out)
{
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const int32_t tick = CSmfUtilXmlValues::readInt(
            text.substr(start, comma == npos ? npos : comma - start));
        if (tick >= 0)
            out.push_back(static_cast<uint32_t>(tick));
        if (comma == npos)
            break;
        start = comma + 1;
    }
    return true;
}

bool CSmfUtilSongLists::parseChordList(const Lines& lines, std::vector<tChordInfo>& out)
{
    // Keywords are compared exactly; "1+2+5" is shared by 33 and 51 and reads as 33.
    auto chordType = [](std::string_view field) -> uint8_t {
        const int code = findName(kChordTypeKeywords, field);
        return code < 0 ? 127 : static_cast<uint8_t>(code);
    };
    return parseLines(lines, out, false, [&out, &chordType](const ListLine& l) {
        const std::string_view v = l.value;
        const std::size_t c1 = v.find(',');
        const std::size_t c2 = c1 == npos ? npos : v.find(',', c1 + 1);
        const std::size_t c3 = c2 == npos ? npos : v.find(',', c2 + 1);
        if (c3 == npos || c3 + 1 == v.size())
            return false;
        if (l.time < 0)
            return true;
        tChordInfo chord;
        chord.time = static_cast<uint32_t>(l.time);
        chord.root = CSmfUtilChordNames::parseNoteName(v.substr(0, c1));
        chord.type = chordType(v.substr(c1 + 1, c2 - c1 - 1));
        chord.bassRoot = CSmfUtilChordNames::parseNoteName(v.substr(c2 + 1, c3 - c2 - 1));
        chord.bassType = chordType(v.substr(c3 + 1));
        out.push_back(chord);
        return true;
    });
}

bool CSmfUtilSongLists::parseKeySigList(const Lines& lines, std::vector<tKeyInfo>& out)
{
    return parseLines(lines, out, true, [&out](const ListLine& l) {
        if (l.time < 0)
            return true;
        const int index = std::max(0, findName(kKeyNames, l.value));
        out.push_back({l.time, static_cast<uint8_t>(index % 12), static_cast<uint8_t>(index / 12)});
        return true;
    });
}

bool CSmfUtilSongLists::parseTempoList(const Lines& lines, std::vector<tTempoInfo>& out)
{
    return parseLines(lines, out, true, [&out](const ListLine& l) {
        if (l.time < 0)
            return true;
        int32_t bpm = CSmfUtilXmlValues::readInt(l.value);
        if (bpm <= 0)
            bpm = 120;
        // Beyond 120000000 bpm the rounding would give 0 microseconds per
        // quarter, a tempo that later time conversions cannot use.
        const auto tempo = static_cast<uint32_t>(60000000.0 / bpm + 0.5);
        out.push_back({l.time, tempo > 0 ? tempo : 1u});
        return true;
    });
}

bool CSmfUtilSongLists::parseTimeSigList(const Lines& lines, std::vector<tTimeSig>& out)
{
    return parseLines(lines, out, true, [&out](const ListLine& l) {
        const std::size_t comma = l.value.find(',');
        if (comma == npos || comma + 1 == l.value.size())
            return false;
        const int32_t num = CSmfUtilXmlValues::readInt(l.value.substr(0, comma));
        const int32_t den = CSmfUtilXmlValues::readInt(l.value.substr(comma + 1));
        // A zero denominator is skipped too: beat lengths divide by it.
        if (l.time >= 0 && num >= 1 && num <= 255 && den >= 1 && den <= 255)
            out.push_back({static_cast<uint32_t>(l.time), static_cast<uint8_t>(num),
                           static_cast<uint8_t>(den)});
        return true;
    });
}

} // namespace tess
