// Chord names and the map of detector codes onto the palette's types.
#include <gtest/gtest.h>

#include <string>

#include "viewmodels/LiveChordNames.h"

namespace tess {
namespace {

// Pins down the chord name tables and the mapping from the detector's type codes to the palette's
// types. LiveChord_TypeName takes a detector code and names the palette type it maps to, while
// LiveChord_PaletteTypeName and LiveChord_FindPaletteType work on palette types directly and undo
// each other for types below kPaletteTypeCount.
TEST(LiveChordNames, RootBassAndTypeNames)
{
    struct Case {
        const char* got;
        const char* want;
    };
    // The calls run while the table is filled, before the first comparison, so returned text must
    // outlive later calls; "/G" and "/B" would come out alike from one shared buffer.
    const Case cases[] = {
        {LiveChord_RootName(0), "C"},         {LiveChord_RootName(6), "F#"},
        {LiveChord_RootName(11), "B"},        {LiveChord_RootName(12), "X"},
        {LiveChord_RootName(255), "X"},       {LiveChord_BassName(7), "/G"},
        {LiveChord_BassName(11), "/B"},       {LiveChord_BassName(12), "/X"},
        {LiveChord_BassName(127), "/X"},      {LiveChord_TypeName(0), "Maj"},
        {LiveChord_TypeName(3), "M7(#11)"},   {LiveChord_TypeName(34), "cc"},
        {LiveChord_TypeName(127), "X"},       {LiveChord_TypeName(200), "Maj"},
        {LiveChord_TypeName(53), "min"},      {LiveChord_TypeName(35), "M7(#11)"},
        {LiveChord_PaletteTypeName(0), "Maj"}, {LiveChord_PaletteTypeName(30), "1+8"},
        {LiveChord_PaletteTypeName(58), "1+5+7 (PRYNE)"}, {LiveChord_PaletteTypeName(59), ""},
        {LiveChord_PaletteTypeName(-1), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.want);
}

TEST(LiveChordNames, DetectorCodesMapOntoPaletteTypes)
{
    // Every code that does not map to itself or to "Maj".
    struct Case {
        int code;
        int palette;
    };
    const Case moved[] = {{35, 3},  {36, 3},  {37, 17}, {38, 8},  {39, 25}, {40, 7},  {41, 25}, {43, 8},
                          {45, 32}, {49, 19}, {51, 33}, {52, 10}, {53, 8},  {54, 19}, {56, 21}, {57, 19}};
    for (int code = 0; code < 256; ++code) {
        // Codes 0 to 34 and 127 stand for themselves and the rest start as 0; the table then
        // overrides, so 53 goes from 0 to 8 while 42 stays 0.
        int want = code < 35 || code == 127 ? code : 0;
        for (const Case& c : moved)
            if (c.code == code)
                want = c.palette;
        EXPECT_EQ(LiveChord_ToPaletteType(static_cast<uint8_t>(code)), want) << code;
    }
}

TEST(LiveChordNames, FindPaletteTypeIsExactAndPaletteOnly)
{
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {{"Maj", 0}, {"min", 8}, {"m7", 10}, {"cc", 34}, {"Min", -1}, {"M7b5", -1},
                          {"", -1},   {"min ", -1}, {"1+5+7 (PRYNE)", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LiveChord_FindPaletteType(c.name), c.type) << c.name;
    EXPECT_EQ(LiveChord_FindPaletteType(nullptr), -1);
    // The round trip also shows that these names are distinct: of two equal names, one would be
    // found under the other's number.
    for (int type = 0; type < kPaletteTypeCount; ++type)
        EXPECT_EQ(LiveChord_FindPaletteType(LiveChord_PaletteTypeName(type)), type);
}

} // namespace
} // namespace tess
