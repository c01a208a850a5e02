#include "devui/dialogs/ChordTextParser.h"

#include "model/CSmfUtil.h"

#include <QStringList>

namespace tess {

namespace {

constexpr uint8_t kNoChord = tChordInfo::kUnset;
constexpr uint8_t kNatural = 0x30;

// Letter code (low nibble) of a root letter; 0 when it is none.
uint8_t letterCode(char c)
{
    switch (c) {
    case 'C': return 1;
    case 'D': return 2;
    case 'E': return 3;
    case 'F': return 4;
    case 'G': return 5;
    case 'A': return 6;
    case 'B': return 7;
    default: return 0;
    }
}

struct Accidental {
    std::string_view text;
    uint8_t add;
};
// Longer spellings first, so "bb" is never read as "b".
constexpr std::array<Accidental, 6> kAccidentals = {{
    {"bbb", 0x00}, {"###", 0x60}, {"bb", 0x10}, {"##", 0x50}, {"b", 0x20}, {"#", 0x40},
}};

// Root letter at `pos` and its accidental; `pos` moves past both.
Result parseRoot(std::string_view text, size_t& pos, uint8_t& root)
{
    const uint8_t letter = pos < text.size() ? letterCode(text[pos]) : 0;
    if (letter == 0)
        return fail(1);
    ++pos;
    const std::string_view rest = text.substr(pos);
    for (const Accidental& a : kAccidentals) {
        if (rest.starts_with(a.text)) {
            root = static_cast<uint8_t>(letter + a.add);
            pos += a.text.size();
            return kOk;
        }
    }
    root = static_cast<uint8_t>(letter + kNatural);
    return kOk;
}

} // namespace

// Code order; the second spellings follow their code.
const std::array<ChordTextParser::TypeName, 40> ChordTextParser::kTypeNames = {{
    {"M6", 1},      {"Maj6", 1},   {"M7", 2},     {"Maj7", 2},   {"M7(#11)", 3}, {"Madd9", 4},
    {"M7(9)", 5},   {"M6(9)", 6},  {"aug", 7},    {"min", 8},    {"m", 8},       {"m6", 9},
    {"m7", 10},     {"m7b5", 11},  {"madd9", 12}, {"m7(9)", 13}, {"m7(11)", 14}, {"mM7", 15},
    {"mM(9)", 16},  {"dim", 17},   {"dim7", 18},  {"7", 19},     {"7sus4", 20},  {"7b5", 21},
    {"7(9)", 22},   {"7(#11)", 23}, {"7(13)", 24}, {"7(b9)", 25}, {"7(b13)", 26}, {"7(#9)", 27},
    {"M7aug", 28},  {"7aug", 29},  {"1+8", 30},   {"1+5", 31},   {"sus4", 32},   {"1+2+5", 33},
    {"cc", 34},     {"M7b5", 35},  {"Mb5", 36},   {"mM7b5", 37},
}};

Result ChordTextParser::parseChord(std::string_view text, tChordInfo& out)
{
    size_t pos = 0;
    uint8_t root = 0;
    if (const Result r = parseRoot(text, pos, root); r != kOk)
        return r;

    uint8_t type = 0;
    if (pos < text.size() && text[pos] != '/') {
        // Longest name first: "7(9)" must not be read as "7".
        const std::string_view rest = text.substr(pos);
        size_t best = 0;
        bool found = false;
        for (const TypeName& t : kTypeNames) {
            if (!t.name.empty() && t.name.size() > best && rest.starts_with(t.name)) {
                best = t.name.size();
                type = t.code;
                found = true;
            }
        }
        if (!found)
            return fail(2);
        pos += best;
    }

    uint8_t bass = kNoChord;
    if (pos < text.size() && text[pos] == '/') {
        ++pos;
        if (const Result r = parseRoot(text, pos, bass); r != kOk)
            return r;
    }
    // Whatever follows is ignored.
    out.root = root;
    out.type = type;
    out.bassRoot = bass;
    out.bassType = kNoChord;
    return kOk;
}

Result ChordTextParser::parseTime(const QString& text, const std::vector<tTimeSig>& sigs, uint16_t division,
                                  uint32_t& tick)
{
    const QStringList parts = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return fail(1);
    // A part that is no number, or none in 32 bits, reads as 0.
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok, 10);
        values[i] = ok ? v : 0;
    }
    // The converter takes 16-bit beats and ticks: a larger one would be
    // placed somewhere else than typed.
    if (values[1] < 0 || values[1] > 0xFFFF || values[2] < 0 || values[2] > 0xFFFF)
        return fail(2);
    uint32_t t = 0;
    const Result r = CSmfUtil::barBeatTickToTick(static_cast<uint32_t>(values[0]), static_cast<uint16_t>(values[1]),
                                                 static_cast<uint16_t>(values[2]), sigs, division, t);
    if (r != kOk)
        return nest(r, 3);
    tick = t;
    return kOk;
}

QString ChordTextParser::chordToolTip()
{
    // Code order, the first spelling of each code; "min" for code 8.
    QStringList names;
    names << QStringLiteral("\"\"");
    uint8_t last = 0;
    for (const TypeName& t : kTypeNames) {
        if (t.code == last)
            continue;
        last = t.code;
        names << QStringLiteral("\"%1\"").arg(QLatin1String(t.name.data(), static_cast<qsizetype>(t.name.size())));
    }
    QStringList lines = {QStringLiteral("format as 'C#M6'"),
                         QStringLiteral("Chord Root should be capital with '#' or 'b' if necessary up to 3."),
                         QStringLiteral("Chord Type choices are ")};
    for (qsizetype i = 0; i < names.size(); i += 8)
        lines << names.mid(i, 8).join(QStringLiteral(", ")) + (i + 8 < names.size() ? QStringLiteral(",") : QString());
    lines << QString() << QStringLiteral("also can specify bass root as 'C#M6/G#'");
    return lines.join(QLatin1Char('\n'));
}

} // namespace tess
