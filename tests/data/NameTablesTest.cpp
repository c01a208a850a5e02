/*
 * Holds the name tables to fixed expectations: row counts, exact spellings at chosen rows, and the
 * relations between tables that describe the same thing. A row's index is its code, so inserting
 * or moving a row changes the meaning of the codes after it, and these tests are built to show
 * that. Names go from code to text through nameAt() and back through findName(), and one shared
 * template runs that round trip over the larger tables. Other tests rebuild names from their
 * parts, or compare chord keywords with the chord templates and key names with the note names.
 */
#include "model/CSmfUtilChordNames.h"
#include "model/NameTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace tess;

namespace {

// Every table's row count as stated for it.
TEST(NameTables, StatedRowCounts)
{
    struct Count {
        const char* table;
        std::size_t size;
        std::size_t stated;
    };
    // Nameless rows count too: the section slot table has 18 rows although three of them are
    // empty, and the long part table has 18 with names in only eight. Dropping an empty row would
    // shift the codes behind it.
    const Count counts[] = {
        {"section kind", kSecKindNames.size(), 20},        {"section slot", kSecSlotNames.size(), 18},
        {"compact slot", kSecSlotCompactNames.size(), 18}, {"style sections", kStyleSecDisplayNames.size(), 15},
        {"main and fill", kMainFillNames.size(), 8},       {"key", kKeyNames.size(), 24},
        {"note", kNoteNames.size(), 12},                   {"chord keyword", kChordTypeKeywords.size(), 59},
        {"attribute", kAtriNames.size(), 12},              {"role", kRoleNames.size(), 4},
        {"style part", kStylePartNames.size(), 17},        {"long part", kLongPartNames.size(), 18},
        {"short part", kShortPartNames.size(), 9},         {"part abbreviation", kPartAbbreviations.size(), 8},
        {"part kind", kCtabNames.size(), 15},              {"low kind", kCtabLoNames.size(), 1},
        {"high kind", kCtabHiNames.size(), 2},             {"rule", kConvNames.size(), 16},
        {"note event kind", kNoteEventKindNames.size(), 10}, {"quantize length", kQntLenNames.size(), 12},
        {"quantize direction", kQntOffsetNames.size(), 3}, {"quantize strength", kQntStrengthNames.size(), 2},
        {"format version", kSffVersionNames.size(), 2},    {"variation count", kVariCountNames.size(), 2},
        {"fill accompaniment", kFillAcmpNames.size(), 2},  {"time signature mode", kIndivTsNames.size(), 2},
        {"song or section", kAtrbModeNames.size(), 2},     {"forced mode", kForceConvModeNames.size(), 5},
        {"default mode", kDefaultConvModeNames.size(), 4}, {"next location", kNextLocationModeNames.size(), 2},
        {"split estimation", kEstimateSplitNames.size(), 3},
    };
    // EXPECT rather than ASSERT lets the loop go on after a wrong size, so one run reports each
    // table that is off, by its label.
    for (const Count& c : counts)
        EXPECT_EQ(c.size, c.stated) << c.table;
}

// A code read back from its own name is the code, for every named row: no two
// rows share a name unless stated, and the lookup compares whole names.
template <typename Table>
void expectNamesRoundTrip(const char* what, const Table& table, std::set<std::size_t> sharedLater = {})
{
    // sharedLater lists the rows whose name already stands in an earlier row. The lookup answers
    // with the earlier row, so the later one cannot read back to itself and is left out, while the
    // earlier one is still checked. A new row that repeats a name fails here until its index is
    // listed.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string_view name = nameAt(table, i);
        // Empty names must be skipped first: findName() answers -1 for an empty text, and front()
        // and back() below need at least one character.
        if (name.empty() || sharedLater.count(i))
            continue;
        EXPECT_EQ(findName(table, name), static_cast<int>(i)) << what << " row " << i << " \"" << name << '"';
        EXPECT_NE(name.front(), ' ') << what << ' ' << i;
        EXPECT_NE(name.back(), ' ') << what << ' ' << i;
        // Only printable ASCII passes. A byte of 0x80 or more fails whether char is signed or not:
        // as a signed value it is negative and below 0x20, as an unsigned one it is above 0x7E.
        for (char ch : name)
            EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << what << ' ' << i;
    }
}

