/*
 * Checks the helpers for two forms of note data: a set of MIDI notes 0 to 127, and a 12-bit mask
 * of pitch classes with bit 0 for C. Sets are built with keys(), then queried or changed in place;
 * pryne_KeysToPcMask folds a set into a mask, dropping the octaves. Rotation, transposition and
 * chord-tone steps then work on such masks. The tests share no state, so their order does not
 * matter.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_KEYUTIL.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

PryneKeys keys(std::initializer_list<int> notes)
{
    PryneKeys k{};
    for (int n : notes)
        pryne_SetKey(k, static_cast<uint8_t>(n));
    return k;
}

TEST(KeyUtil, NoteSetQueries)
{
    const PryneKeys empty{};
    // The second argument is what an empty set returns. The Nth queries take no such value and
    // answer 255 when there are too few notes.
    EXPECT_EQ(pryne_LowestKey(empty, 255), 255);
    EXPECT_EQ(pryne_HighestKey(empty, 7), 7);
    EXPECT_EQ(pryne_NthLowestKey(keys({60}), 1), 255);
    EXPECT_EQ(pryne_LowestKeyPcBit(empty), 0);

    const PryneKeys k = keys({0, 7, 60, 64, 127});
    EXPECT_EQ(pryne_CountKeys(k), 5);
    EXPECT_EQ(pryne_LowestKey(k, 255), 0);
    EXPECT_EQ(pryne_HighestKey(k, 255), 127);
    // Counting starts at 0, so index 2 of 0, 7, 60 is the third note.
    EXPECT_EQ(pryne_NthLowestKey(k, 2), 60);
    EXPECT_EQ(pryne_NthHighestKey(k, 1), 64);
    EXPECT_EQ(pryne_CountKeysAbove(k, 60), 2);
    // Five notes leave three bits: 0 and 60 are both C, and 7 and 127 are both G.
    EXPECT_EQ(pryne_KeysToPcMask(k), (1 << 0) | (1 << 7) | (1 << 4));
    EXPECT_EQ(pryne_LowestKeyPcBit(keys({64, 67})), 1 << 4);
    EXPECT_EQ(pryne_IsKeyOn(k, 255), 0);
    EXPECT_EQ(pryne_IsKeyOff(k, 255), 1);
    EXPECT_EQ(pryne_IsSubset(empty, k), 1);
    EXPECT_EQ(pryne_IsSubset(keys({60, 61}), k), 0);
    EXPECT_EQ(pryne_CountCommonKeys(k, keys({60, 61, 127})), 2);
    EXPECT_EQ(pryne_AnyCommonKey(k, keys({61})), 0);
}

TEST(KeyUtil, NoteSetChanges)
{
    PryneKeys k = keys({10, 20, 127});
    // The limit itself is kept, so clearing above 127 removes nothing.
    pryne_ClearKeysAbove(k, 127);
    EXPECT_EQ(pryne_CountKeys(k), 3);
    pryne_ClearKeysAbove(k, 15);
    EXPECT_TRUE(pryne_KeysEqual(k, keys({10})));
    pryne_RemoveLowestKey(k);
    EXPECT_EQ(pryne_AnyKey(k), 0);
    pryne_RemoveLowestKey(k);   // no effect on an empty set
    EXPECT_EQ(pryne_AnyKey(k), 0);

    PryneKeys dst{};
    pryne_OrKeysAbove(dst, keys({10, 20, 30}), 20);
    EXPECT_TRUE(pryne_KeysEqual(dst, keys({30})));
    // Both limits are exclusive: 20 itself is copied neither from above nor from below.
    pryne_OrKeysBelow(dst, keys({10, 20, 30}), 20);
    EXPECT_TRUE(pryne_KeysEqual(dst, keys({10, 30})));

    // Notes outside 0..127 never touch anything beyond the set.
    PryneKeys guard[3] = {};
    pryne_SetKey(guard[1], 200);
    pryne_ClearKey(guard[1], 254);
    EXPECT_EQ(pryne_AnyKey(guard[0]) | pryne_AnyKey(guard[1]) | pryne_AnyKey(guard[2]), 0);
}

TEST(KeyUtil, MaskOperations)
{
    struct Case {
        uint16_t mask;
        uint8_t shift;
        uint16_t down;
        uint16_t up;
    };
    const Case cases[] = {
        {0x091, 0, 0x091, 0x091},
        {0x001, 4, 0x100, 0x010},
        {0x010, 4, 0x001, 0x100},
        {0x091, 12, 0x091, 0x091},
        {0x801, 1, 0xC00, 0x003},
        {0x091, 127, 0x221, 0x884},   // shift taken modulo 12
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pryne_RotateDown(c.mask, c.shift), c.down) << c.mask << " " << int(c.shift);
        EXPECT_EQ(pryne_RotateUp(c.mask, c.shift), c.up) << c.mask << " " << int(c.shift);
    }
    // The upper four bits are no pitch classes and are not counted.
    EXPECT_EQ(pryne_PcCount(0xF091), 3);
    // An empty mask gives 0, the same answer as C, so a caller has to test for empty first.
    EXPECT_EQ(pryne_LowestPc(0), 0);
    EXPECT_EQ(pryne_LowestPc(0x090), 4);
    EXPECT_EQ(pryne_LowestPcBit(0x090), 0x010);
    EXPECT_EQ(pryne_IsPcSubset(0x011, 0x091), 1);
    EXPECT_EQ(pryne_IsPcSubset(0x019, 0x091), 0);
    EXPECT_EQ(pryne_PcOfKey(61), 1);
    EXPECT_EQ(pryne_PcBitOfKey(71), 1 << 11);
    // Intervals above a root become pitch classes: {0 4 7} on A is A C# E.
    EXPECT_EQ(pryne_Transpose(0x091, 1 << 9), (1 << 9) | (1 << 1) | (1 << 4));
    // Without a root the intervals come back unchanged.
    EXPECT_EQ(pryne_Transpose(0x091, 0), 0x091);
}

TEST(KeyUtil, FindRotationAndNextChordTone)
{
    EXPECT_EQ(pryne_FindRotation(0x091, 0x109), 8);   // E G C: major triad rooted 8 above E
    EXPECT_EQ(pryne_FindRotation(0x091, 0x091), 0);
    // No rotation turns a minor triad into {0 5 7}; 0xFFFF reports this, as 0 is a valid shift.
    EXPECT_EQ(pryne_FindRotation(0x089, 0x0A1), 0xFFFF);
    EXPECT_EQ(pryne_FindRotation(0x249, 0x249), 0);   // symmetric: smallest shift

    struct Case {
        uint16_t in;
        uint8_t count;
        uint8_t ret;
        uint16_t out;
    };
    // The mask is turned down until the next chord tone sits on bit 0, and the return value is the
    // distance moved. From {0 4 7} one step moves 4, so 7 becomes 3 and 0 becomes 8.
    const Case cases[] = {
        {0x091, 1, 4, 0x109},   // {0 4 7} -> {0 3 8}
        {0x091, 2, 7, 0x221},   // {0 4 7} -> {0 5 9}
        {0x091, 3, 0, 0x091},   // a full turn
        {0x001, 1, 0, 0x001},
        {0x000, 1, 0, 0x000},
        {0x091, 0, 0, 0x091},
    };
    for (const auto& c : cases) {
        uint16_t m = c.in;
        EXPECT_EQ(pryne_NextChordTone(m, c.count), c.ret) << c.in << " " << int(c.count);
        EXPECT_EQ(m, c.out) << c.in << " " << int(c.count);
    }
}

}  // namespace
