/*
 * Checks the conversions between packed chord codes and text in both directions, and the tone
 * table behind the chord types. Most tests walk a table of inputs and expected results, with
 * output variables preset to a marker so that overwriting, appending and leaving untouched can be
 * told apart. The template test derives the expected tones from the display names, so names and
 * tone rows have to change together. The comparison test then relies on those rows, treating a
 * chord as a set of pitch classes.
 */
#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

using namespace tess;

namespace {

// A bass of 127 means none: the name gets no slash part and the text shows "-" for both bass
// fields.
tChordInfo chord(uint8_t root, uint8_t type, uint8_t bass = 127, uint8_t bassType = 127)
{
    return tChordInfo{0, root, type, bass, bassType};
}

TEST(ChordNames, NoteNames)
{
    struct Case {
        uint32_t code;
        const char* text;
    };
    // The low four bits are the letter, 1 for C to 7 for B, and the bits above are the accidental,
    // with 3 as natural: 0x22 is D with one flat, 0x57 is B with two sharps. Accidentals from 7 up
    // print "x". They are not cut to a byte, or 0x131 would read as plain "C". A letter out of
    // range prints "-", and 127 gives "-" without the "x".
    const Case cases[] = {
        {127, "-"},   {0x30, "-"},   {0x08, "-bbb"}, {0x67, "B###"}, {0x01, "Cbbb"}, {0x71, "Cx"},
        {0x31, "C"},  {0x41, "C#"},  {0x22, "Db"},   {0x57, "B##"},  {0x04, "Fbbb"}, {0x16, "Abb"},
        {0x3F, "-"},  {0xF1, "Cx"},  {0x131, "Cx"},  {0x00, "-bbb"},
    };
    for (const Case& c : cases) {
        std::string text = "old";
        EXPECT_EQ(CSmfUtil::getNoteName(c.code, text), kOk);
        EXPECT_EQ(text, c.text) << std::hex << c.code;
    }
    // Every spelled code reads back to itself.
    for (uint8_t acc = 0; acc <= 6; ++acc) {
        for (uint8_t letter = 1; letter <= 7; ++letter) {
            const auto code = static_cast<uint8_t>(acc << 4 | letter);
            std::string text;
            EXPECT_EQ(CSmfUtil::getNoteName(code, text), tess::kOk);
            EXPECT_EQ(CSmfUtil::parseNoteName(text), code) << text;
        }
    }
}

// The text has to start empty, since getChordTypeName appends to it.
std::string typeName(uint32_t type)
{
    std::string text;
    EXPECT_EQ(CSmfUtil::getChordTypeName(type, text), kOk);
    return text;
}

// There is no range check: the type must be below kChordTypeCount and the semitones, counted up
// from the root, must be 0 to 11.
bool isChordTone(uint32_t type, int semitones)
{
    return CSmfUtil::kChordTemplates[type][static_cast<std::size_t>(semitones)] == CSmfUtilChordNames::kChordTone;
}

// Display names at stated anchors, and what a name says about its chord.
TEST(ChordNames, ChordTypeNamesAtAnchorsAndUnique)
{
    const std::pair<uint32_t, const char*> anchors[] = {
        {0, ""},       {1, "M6"},   {3, "M7(#11)"}, {8, "min"},  {16, "mM(9)"}, {19, "7"},        {29, "7aug"},
        {34, "cc"},    {37, "mM7b5"}, {38, "inha2"}, {42, "inha7"}, {43, "1+b3"}, {44, "1+3 "}, {58, "1+5+7 "},
    };
    for (const auto& [type, name] : anchors)
        EXPECT_EQ(typeName(type), name) << type;

    // Appended, not assigned; "-" from 59 up.
    std::string seventh = "C";
    EXPECT_EQ(CSmfUtil::getChordTypeName(2, seventh), kOk);
    EXPECT_EQ(seventh, "CM7");
    for (uint32_t type : {59u, 200u, 0xFFFFFFFFu}) {
        std::string text = "C";
        EXPECT_EQ(CSmfUtil::getChordTypeName(type, text), kOk);
        EXPECT_EQ(text, "C-");
    }

    std::set<std::string> names;
    for (uint32_t type = 0; type < CSmfUtil::kChordTypeCount; ++type) {
        const std::string name = typeName(type);
        EXPECT_TRUE(names.insert(name).second) << type << " \"" << name << "\" twice";
        // Codes 44..58 end in one blank, no other does.
        const bool blank = !name.empty() && name.back() == ' ';
        EXPECT_EQ(blank, type >= 44) << type;
        if (blank) {
            EXPECT_NE(name[name.size() - 2], ' ') << type;
        }
        // An interval name is the project keyword of its type.
        if (name.starts_with("1+")) {
            // The trailing blank is cut before comparing, so "1+5+7 " must match "1+5+7". A name
            // without a blank, such as "1+b3", is compared whole because find returns npos.
            EXPECT_EQ(name.substr(0, name.find(' ')), kChordTypeKeywords[type]) << type;
        }
    }
}

// The tone templates: cells 1..3 only, the root a chord tone (except "cc",
// which has none), and for the named chords every chord tone from the name:
// its third, fifth, sixth, seventh and tensions.
TEST(ChordNames, ChordTemplatesHoldWhatTheirNamesSay)
{
    for (uint32_t type = 0; type < CSmfUtil::kChordTypeCount; ++type) {
        SCOPED_TRACE(type);
        const std::string name = typeName(type);
        for (int8_t v : CSmfUtil::kChordTemplates[type])
            EXPECT_TRUE(v >= CSmfUtilChordNames::kChordTone && v <= CSmfUtilChordNames::kOtherTone);
        EXPECT_EQ(isChordTone(type, 0), type != 34);
        if (type >= 38)
            continue; // internal and interval names; the keywords' test covers the intervals
        // The case of the letter matters: "min" and "mM(9)" count as minor, "M7" does not. The
        // diminished names start with "d" and need their own tests.
        const bool minor = name.starts_with("m") || name == "dim" || name == "dim7";
        const bool sus = name.find("sus") != std::string::npos;
        if (type == 30 || type == 31 || type == 33 || type == 34)
            continue; // "1+8", "1+5", "1+2+5", "cc"
        // A sharp ninth lies 3 semitones above the root, so "7(#9)" holds both this tone and its
        // major third at 4.
        EXPECT_EQ(isChordTone(type, 3), minor || name == "7(#9)") << name;
        EXPECT_EQ(isChordTone(type, 4), !minor && !sus) << name;
        const bool flatFive = name.find("b5") != std::string::npos || name.starts_with("dim");
        const bool aug = name.find("aug") != std::string::npos;
        EXPECT_EQ(isChordTone(type, 7), !flatFive && !aug) << name;
        // A flat thirteenth and a raised fifth are both 8 semitones up. The former keeps the
        // perfect fifth at 7, the latter replaces it.
        EXPECT_EQ(isChordTone(type, 8), aug || name == "7(b13)") << name;
        const bool majorSeventh = name.find("M7") != std::string::npos || name == "mM(9)";
        // "dim7" is excluded because its seventh lies 9 semitones up, where a sixth would be; the
        // check on 9 below picks it up. "mM(9)" has a major seventh although its name shows no 7.
        const bool seventh = name.find('7') != std::string::npos && !majorSeventh && name != "dim7";
        EXPECT_EQ(isChordTone(type, 11), majorSeventh) << name;
        EXPECT_EQ(isChordTone(type, 10), seventh) << name;
        const bool ninth = name.find("9") != std::string::npos && name != "7(b9)" && name != "7(#9)";
        EXPECT_EQ(isChordTone(type, 2), ninth) << name;
        const bool sixth = name.find('6') != std::string::npos || name.find("(13)") != std::string::npos;
        EXPECT_EQ(isChordTone(type, 9), sixth || name == "dim7") << name;
        // The flat fifth and the sharp eleventh share the cell at 6 semitones.
        EXPECT_EQ(isChordTone(type, 6), flatFive || name.find("#11") != std::string::npos) << name;
        EXPECT_EQ(isChordTone(type, 5), sus || name.find("(11)") != std::string::npos) << name;
        EXPECT_EQ(isChordTone(type, 1), name.find("b9") != std::string::npos) << name;
    }
    // Rows as stated, one per family.
    EXPECT_EQ(CSmfUtil::kChordTemplates[0], (std::array<int8_t, 12>{1, 3, 2, 3, 1, 3, 3, 1, 3, 2, 3, 3}));
    // The row repeats every three cells, so moving the root by a minor third gives the same tones.
    EXPECT_EQ(CSmfUtil::kChordTemplates[18], (std::array<int8_t, 12>{1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[26], (std::array<int8_t, 12>{1, 2, 3, 3, 1, 2, 3, 1, 1, 3, 1, 3}));
    // The name checks above skip this type, so the row is pinned here. Its chord tones 0, 2 and 7
    // are also those of type 51, but cells 4 and 9 differ.
    EXPECT_EQ(CSmfUtil::kChordTemplates[33], (std::array<int8_t, 12>{1, 3, 1, 3, 2, 3, 3, 1, 3, 2, 3, 3}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[37], (std::array<int8_t, 12>{1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3, 1}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[40], (std::array<int8_t, 12>{1, 1, 3, 3, 3, 3, 3, 1, 3, 3, 3, 3}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[51], (std::array<int8_t, 12>{1, 3, 1, 3, 3, 3, 3, 1, 3, 3, 3, 3}));
}

TEST(ChordNames, ChordNameAndText)
{
    struct Case {
        tChordInfo chord;
        const char* name;
        const char* text;
    };
    // The name drops a bass equal to the root, while the text still lists it: 0x22 over 0x22 gives
    // "Dbmin" but "Db,min,Db,-". The name uses display names, so type 0 adds nothing and type 44
    // leaves its blank before the slash; the text uses keywords, "Maj" and "1+3". The bass type
    // appears in the text alone.
    const Case cases[] = {
        {chord(0x31, 2, 0x35), "CM7/G", "C,Maj7,G,-"},
        {chord(0x22, 8, 0x22), "Dbmin", "Db,min,Db,-"},
        {chord(0x31, 0), "C", "C,Maj,-,-"},
        {chord(0x31, 10), "Cm7", "C,min7,-,-"},
        {chord(0x44, 2, 0x41, 0), "F#M7/C#", "F#,Maj7,C#,Maj"},
        {chord(0x31, 59), "C-", "C,-,-,-"},
        {chord(0x36, 44, 0x31, 58), "A1+3 /C", "A,1+3,C,1+5+7"},
        {chord(127, 127), "--", "-,-,-,-"},
        {chord(0x37, 29, 0x71, 200), "B7aug/Cx", "B,7.Aug,Cx,-"},
    };
    for (const Case& c : cases) {
        std::string name = "old";
        std::string text = "old";
        EXPECT_EQ(CSmfUtil::getChordName(c.chord, name), kOk);
        CSmfUtil::formatChordText(c.chord, text);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(text, c.text);
    }
}

TEST(ChordNames, ParseNoteName)
{
    struct Case {
        std::string_view text;
        uint8_t code;
    };
    // Reading stops at the first character that does not continue the accidental, so "C#m7" is C#
    // and "B#b" is B#. At most three signs count: the fourth flat of "Dbbbb" is ignored. The last
    // case needs its explicit length, as a view built from the bare literal would end at the NUL
    // and never reach the "b".
    const Case cases[] = {
        {"", 127},      {"c", 127},     {"H", 127},     {"-", 127},   {" C", 127},
        {"C", 0x31},    {"Cb", 0x21},   {"B##", 0x57},  {"Dbbbb", 0x02}, {"C#m7", 0x41},
        {"Cm", 0x31},   {"Cx", 0x31},   {"G###", 0x65}, {"Ebb", 0x13}, {"Abbb", 0x06},
        {"F#", 0x44},   {"B#b", 0x47},  {std::string_view("E\0b", 3), 0x33},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSmfUtil::parseNoteName(c.text), c.code) << c.text;
}

TEST(ChordNames, ParseNoteNumber)
{
    struct Case {
        std::string_view text;
        bool ok;
        int32_t number;
    };
    // The number is pitch class + (octave + 2) * 12: "B3x" gives 11 + 60 = 71, with the tail
    // ignored. A minus without digits counts as octave 0, hence 24 for "C-" and "C--3". The result
    // is not held to 127, as "G9" shows.
    const Case cases[] = {
        {"C3", true, 60},   {"C#3", true, 61},  {"A-1", true, 21},   {"C-2", true, 0},
        {"G9", true, 139},  {"C-", true, 24},   {"B3x", true, 71},   {"C--3", true, 24},
        {"C", false, 0},    {"3", false, 0},    {"Db3", false, 0},   {"E#4", false, 0},
        {"", false, 0},     {"-1", false, 0},   {"c3", false, 0},    {"C 3", false, 0},
        // Huge octaves saturate instead of overflowing.
        {"C99999999999999999999", true, INT32_MAX},
        {"C-99999999999999999999", true, INT32_MIN},
    };
    for (const Case& c : cases) {
        // The odd start value proves that a failed parse leaves the output alone.
        int32_t n = -12345;
        EXPECT_EQ(CSmfUtil::parseNoteNumber(c.text, n), c.ok) << c.text;
        EXPECT_EQ(n, c.ok ? c.number : -12345) << c.text;
    }
    // Every note name of the table with octaves -2..8.
    for (int pc = 0; pc < 12; ++pc) {
        for (int octave = -2; octave <= 8; ++octave) {
            const std::string text = std::string(kNoteNames[pc]) + std::to_string(octave);
            int32_t n = -1;
            ASSERT_TRUE(CSmfUtil::parseNoteNumber(text, n)) << text;
            EXPECT_EQ(n, pc + (octave + 2) * 12) << text;
        }
    }
}

TEST(ChordNames, CompareChordTones)
{
    struct Case {
        tChordInfo a;
        tChordInfo b;
        uint8_t flags;
    };
    // Flag 1 says the tones of a all lie in b, flag 2 the reverse, and 3 means equal sets. C is
    // {0, 4, 7} and CM7 adds 11, so the first pair gives 1. C6 and Am7 both come to {0, 4, 7, 9}.
    // Type 34 has no chord tones and so fits into any valid chord, but a type past the table gives
    // 0.
    const Case cases[] = {
        {chord(0x31, 0), chord(0x31, 2), 1},
        {chord(0x31, 2), chord(0x31, 0), 2},
        {chord(0x31, 0), chord(0x41, 0), 0},
        {chord(0x31, 1), chord(0x36, 10), 3},    // C6 and Am7
        {chord(0x41, 0), chord(0x22, 0), 3},     // C# and Db spell one chord
        {chord(0x31, 0, 0x35), chord(0x31, 0), 3}, // the bass takes no part
        {chord(0x31, 34), chord(0x36, 8), 1},    // "cc" lies in every chord
        {chord(0x31, 34), chord(0x41, 34), 3},
        {chord(0x31, 0), chord(0x31, 59), 0},
        {chord(0x31, 200), chord(0x31, 0), 0},
        {chord(127, 0), chord(0x31, 0), 3},      // no root reads as C
        {chord(0x31, 18), chord(0x42, 18), 3},   // dim7 chords a minor third apart
    };
    for (const Case& c : cases) {
        uint8_t flags = 0xAA;
        // The return value is the flags themselves, not a result code.
        EXPECT_EQ(CSmfUtil::compareChordTones(c.a, c.b, flags), c.flags);
        EXPECT_EQ(flags, c.flags) << int(c.a.root) << "/" << int(c.a.type) << " vs " << int(c.b.root) << "/"
                                  << int(c.b.type);
    }
}

} // namespace