TEST(NameTables, EveryNamedRowReadsBackToItsCode)
{
    expectNamesRoundTrip("section kind", kSecKindNames);
    expectNamesRoundTrip("section slot", kSecSlotNames);
    expectNamesRoundTrip("compact slot", kSecSlotCompactNames);
    expectNamesRoundTrip("style sections", kStyleSecDisplayNames);
    expectNamesRoundTrip("main and fill", kMainFillNames);
    expectNamesRoundTrip("key", kKeyNames);
    expectNamesRoundTrip("note", kNoteNames);
    expectNamesRoundTrip("chord keyword", kChordTypeKeywords, {51}); // 51 repeats 33's "1+2+5"
    expectNamesRoundTrip("attribute", kAtriNames);
    expectNamesRoundTrip("role", kRoleNames);
    expectNamesRoundTrip("style part", kStylePartNames);
    expectNamesRoundTrip("long part", kLongPartNames);
    expectNamesRoundTrip("short part", kShortPartNames);
    expectNamesRoundTrip("part abbreviation", kPartAbbreviations);
    expectNamesRoundTrip("part kind", kCtabNames);
    expectNamesRoundTrip("rule", kConvNames);
    expectNamesRoundTrip("note event kind", kNoteEventKindNames);
    expectNamesRoundTrip("quantize length", kQntLenNames);
    expectNamesRoundTrip("quantize direction", kQntOffsetNames);
    expectNamesRoundTrip("forced mode", kForceConvModeNames);
    expectNamesRoundTrip("default mode", kDefaultConvModeNames);
    expectNamesRoundTrip("split estimation", kEstimateSplitNames);
    // Row 51 was left out above; its text leads to row 33, the first of the two rows that carry
    // it.
    EXPECT_EQ(findName(kChordTypeKeywords, "1+2+5"), 33);
}

