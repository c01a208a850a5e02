#include "model/CSmfUtil.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <string>

using namespace tess;

namespace {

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

TEST(ChordNames, ChordTypeTable)
{
    // Display name, and the chord tones as semitones above the root.
    struct Row {
        const char* name;
        std::vector<int> tones;
    };
    const Row rows[59] = {
        {"", {0, 4, 7}},          {"M6", {0, 4, 7, 9}},     {"M7", {0, 4, 7, 11}},
        {"M7(#11)", {0, 4, 6, 7, 11}}, {"Madd9", {0, 2, 4, 7}}, {"M7(9)", {0, 2, 4, 7, 11}},
        {"M6(9)", {0, 2, 4, 7, 9}}, {"aug", {0, 4, 8}},     {"min", {0, 3, 7}},
        {"m6", {0, 3, 7, 9}},     {"m7", {0, 3, 7, 10}},    {"m7b5", {0, 3, 6, 10}},
        {"madd9", {0, 2, 3, 7}},  {"m7(9)", {0, 2, 3, 7, 10}}, {"m7(11)", {0, 3, 5, 7, 10}},
        {"mM7", {0, 3, 7, 11}},   {"mM(9)", {0, 2, 3, 7, 11}}, {"dim", {0, 3, 6}},
        {"dim7", {0, 3, 6, 9}},   {"7", {0, 4, 7, 10}},     {"7sus4", {0, 5, 7, 10}},
        {"7b5", {0, 4, 6, 10}},   {"7(9)", {0, 2, 4, 7, 10}}, {"7(#11)", {0, 4, 6, 7, 10}},
        {"7(13)", {0, 4, 7, 9, 10}}, {"7(b9)", {0, 1, 4, 7, 10}}, {"7(b13)", {0, 4, 7, 8, 10}},
        {"7(#9)", {0, 3, 4, 7, 10}}, {"M7aug", {0, 4, 8, 11}}, {"7aug", {0, 4, 8, 10}},
        {"1+8", {0}},             {"1+5", {0, 7}},          {"sus4", {0, 5, 7}},
        {"1+2+5", {0, 2, 7}},     {"cc", {}},               {"M7b5", {0, 4, 6, 11}},
        {"Mb5", {0, 4, 6}},       {"mM7b5", {0, 3, 6, 11}}, {"inha2", {0, 1, 3}},
        {"inha4", {0, 1, 6}},     {"inha5", {0, 1, 7}},     {"inha6", {0, 1, 10}},
        {"inha7", {0, 2, 4}},     {"1+b3", {0, 3}},         {"1+3 ", {0, 4}},
        {"1+4 ", {0, 5}},         {"1+b5 ", {0, 6}},        {"1+b6 ", {0, 8}},
        {"1+6 ", {0, 9}},         {"1+b7 ", {0, 10}},       {"1+7 ", {0, 11}},
        {"1+2+5 ", {0, 2, 7}},    {"1+b3+b7 ", {0, 3, 10}}, {"1+b3+7 ", {0, 3, 11}},
        {"1+3+b7 ", {0, 4, 10}},  {"1+3+7 ", {0, 4, 11}},   {"1+b5+b7 ", {0, 6, 10}},
        {"1+5+b7 ", {0, 7, 10}},  {"1+5+7 ", {0, 7, 11}},
    };
    for (uint32_t type = 0; type < 59; ++type) {
        SCOPED_TRACE(type);
        std::string text = "X";
        EXPECT_EQ(CSmfUtil::getChordTypeName(type, text), kOk);
        EXPECT_EQ(text, std::string("X") + rows[type].name);
        std::vector<int> tones;
        for (int p = 0; p < 12; ++p) {
            const int v = CSmfUtil::kChordTemplates[type][p];
            EXPECT_TRUE(v >= 1 && v <= 3);
            if (v == 1)
                tones.push_back(p);
        }
        EXPECT_EQ(tones, rows[type].tones);
    }
    EXPECT_EQ(CSmfUtil::kChordTemplates[0], (std::array<int8_t, 12>{1, 3, 2, 3, 1, 3, 3, 1, 3, 2, 3, 3}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[26], (std::array<int8_t, 12>{1, 2, 3, 3, 1, 2, 3, 1, 1, 3, 1, 3}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[37], (std::array<int8_t, 12>{1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3, 1}));
    EXPECT_EQ(CSmfUtil::kChordTemplates[33], (std::array<int8_t, 12>{1, 3, 1, 3, 2, 3, 3, 1, 3, 2, 3, 3}));

    for (uint32_t type : {59u, 200u, 0xFFFFFFFFu}) {
        std::string text = "C";
        EXPECT_EQ(CSmfUtil::getChordTypeName(type, text), tess::kOk);
        EXPECT_EQ(text, "C-");
    }
}

TEST(ChordNames, ChordNameAndText)
{
    struct Case {
        tChordInfo chord;
        const char* name;
        const char* text;
    };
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
        EXPECT_EQ(CSmfUtil::compareChordTones(c.a, c.b, flags), c.flags);
        EXPECT_EQ(flags, c.flags) << int(c.a.root) << "/" << int(c.a.type) << " vs " << int(c.b.root) << "/"
                                  << int(c.b.type);
    }
}

} // namespace
