/*
 * Expands a short list of interval masks into a flat array at compile time, so that finding a
 * chord code costs one array read.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORDTABLE.h"

#include <array>

namespace {

struct Entry {
    uint16_t mask;
    uint8_t code;
};

// Bit n stands for n semitones above the root: 0x091 has bits 0, 4 and 7, a major triad. Bit 0 is
// set in each mask, so a mask without its root finds no chord.
constexpr Entry kEntries[] = {
    {0x091, 0},   {0x291, 1},   {0x891, 2},   {0x111, 7},   {0x089, 8},   {0x289, 9},
    {0x489, 10},  {0x449, 11},  {0x889, 15},  {0x049, 17},  {0x249, 18},  {0x491, 19},
    {0x4A1, 20},  {0x451, 21},  {0x911, 28},  {0x511, 29},  {0x001, 30},  {0x081, 31},
    {0x0A1, 32},  {0x851, 35},  {0x051, 36},  {0x849, 37},  {0x00B, 38},  {0x043, 39},
    {0x083, 40},  {0x403, 41},  {0x015, 42},  {0x009, 43},  {0x011, 44},  {0x021, 45},
    {0x041, 46},  {0x101, 47},  {0x201, 48},  {0x401, 49},  {0x801, 50},  {0x085, 51},
    {0x409, 52},  {0x809, 53},  {0x411, 54},  {0x811, 55},  {0x441, 56},  {0x481, 57},
    {0x881, 58},  {0x007, 128}, {0x013, 129},
};
static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 45);

constexpr std::array<uint8_t, 4096> makeTable()
{
    std::array<uint8_t, 4096> t{};
    for (auto& v : t)
        v = 0xFF;
    for (const auto& e : kEntries)
        t[e.mask] = e.code;
    return t;
}

constexpr auto kTable = makeTable();

}  // namespace

uint8_t pryne_ChordTableLookup(uint16_t intervals)
{
    // The mask keeps the index inside the 4096 entries whatever the upper four bits hold.
    return kTable[intervals & 0xFFF];
}

bool pryne_IsPartialType(uint8_t code)
{
    // These codes stand for the root alone or with one more tone; 47 and 48 are two-note masks too
    // but answer false.
    switch (code) {
    case 30: case 31: case 43: case 44: case 45: case 46: case 49: case 50:
        return true;
    default:
        return false;
    }
}