// The section names are built from their group and variation letter; the
// other spellings agree with the section-kind table where they name a kind.
TEST(NameTables, SectionSpellingsAgree)
{
    const std::string groups[] = {"Main ", "Fill In ", "Intro ", "Ending "};
    // The group is kind / 4 and the letter kind % 4. Kind 6 gives group 1 and letter C, and as a
    // fill it doubles the letter: "Fill In CC". Kind 9 gives group 2 and letter B: "Intro B".
    for (std::size_t kind = 0; kind < 16; ++kind) {
        const char letter = static_cast<char>('A' + kind % 4);
        std::string want = groups[kind / 4] + letter;
        if (kind / 4 == 1)
            want += letter; // a variation's own fill: "Fill In AA"
        EXPECT_EQ(kSecKindNames[kind], want) << kind;
    }
    // Kinds 16 to 19 are the fills that lead from one variation to another, so their two letters
    // differ and they don't follow the formula above.
    const char* crossFills[] = {"Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(kSecKindNames[16 + i], crossFills[i]);
    // The longest names, such as "Fill In AA", have 10 characters, one below this bound.
    for (std::string_view name : kSecKindNames)
        EXPECT_LE(name.size(), 11u) << name;

    // The main and fill table is the front part of the section-kind table, so a code below 8 means
    // the same in both.
    for (std::size_t i = 0; i < kMainFillNames.size(); ++i)
        EXPECT_EQ(kMainFillNames[i], kSecKindNames[i]) << i;

    // Slots: kinds 11, 15 and 16 have none; the compact spelling drops blanks.
    const std::set<std::size_t> unnamed = {11, 15, 16};
    // A slot number is also a section kind, so the two tables can be compared index by index.
    // Kinds 18 and 19 lie past the end of the slot table.
    for (std::size_t slot = 0; slot < kSecSlotNames.size(); ++slot) {
        EXPECT_EQ(kSecSlotNames[slot].empty(), unnamed.count(slot) == 1) << slot;
        std::string compact(kSecSlotNames[slot]);
        std::erase(compact, ' ');
        // Slot 4, "Fill A", must read "FillA" in the compact table. For a slot without a name this
        // compares empty with empty, so both tables have to leave the same rows blank.
        EXPECT_EQ(kSecSlotCompactNames[slot], compact) << slot;
        // Only the four mains are spelled alike in both tables. From slot 4 on the spellings part:
        // "Fill A" stands for the kind "Fill In AA", and "Break" in slot 17 for "Fill In BA".
        if (slot < 4) {
            EXPECT_EQ(kSecSlotNames[slot], kSecKindNames[slot]) << slot;
        }
    }
    EXPECT_EQ(kSecSlotNames[4], "Fill A");
    EXPECT_EQ(kSecSlotNames[10], "Intro III");
    EXPECT_EQ(kSecSlotNames[14], "Ending III");
    EXPECT_EQ(kSecSlotNames[17], "Break");

    // A style's sections are exactly the kinds that have a slot, listed intros
    // first, then mains, fills and endings.
    std::set<std::string_view> slotted;
    // Of the 18 slot rows three are empty, which leaves 15 kinds, the row count stated for the
    // style sections. The names collected are those of the kind table, since the slot spelling
    // differs.
    for (std::size_t kind = 0; kind < kSecSlotNames.size(); ++kind)
        if (!kSecSlotNames[kind].empty())
            slotted.insert(kSecKindNames[kind]);
    // A set ignores order and repeats. The order is sampled by the four checks that follow, and a
    // repeated row would leave fewer than 15 distinct names for the 15 rows.
    EXPECT_EQ(std::set<std::string_view>(kStyleSecDisplayNames.begin(), kStyleSecDisplayNames.end()), slotted);
    EXPECT_EQ(kStyleSecDisplayNames.front(), "Intro A");
    EXPECT_EQ(kStyleSecDisplayNames[3], "Main A");
    EXPECT_EQ(kStyleSecDisplayNames[11], "Fill In BA");
    EXPECT_EQ(kStyleSecDisplayNames.back(), "Ending C");
}

// Key names are the note names with the mode; note names are sharps only and
// natural exactly on the white keys.
TEST(NameTables, KeyAndNoteNamesFollowThePitchClasses)
{
    // The twelve major keys come first, then the twelve minor ones, each in the order of the note
    // names. Mode 1 with root 9 is row 21, "A min".
    for (std::size_t mode = 0; mode < 2; ++mode)
        for (std::size_t root = 0; root < 12; ++root)
            EXPECT_EQ(kKeyNames[mode * 12 + root], std::string(kNoteNames[root]) + (mode ? " min" : " Maj"))
                << mode << ' ' << root;
    const std::set<int> white(kWhiteKeys.begin(), kWhiteKeys.end());
    int previous = 0;
    for (std::size_t pc = 0; pc < kNoteNames.size(); ++pc) {
        const std::string_view name = kNoteNames[pc];
        ASSERT_FALSE(name.empty());
        // The comparison with the name's own first character holds only for one-letter names, so
        // this ties "no sharp sign" to membership in the white keys, in both directions.
        EXPECT_EQ(name == std::string_view(&name[0], 1), white.count(static_cast<int>(pc)) == 1) << name;
        if (name.size() == 2) {
            EXPECT_EQ(name[1], '#') << name;
        }
        EXPECT_LE(name.size(), 2u) << name;
        // Letters run C D E F G A B: each name is its letter or the one before.
        const int rank = static_cast<int>(std::string_view("CDEFGAB").find(name[0]));
        EXPECT_GE(rank, 0) << name;
        // The rank stays the same on a sharp and moves up by one on a new letter: C and C# are
        // both 0, D is 1. E to F is also one step up, though no sharp lies between them.
        EXPECT_TRUE(rank == previous || rank == previous + 1 || pc == 0) << name;
        previous = rank;
    }
    EXPECT_EQ(kNoteNames[0], "C");
    EXPECT_EQ(kNoteNames[1], "C#");
    EXPECT_EQ(kNoteNames[11], "B");
}

// Keywords at the stated anchors; the interval keywords ("1+b3", "1+3+7", ...)
// name the chord tones of their type's template.
TEST(NameTables, ChordKeywordsAtAnchorsAndAgreeWithTheTemplates)
{
    // Keywords and templates are indexed by the same chord code, so their counts must match before
    // the loop below may use one index for both.
    EXPECT_EQ(kChordTypeKeywords.size(), CSmfUtilChordNames::kChordTypeCount);
    const std::pair<std::size_t, std::string_view> anchors[] = {
        {0, "Maj"},      {2, "Maj7"}, {8, "min"},  {14, "min11"}, {17, "dim"},   {19, "7"},
        {28, "Maj7aug"}, {29, "7.Aug"}, {34, "cc"}, {37, "minMaj7b5"}, {38, "INHA2"}, {58, "1+5+7"},
    };
    for (const auto& [code, keyword] : anchors)
        EXPECT_EQ(kChordTypeKeywords[code], keyword) << code;
    EXPECT_EQ(kChordTypeKeywords[33], kChordTypeKeywords[51]);

    // Degree words to semitones above the root.
    const std::pair<std::string_view, int> degrees[] = {{"1", 0}, {"2", 2}, {"b3", 3}, {"3", 4},  {"4", 5},
                                                        {"b5", 6}, {"5", 7}, {"b6", 8}, {"6", 9}, {"b7", 10},
                                                        {"7", 11}, {"8", 0}};
    int intervalKeywords = 0;
    for (std::size_t code = 0; code < kChordTypeKeywords.size(); ++code) {
        const std::string_view keyword = kChordTypeKeywords[code];
        if (!keyword.starts_with("1+"))
            continue;
        ++intervalKeywords;
        std::set<int> tones;
        std::size_t from = 0;
        // The bound is <= so that a keyword ending in '+' still yields a last, empty word, which
        // no degree matches and which is therefore reported. For "1+b3" the words start at 0 and
        // 2; the second find() returns npos, min() cuts it to the length 4, and from becomes 5,
        // which ends the loop.
        while (from <= keyword.size()) {
            const std::size_t plus = std::min(keyword.find('+', from), keyword.size());
            const std::string_view word = keyword.substr(from, plus - from);
            bool known = false;
            for (const auto& [text, semitones] : degrees) {
                if (word == text) {
                    tones.insert(semitones);
                    known = true;
                }
            }
            EXPECT_TRUE(known) << keyword;
            from = plus + 1;
        }
        std::set<int> templateTones;
        const auto& cells = CSmfUtilChordNames::kChordTemplates[code];
        for (int p = 0; p < 12; ++p)
            if (cells[static_cast<std::size_t>(p)] == CSmfUtilChordNames::kChordTone)
                templateTones.insert(p);
        // Equality works both ways: a tone missing from the template fails, and so does a template
        // tone that the keyword leaves out. "1+3+7" must give exactly {0, 4, 11}. Rows 33 and 51
        // share a keyword, so their templates must mark the same chord tones.
        EXPECT_EQ(tones, templateTones) << code << ' ' << keyword;
    }
    // Without this count the loop would also pass if no keyword began with "1+" and nothing had
    // been compared.
    EXPECT_EQ(intervalKeywords, 19); // 30, 31, 33 and 43..58
}

// Tables with a stated structure or stated rows at their ends.
TEST(NameTables, PartsRulesAndSettingsAtTheirAnchors)
{
    for (std::size_t code = 0; code < 8; ++code)
        EXPECT_EQ(kStylePartNames[code], "ch" + std::to_string(code + 1)) << code;
    // Codes outside 8 to 15 keep an empty row, so a style part code can index this table directly,
    // without an offset.
    for (std::size_t code = 0; code < kLongPartNames.size(); ++code)
        EXPECT_EQ(kLongPartNames[code].empty(), code < 8 || code > 15) << code;
    // The style parts 8..15 in each spelling: rhythm 1 first, phrase 2 last.
    EXPECT_EQ(kStylePartNames[8], "R1");
    EXPECT_EQ(kStylePartNames[15], "P2");
    EXPECT_EQ(kStylePartNames[16], "-");
    EXPECT_EQ(kLongPartNames[8], "Rhythm1");
    EXPECT_EQ(kLongPartNames[15], "Phrase2");
    EXPECT_EQ(kShortPartNames[0], "Rhy1");
    EXPECT_EQ(kShortPartNames[7], "Phr2");
    EXPECT_EQ(kShortPartNames[8], "-");
    for (std::size_t i = 0; i < kPartAbbreviations.size(); ++i) {
        // Every spelling of one part starts with the same letter.
        const char first = kLongPartNames[8 + i].front();
        // The tables start at different codes: the style and long names of a part stand at 8 + i,
        // its short name and abbreviation at i. front() needs a non-empty name, which the check on
        // the long names covers for rows 8 to 15.
        EXPECT_EQ(kStylePartNames[8 + i].front(), first) << i;
        EXPECT_EQ(kShortPartNames[i].front(), first) << i;
        EXPECT_EQ(kPartAbbreviations[i].front(), first) << i;
        EXPECT_EQ(kPartAbbreviations[i].size(), 2u) << i;
    }
    EXPECT_EQ(kPartAbbreviations[2], "Bs");
    EXPECT_EQ(kPartAbbreviations[5], "Pd");

    EXPECT_EQ(kAtriNames[0], "-");
    EXPECT_EQ(kAtriNames[1], "Drum");
    EXPECT_EQ(kAtriNames[6], "Bass");
    EXPECT_EQ(kAtriNames[8], "Melody");
    EXPECT_EQ(kAtriNames[11], "Other");
    EXPECT_EQ(kRoleNames[0], "BoneCh");
    EXPECT_EQ(kRoleNames[3], "-");

    EXPECT_EQ(kCtabNames[0], "Bass");
    EXPECT_EQ(kCtabNames[6], "Drum with cymbal");
    EXPECT_EQ(kCtabNames[12], "Guitar Arpeggio");
    EXPECT_EQ(kCtabNames[13], "-");
    EXPECT_EQ(kCtabNames[14], "StyOriginated");
    EXPECT_EQ(kCtabLoNames[0], "bass");
    EXPECT_EQ(kCtabHiNames[0], "-");
    EXPECT_EQ(kCtabHiNames[1], "flarenote");
    EXPECT_EQ(kConvNames[0], "no change");
    EXPECT_EQ(kConvNames[4], "Root & 5th");
    EXPECT_EQ(kConvNames[15], "Stable min11 Low cut");
    // The guitar rules and part kinds share their names, in swapped order.
    EXPECT_EQ(kConvNames[10], kCtabNames[12]);
    EXPECT_EQ(kConvNames[11], kCtabNames[11]);

    EXPECT_EQ(kNoteEventKindNames[0], "None");
    EXPECT_EQ(kNoteEventKindNames[9], "Dur");
    // Quantize lengths: triplet, plain and dotted of each value, shortest first.
    const char* values[] = {"16th", "8th", "4th", "2nd"};
    const char* kinds[] = {" tri", "", " dot"};
    // code / 3 picks the note value and code % 3 its kind. Code 7 gives "4th" with no suffix, code
    // 5 gives "8th dot".
    for (std::size_t code = 0; code < kQntLenNames.size(); ++code)
        EXPECT_EQ(kQntLenNames[code], std::string(values[code / 3]) + kinds[code % 3]) << code;

    const std::pair<std::string_view, std::string_view> settings[] = {
        {kQntOffsetNames[0], "center"},
        {kQntOffsetNames[2], "forward"},
        {kQntStrengthNames[0], "soft"},
        {kQntStrengthNames[1], "hard"},
        {kSffVersionNames[0], "SFF1.0"},
        {kSffVersionNames[1], "SFF2.0"},
        {kVariCountNames[1], "4vari"},
        {kFillAcmpNames[1], "smallSff"},
        {kIndivTsNames[0], "IndivTS_true"},
        {kIndivTsNames[1], "IndivTS_false"},
        {kAtrbModeNames[1], "Section"},
        {kForceConvModeNames[0], "simple"},
        {kForceConvModeNames[4], "AreaCRTrns"},
        {kDefaultConvModeNames[3], "snap chord note with low split"},
        {kNextLocationModeNames[1], "stopped location"},
        {kEstimateSplitNames[2], "fix C#2"},
    };
    for (const auto& [actual, stated] : settings)
        EXPECT_EQ(actual, stated);
}

TEST(NameTables, KeysAndPalette)
{
    EXPECT_EQ(kKeyNames[0], "C Maj");
    EXPECT_EQ(kKeyNames[1 * 12 + 9], "A min");
    // The sizes must agree first, as the loop takes its bound from the note names and uses it to
    // index the palette. Widening the names one char at a time is enough because they are plain
    // ASCII.
    ASSERT_EQ(kPaletteKeyNames.size(), kNoteNames.size());
    for (std::size_t i = 0; i < kNoteNames.size(); ++i)
        EXPECT_EQ(std::u16string(kPaletteKeyNames[i]),
                  std::u16string(kNoteNames[i].begin(), kNoteNames[i].end()));
    EXPECT_EQ(kWhiteKeys, (std::array<int, 7>{0, 2, 4, 5, 7, 9, 11}));
    // Entry i is the black key between white keys i and i + 1. The -1 holds the place between 4
    // and 5, where there is none; without it the later entries would move one gap to the left.
    EXPECT_EQ(kBlackKeys, (std::array<int, 6>{1, 3, -1, 6, 8, 10}));
    // Together the two rows cover every pitch class once.
    std::set<int> all(kWhiteKeys.begin(), kWhiteKeys.end());
    for (int k : kBlackKeys)
        if (k >= 0)
            all.insert(k);
    // Seven white and five black keys give twelve insertions, so a size of 12 also proves that no
    // pitch class occurs in both rows.
    EXPECT_EQ(all.size(), 12u);
}

TEST(NameTables, LookupIsExact)
{
    struct Case {
        std::string_view text;
        int kind;
    };
    // Unlike the name list's lookup, this one folds no case and drops no blanks. A miss and an
    // empty text both give -1, so callers must test for it before using the result as an index.
    const Case cases[] = {
        {"Fill In BA", 17}, {"Fill In BA ", -1}, {"fill in ba", -1}, {"Main A", 0},
        {"Fill In DC", 19}, {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findName(kSecKindNames, c.text), c.kind) << c.text;

    EXPECT_EQ(kChordTypeKeywords[33], "1+2+5");
    EXPECT_EQ(kChordTypeKeywords[51], "1+2+5");
    EXPECT_EQ(findName(kChordTypeKeywords, "1+2+5"), 33);
    EXPECT_EQ(findName(kChordTypeKeywords, "7.Aug"), 29);
    EXPECT_EQ(findName(kChordTypeKeywords, "7.aug"), -1);
    // Row 24 is one past the last key: nameAt() answers "-" there instead of reading outside the
    // table.
    EXPECT_EQ(nameAt(kKeyNames, 24), "-");
    EXPECT_EQ(nameAt(kKeyNames, 23), "B min");

    for (std::string_view name : kSecKindNames)
        EXPECT_LE(name.size(), 11u) << name;
}

TEST(NameTables, SupportedModels)
{
    const auto& models = supportedModels();
    // The count is asserted because the split at row 12 below depends on the order and number of
    // the rows.
    ASSERT_EQ(models.size(), 20u);
    std::set<uint32_t> identities;
    for (std::size_t i = 0; i < models.size(); ++i) {
        // Rows 0 to 11 form the A series, numbered i + 1, and rows 12 to 19 the H series, numbered
        // i - 11, so row 12 is H1 and row 19 is H8.
        const std::string expected = i < 12 ? "Tavo A" + std::to_string(i + 1) : "Tavo H" + std::to_string(i - 11);
        EXPECT_EQ(models[i].name, expected);
        EXPECT_EQ(models[i].upperFamily, i < 12 ? 0 : 1) << i;
        // Family code low byte 00, high byte 41..4C.
        EXPECT_EQ(models[i].identity & 0xFF, 0u);
        const uint32_t family = (models[i].identity >> 8) & 0xFF;
        EXPECT_GE(family, 0x41u);
        EXPECT_LE(family, 0x4Cu);
        identities.insert(models[i].identity);
    }
    // The family byte has twelve possible values here and the low byte is fixed at 0, so twenty
    // distinct codes need the bits above the family byte as well.
    EXPECT_EQ(identities.size(), models.size()) << "identity codes must tell the models apart";
}

} // namespace
