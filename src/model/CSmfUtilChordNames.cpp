/*
 * Converts between chord or note codes and their text, and compares chords by the tones they
 * contain. A root code packs a letter number in its low bits and an accidental code above them;
 * getNoteName takes it apart and parseNoteName builds it. The display name and the document's
 * four-field text both start from getNoteName but take the chord type from different tables.
 * compareChordTones leaves text aside and lines up two rows of the template table by their roots.
 */
#include "model/CSmfUtilChordNames.h"

#include "document/CodeMaps.h"
#include "model/NameTables.h"

#include <limits>

namespace tess {

// The position is the chord type code, so the order must match kChordTemplates and entries cannot
// be moved. The trailing blanks matter: codes 33 and 51 differ in name only by the blank. A
// forgotten entry would still compile and leave an empty name at the end.
const std::array<std::string_view, CSmfUtilChordNames::kChordTypeCount>
    CSmfUtilChordNames::kChordTypeDisplayNames = {
        "",         "M6",       "M7",      "M7(#11)", "Madd9",   "M7(9)",   "M6(9)",
        "aug",      "min",      "m6",      "m7",      "m7b5",    "madd9",   "m7(9)",
        "m7(11)",   "mM7",      "mM(9)",   "dim",     "dim7",    "7",       "7sus4",
        "7b5",      "7(9)",     "7(#11)",  "7(13)",   "7(b9)",   "7(b13)",  "7(#9)",
        "M7aug",    "7aug",     "1+8",     "1+5",     "sus4",    "1+2+5",   "cc",
        "M7b5",     "Mb5",      "mM7b5",   "inha2",   "inha4",   "inha5",   "inha6",
        "inha7",    "1+b3",     "1+3 ",    "1+4 ",    "1+b5 ",   "1+b6 ",   "1+6 ",
        "1+b7 ",    "1+7 ",     "1+2+5 ",  "1+b3+b7 ", "1+b3+7 ", "1+3+b7 ", "1+3+7 ",
        "1+b5+b7 ", "1+5+b7 ",  "1+5+7 ",
};

// The column is the distance in semitones above the root, whatever the root is. Row 2 has a 1 in
// columns 0, 4, 7 and 11, so on C the chord tones are C, E, G and B. compareChordTones looks only
// for the value 1, so to it 2 and 3 are alike.
const std::array<std::array<int8_t, 12>, CSmfUtilChordNames::kChordTypeCount>
    CSmfUtilChordNames::kChordTemplates = {{
        {1, 3, 2, 3, 1, 3, 3, 1, 3, 2, 3, 3}, // 0 major
        {1, 3, 2, 3, 1, 3, 3, 1, 3, 1, 3, 2}, // 1 M6
        {1, 3, 2, 3, 1, 3, 3, 1, 3, 2, 3, 1}, // 2 M7
        {1, 3, 2, 3, 1, 3, 1, 1, 3, 2, 3, 1}, // 3 M7(#11)
        {1, 3, 1, 3, 1, 3, 3, 1, 3, 2, 3, 3}, // 4 Madd9
        {1, 3, 1, 3, 1, 3, 3, 1, 3, 2, 3, 1}, // 5 M7(9)
        {1, 3, 1, 3, 1, 3, 3, 1, 3, 1, 3, 2}, // 6 M6(9)
        {1, 3, 2, 3, 1, 3, 2, 3, 1, 3, 2, 3}, // 7 aug
        {1, 3, 2, 1, 3, 2, 3, 1, 3, 3, 3, 3}, // 8 min
        {1, 3, 2, 1, 3, 2, 3, 1, 3, 1, 3, 3}, // 9 m6
        {1, 3, 3, 1, 3, 2, 3, 1, 3, 3, 1, 3}, // 10 m7
        {1, 2, 3, 1, 3, 2, 1, 3, 3, 3, 1, 3}, // 11 m7b5
        {1, 3, 1, 1, 3, 2, 3, 1, 3, 3, 3, 3}, // 12 madd9
        {1, 3, 1, 1, 3, 2, 3, 1, 3, 3, 1, 3}, // 13 m7(9)
        {1, 3, 2, 1, 3, 1, 3, 1, 3, 3, 1, 3}, // 14 m7(11)
        {1, 3, 2, 1, 3, 2, 3, 1, 3, 3, 3, 1}, // 15 mM7
        {1, 3, 1, 1, 3, 2, 3, 1, 3, 3, 3, 1}, // 16 mM(9)
        {1, 3, 3, 1, 3, 2, 1, 3, 3, 3, 3, 3}, // 17 dim
        {1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2}, // 18 dim7
        {1, 3, 3, 3, 1, 3, 3, 1, 3, 3, 1, 3}, // 19 7
        {1, 3, 3, 3, 3, 1, 3, 1, 3, 3, 1, 3}, // 20 7sus4
        {1, 3, 2, 3, 1, 3, 1, 3, 3, 3, 1, 3}, // 21 7b5
        {1, 3, 1, 3, 1, 3, 3, 1, 3, 3, 1, 3}, // 22 7(9)
        {1, 3, 2, 3, 1, 3, 1, 1, 3, 3, 1, 3}, // 23 7(#11)
        {1, 3, 2, 3, 1, 3, 3, 1, 3, 1, 1, 3}, // 24 7(13)
        {1, 1, 3, 3, 1, 3, 3, 1, 3, 3, 1, 3}, // 25 7(b9)
        {1, 2, 3, 3, 1, 2, 3, 1, 1, 3, 1, 3}, // 26 7(b13)
        {1, 3, 3, 1, 1, 3, 2, 1, 3, 3, 1, 3}, // 27 7(#9)
        {1, 3, 2, 3, 1, 2, 3, 3, 1, 2, 3, 1}, // 28 M7aug
        {1, 3, 2, 3, 1, 3, 2, 3, 1, 3, 1, 3}, // 29 7aug
        {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, // 30 1+8
        {1, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3}, // 31 1+5
        {1, 3, 2, 3, 3, 1, 3, 1, 3, 3, 3, 3}, // 32 sus4
        {1, 3, 1, 3, 2, 3, 3, 1, 3, 2, 3, 3}, // 33 1+2+5
        {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, // 34 cc: no chord tones
        {1, 3, 2, 3, 1, 3, 1, 2, 3, 2, 3, 1}, // 35 M7b5
        {1, 3, 2, 3, 1, 3, 1, 3, 3, 3, 3, 3}, // 36 Mb5
        {1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3, 1}, // 37 mM7b5
        {1, 1, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3}, // 38 inha2
        {1, 1, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3}, // 39 inha4
        {1, 1, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3}, // 40 inha5
        {1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3}, // 41 inha6
        {1, 3, 1, 3, 1, 3, 3, 3, 3, 3, 3, 3}, // 42 inha7
        {1, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 3}, // 43 1+b3
        {1, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3}, // 44 1+3
        {1, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3}, // 45 1+4
        {1, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3, 3}, // 46 1+b5
        {1, 3, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3}, // 47 1+b6
        {1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3, 3}, // 48 1+6
        {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3}, // 49 1+b7
        {1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1}, // 50 1+7
        {1, 3, 1, 3, 3, 3, 3, 1, 3, 3, 3, 3}, // 51 1+2+5
        {1, 3, 3, 1, 3, 3, 3, 3, 3, 3, 1, 3}, // 52 1+b3+b7
        {1, 3, 3, 1, 3, 3, 3, 3, 3, 3, 3, 1}, // 53 1+b3+7
        {1, 3, 3, 3, 1, 3, 3, 3, 3, 3, 1, 3}, // 54 1+3+b7
        {1, 3, 3, 3, 1, 3, 3, 3, 3, 3, 3, 1}, // 55 1+3+7
        {1, 3, 3, 3, 3, 3, 1, 3, 3, 3, 1, 3}, // 56 1+b5+b7
        {1, 3, 3, 3, 3, 3, 3, 1, 3, 3, 1, 3}, // 57 1+5+b7
        {1, 3, 3, 3, 3, 3, 3, 1, 3, 3, 3, 1}, // 58 1+5+7
    }};

namespace {

// Letter numbers start at 1 for C. Position 0 is the fallback that getNoteName uses for any number
// outside the table.
constexpr std::array<std::string_view, 8> kLetters = {"-", "C", "D", "E", "F", "G", "A", "B"};
// Positions equal the high nibble of the codes in parseNoteName: "bb" is 1 for 0x10 and "##" is 5
// for 0x50. Both tables have to change together.
constexpr std::array<std::string_view, 7> kAccidentals = {"bbb", "bb", "b", "", "#", "##", "###"};

std::string_view chordKeyword(uint32_t type)
{
    return type < kChordTypeKeywords.size() ? kChordTypeKeywords[type] : std::string_view("-");
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Octave after a note name: optional "-", then leading digits; saturates
// instead of overflowing on absurdly long digit runs.
int64_t readOctave(std::string_view s)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        // The limit is tested before multiplying, so the value can pass it by one digit at most,
        // which 64 bits hold easily. Further digits are read but no longer change the result.
        if (v < std::numeric_limits<int32_t>::max())
            v = v * 10 + (s[i] - '0');
    }
    // Without any digit the value is 0, so a lone "-" reads as octave 0.
    return negative ? -v : v;
}

} // namespace

// Cleared and appended rather than assigned from a literal: GCC 12 at -O3
// reports a false overlap (-Wrestrict) in std::string's assignment here.
Result CSmfUtilChordNames::getNoteName(uint32_t rootCode, std::string& text)
{
    text.clear();
    if (rootCode == tChordInfo::kUnset) {
        text.push_back('-');
        return kOk;
    }
    // Code 0x27 splits into letter 7 and accidental 2, which gives "Bb".
    const uint32_t letter = rootCode & rootcode::kLetterMask;
    const uint32_t accidental = rootCode >> rootcode::kAccidentalShift;
    text.append(letter < kLetters.size() ? kLetters[letter] : kLetters[0]);
    text.append(accidental < kAccidentals.size() ? kAccidentals[accidental] : std::string_view("x"));
    return kOk;
}

// Appends instead of replacing, because getChordName calls it on a string that already holds the
// root name.
Result CSmfUtilChordNames::getChordTypeName(uint32_t chordType, std::string& text)
{
    text += chordType < kChordTypeCount ? kChordTypeDisplayNames[chordType] : std::string_view("-");
    return kOk;
}

Result CSmfUtilChordNames::getChordName(const tChordInfo& chord, std::string& text)
{
    // This call must come first, as getNoteName clears the string it is given. The bass name needs
    // its own string for the same reason.
    discard(getNoteName(chord.root, text), "best-effort");
    discard(getChordTypeName(chord.type, text), "best-effort");
    // Compares root codes, not sounding pitches: a type 2 chord on C# with bass Db differs in code
    // and shows as "C#M7/Db". The bass type has no part in this name.
    if (chord.bassRoot != tChordInfo::kUnset && chord.bassRoot != chord.root) {
        std::string bass;
        discard(getNoteName(chord.bassRoot, bass), "best-effort");
        text += '/';
        text += bass;
    }
    return kOk;
}

// Replaces the text and writes three commas in every case. An unset root or an unknown type
// becomes "-", so the fields keep their positions.
void CSmfUtilChordNames::formatChordText(const tChordInfo& chord, std::string& text)
{
    std::string root;
    std::string bass;
    discard(getNoteName(chord.root, root), "best-effort");
    discard(getNoteName(chord.bassRoot, bass), "best-effort");
    text = root;
    text += ',';
    text += chordKeyword(chord.type);
    text += ',';
    text += bass;
    text += ',';
    text += chordKeyword(chord.bassType);
}

// Reads one capital letter and at most one sign, and ignores what follows. "F##" finds F at index
// 3 and the sign code 0x50, and returns 0x50 + 3 + 1 = 0x54. Lower-case letters give the unset
// code.
uint8_t CSmfUtilChordNames::parseNoteName(std::string_view text)
{
    if (text.empty())
        return tChordInfo::kUnset;
    constexpr std::string_view kLetterChars = "CDEFGAB";
    const std::size_t letter = kLetterChars.find(text[0]);
    if (letter == std::string_view::npos)
        return tChordInfo::kUnset;
    // Accidental codes in the high nibble, 0x00 bbb up to 0x60 ###; longer
    // signs first, so "bb" is not read as "b".
    struct Sign {
        std::string_view text;
        uint8_t code;
    };
    constexpr std::array<Sign, 6> kSigns = {{
        {"bbb", 0x00}, {"###", 0x60}, {"bb", 0x10}, {"##", 0x50}, {"b", 0x20}, {"#", 0x40},
    }};
    const std::string_view rest = text.substr(1);
    uint8_t accidental = rootcode::kNatural;
    for (const Sign& sign : kSigns) {
        if (rest.starts_with(sign.text)) {
            accidental = sign.code;
            break;
        }
    }
    return static_cast<uint8_t>(accidental + letter + 1);
}

bool CSmfUtilChordNames::parseNoteNumber(std::string_view text, int32_t& noteNumber)
{
    std::size_t pos = 0;
    while (pos < text.size() && !isDigit(text[pos]) && text[pos] != '-')
        ++pos;
    // Position 0 means there is no name before the octave, and the end of the text means there is
    // no octave after the name.
    if (pos == 0 || pos == text.size())
        return false;
    const int name = findName(kNoteNames, text.substr(0, pos));
    if (name < 0)
        return false;
    // Octave -2 is the lowest one counted from zero, hence the + 2: "C#3" gives 1 + (3 + 2) * 12 =
    // 61. The result is not limited to the MIDI range, since "C-3" gives -12, so a caller that
    // needs 0 to 127 has to check. The sum is done in 64 bits and clamped afterwards, because a
    // long octave would not fit in 32.
    const int64_t n = name + (readOctave(text.substr(pos)) + 2) * 12;
    if (n > std::numeric_limits<int32_t>::max())
        noteNumber = std::numeric_limits<int32_t>::max();
    else if (n < std::numeric_limits<int32_t>::min())
        noteNumber = std::numeric_limits<int32_t>::min();
    else
        noteNumber = static_cast<int32_t>(n);
    return true;
}

// Returns the same value it writes to flags. Chords on different roots can contain each other: Am7
// and C6 both hold C, E, G and A, so the result is 3. C major against CM7 gives only
// kFirstInSecond, because B is missing from the first. The bass fields are not looked at.
uint8_t CSmfUtilChordNames::compareChordTones(tChordInfo a, tChordInfo b, uint8_t& flags)
{
    flags = 0;
    if (a.type >= kChordTypeCount || b.type >= kChordTypeCount)
        return flags;
    const auto& ta = kChordTemplates[a.type];
    const auto& tb = kChordTemplates[b.type];
    const int pa = rootCodeToPitchClass(a.root);
    const int pb = rootCodeToPitchClass(b.root);
    // Both start as true and one counterexample clears them. A chord of type 34 has no chord
    // tones, so it counts as contained in any other valid chord.
    bool aInB = true;
    bool bInA = true;
    for (int p = 0; p < 12; ++p) {
        // Turns an absolute pitch class into a distance from the root. For root A, which is 9, the
        // note E at 4 gives (4 - 9 + 12) % 12 = 7, the fifth. Adding 12 keeps the index from going
        // negative for roots 0 to 11.
        const bool toneA = ta[(p - pa + 12) % 12] == kChordTone;
        const bool toneB = tb[(p - pb + 12) % 12] == kChordTone;
        if (toneA && !toneB)
            aInB = false;
        if (toneB && !toneA)
            bInA = false;
    }
    flags = static_cast<uint8_t>((aInB ? kFirstInSecond : 0) | (bInA ? kSecondInFirst : 0));
    return flags;
}

} // namespace tess
