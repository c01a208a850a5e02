#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORDTABLE.h"
#include "model/CSmfUtilChordNames.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    uint16_t mask;
    uint8_t code;
};

// Intervals above the root -> index of the chord-type name table.
const Entry kExpected[] = {
    {0x091, 0},  {0x291, 1},  {0x891, 2},  {0x111, 7},  {0x089, 8},  {0x289, 9},   {0x489, 10},
    {0x449, 11}, {0x889, 15}, {0x049, 17}, {0x249, 18}, {0x491, 19}, {0x4A1, 20},  {0x451, 21},
    {0x911, 28}, {0x511, 29}, {0x001, 30}, {0x081, 31}, {0x0A1, 32}, {0x851, 35},  {0x051, 36},
    {0x849, 37}, {0x00B, 38}, {0x043, 39}, {0x083, 40}, {0x403, 41}, {0x015, 42},  {0x009, 43},
    {0x011, 44}, {0x021, 45}, {0x041, 46}, {0x101, 47}, {0x201, 48}, {0x401, 49},  {0x801, 50},
    {0x085, 51}, {0x409, 52}, {0x809, 53}, {0x411, 54}, {0x811, 55}, {0x441, 56},  {0x481, 57},
    {0x881, 58}, {0x007, 128}, {0x013, 129},
};

TEST(ChordTable, FortyFiveMasksHaveTheirCodes)
{
    for (const auto& e : kExpected)
        EXPECT_EQ(pryne_ChordTableLookup(e.mask), e.code) << std::hex << e.mask;
}

// The recogniser's masks and the chord names' templates were written from
// separate tables: every named type's mask must be exactly its template's
// chord tones, so a slip in either shows here.
TEST(ChordTable, MasksAreTheTemplatesChordTones)
{
    for (const auto& e : kExpected) {
        if (e.code >= tess::CSmfUtilChordNames::kChordTemplates.size())
            continue; // 128 and up are the recogniser's own codes
        uint16_t tones = 0;
        const auto& t = tess::CSmfUtilChordNames::kChordTemplates[e.code];
        for (int i = 0; i < 12; ++i)
            if (t[static_cast<std::size_t>(i)] == tess::CSmfUtilChordNames::kChordTone)
                tones = static_cast<uint16_t>(tones | 1u << i);
        EXPECT_EQ(tones, e.mask) << "type " << int(e.code);
    }
}

TEST(ChordTable, EveryOtherMaskIsNoChord)
{
    int named = 0;
    for (uint16_t m = 0; m < 0x1000; ++m)
        if (pryne_ChordTableLookup(m) != 0xFF)
            ++named;
    EXPECT_EQ(named, 45);
    EXPECT_EQ(pryne_ChordTableLookup(0x000), 0xFF);
    EXPECT_EQ(pryne_ChordTableLookup(0xFFF), 0xFF);
    // Only the low twelve bits index the table.
    EXPECT_EQ(pryne_ChordTableLookup(0xF091), 0);
}

TEST(ChordTable, PartialTypes)
{
    for (uint8_t code : std::initializer_list<uint8_t>{30, 31, 43, 44, 45, 46, 49, 50})
        EXPECT_TRUE(pryne_IsPartialType(code)) << int(code);
    for (uint8_t code : std::initializer_list<uint8_t>{0, 8, 19, 47, 48, 51, 88, 128})
        EXPECT_FALSE(pryne_IsPartialType(code)) << int(code);
}

}  // namespace
