/*
 * Stores held notes as 128 bits and pitch classes as the low 12 bits of a word, and converts,
 * searches and rotates both forms. Note n sits in byte n >> 3 at bit n & 7, so note 60 is bit 4 of
 * byte 7 and pitch class 0. Single-key access goes through a range check, which lets 255 pass
 * through as "no note" without touching memory outside the set. The mask functions cut their input
 * to 12 bits, so stray high bits do not count as tones.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_KEYUTIL.h"

#include <array>
#include <bit>

namespace {

// Entry b holds the index of its lowest set bit, so 12 (binary 1100) gives 2. Entry 0 has no such
// bit and would never end the search, so it is filled by hand; the lookups skip empty bytes and do
// not read it.
constexpr std::array<uint8_t, 256> makeLowestBit()
{
    std::array<uint8_t, 256> t{};
    t[0] = 9;
    for (int b = 1; b < 256; ++b) {
        int k = 0;
        while (!(b & (1 << k)))
            ++k;
        t[b] = static_cast<uint8_t>(k);
    }
    return t;
}

constexpr std::array<uint8_t, 256> makeHighestBit()
{
    std::array<uint8_t, 256> t{};
    t[0] = 9;
    for (int b = 1; b < 256; ++b) {
        int k = 7;
        while (!(b & (1 << k)))
            --k;
        t[b] = static_cast<uint8_t>(k);
    }
    return t;
}

constexpr auto kLowestBit = makeLowestBit();
constexpr auto kHighestBit = makeHighestBit();

constexpr uint16_t lowBits(int d)
{
    return static_cast<uint16_t>((1u << d) - 1u);
}

// Notes 128..254 break the contract; fold them so no byte outside the set is touched.
inline bool valid(uint8_t note)
{
    return note < 128;
}

}  // namespace

void pryne_ClearKeys(PryneKeys& s)
{
    s = PryneKeys{};
}

void pryne_SetKey(PryneKeys& s, uint8_t note)
{
    if (valid(note))
        s.b[note >> 3] |= static_cast<uint8_t>(1u << (note & 7));
}

void pryne_ClearKey(PryneKeys& s, uint8_t note)
{
    if (valid(note))
        s.b[note >> 3] &= static_cast<uint8_t>(~(1u << (note & 7)));
}

uint8_t pryne_IsKeyOn(const PryneKeys& s, uint8_t note)
{
    if (!valid(note))
        return 0;
    return (s.b[note >> 3] >> (note & 7)) & 1;
}

// A note outside 0..127 counts as off, since pryne_IsKeyOn answers 0 for it.
uint8_t pryne_IsKeyOff(const PryneKeys& s, uint8_t note)
{
    return pryne_IsKeyOn(s, note) ? 0 : 1;
}

uint8_t pryne_AnyKey(const PryneKeys& s)
{
    for (uint8_t v : s.b)
        if (v)
            return 1;
    return 0;
}

uint8_t pryne_CountKeys(const PryneKeys& s)
{
    int n = 0;
    for (uint8_t v : s.b)
        n += std::popcount(v);
    return static_cast<uint8_t>(n);
}

uint8_t pryne_CountCommonKeys(const PryneKeys& a, const PryneKeys& b)
{
    int n = 0;
    for (int i = 0; i < 16; ++i)
        n += std::popcount(static_cast<uint8_t>(a.b[i] & b.b[i]));
    return static_cast<uint8_t>(n);
}

uint8_t pryne_AnyCommonKey(const PryneKeys& a, const PryneKeys& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.b[i] & b.b[i])
            return 1;
    return 0;
}

// Fails on the first byte where a has a bit that b lacks; an empty a is a subset of any set.
uint8_t pryne_IsSubset(const PryneKeys& a, const PryneKeys& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.b[i] & ~b.b[i])
            return 0;
    return 1;
}

uint8_t pryne_LowestKey(const PryneKeys& s, uint8_t dflt)
{
    for (int i = 0; i < 16; ++i)
        if (s.b[i])
            return static_cast<uint8_t>(i * 8 + kLowestBit[s.b[i]]);
    return dflt;
}

uint8_t pryne_HighestKey(const PryneKeys& s, uint8_t dflt)
{
    for (int i = 15; i >= 0; --i)
        if (s.b[i])
            return static_cast<uint8_t>(i * 8 + kHighestBit[s.b[i]]);
    return dflt;
}

// n counts from 0. The counter advances only on held keys because && stops before seen++ for the
// others; 255 means the set has n keys or fewer.
uint8_t pryne_NthLowestKey(const PryneKeys& s, uint8_t n)
{
    int seen = 0;
    for (int k = 0; k < 128; ++k)
        if (pryne_IsKeyOn(s, static_cast<uint8_t>(k)) && seen++ == n)
            return static_cast<uint8_t>(k);
    return 255;
}

uint8_t pryne_NthHighestKey(const PryneKeys& s, uint8_t n)
{
    int seen = 0;
    for (int k = 127; k >= 0; --k)
        if (pryne_IsKeyOn(s, static_cast<uint8_t>(k)) && seen++ == n)
            return static_cast<uint8_t>(k);
    return 255;
}

void pryne_RemoveLowestKey(PryneKeys& s)
{
    // An empty set yields 255 here, which pryne_ClearKey ignores, so the call does nothing.
    pryne_ClearKey(s, pryne_LowestKey(s, 255));
}

void pryne_ClearKeysAbove(PryneKeys& s, uint8_t note)
{
    if (note >= 127)
        return;
    for (int k = note + 1; k < 128; ++k)
        pryne_ClearKey(s, static_cast<uint8_t>(k));
}

// Strictly above: note itself is not copied. Passing 255 copies nothing, so a caller wanting key 0
// included cannot get it by passing 0 - 1 as a byte.
void pryne_OrKeysAbove(PryneKeys& dst, const PryneKeys& src, uint8_t note)
{
    for (int k = note + 1; k < 128; ++k)
        if (pryne_IsKeyOn(src, static_cast<uint8_t>(k)))
            pryne_SetKey(dst, static_cast<uint8_t>(k));
}

void pryne_OrKeysBelow(PryneKeys& dst, const PryneKeys& src, uint8_t note)
{
    // The bound is exclusive and stops at 128, so 255 copies the whole set.
    int top = note > 128 ? 128 : note;
    for (int k = 0; k < top; ++k)
        if (pryne_IsKeyOn(src, static_cast<uint8_t>(k)))
            pryne_SetKey(dst, static_cast<uint8_t>(k));
}

uint8_t pryne_CountKeysAbove(const PryneKeys& s, uint8_t note)
{
    int n = 0;
    for (int k = note + 1; k < 128; ++k)
        n += pryne_IsKeyOn(s, static_cast<uint8_t>(k));
    return static_cast<uint8_t>(n);
}

uint16_t pryne_KeysToPcMask(const PryneKeys& s)
{
    uint16_t m = 0;
    for (int k = 0; k < 128; ++k)
        if (pryne_IsKeyOn(s, static_cast<uint8_t>(k)))
            m |= static_cast<uint16_t>(1u << (k % 12));
    return m;
}

uint16_t pryne_LowestKeyPcBit(const PryneKeys& s)
{
    uint8_t lo = pryne_LowestKey(s, 255);
    // Without this test the empty set would report pitch class 3, as 255 % 12 is 3.
    return lo == 255 ? 0 : pryne_PcBitOfKey(lo);
}

uint8_t pryne_PcOfKey(uint8_t note)
{
    return static_cast<uint8_t>(note % 12);
}

uint16_t pryne_PcBitOfKey(uint8_t note)
{
    return static_cast<uint16_t>(1u << (note % 12));
}

uint8_t pryne_PcCount(uint16_t mask)
{
    return static_cast<uint8_t>(std::popcount(static_cast<unsigned>(mask & 0xFFF)));
}

// An empty mask gives 0, the same answer as a mask holding pitch class 0; callers that care must
// test for empty first.
uint8_t pryne_LowestPc(uint16_t mask)
{
    mask &= 0xFFF;
    return mask ? static_cast<uint8_t>(std::countr_zero(static_cast<unsigned>(mask))) : 0;
}

uint16_t pryne_LowestPcBit(uint16_t mask)
{
    mask &= 0xFFF;
    // Adding 1 to the complement gives the two's complement negative, which shares just the lowest
    // set bit with mask: 0x090 gives 0x010, and 0 stays 0.
    return static_cast<uint16_t>(mask & (~mask + 1u));
}

uint8_t pryne_IsPcSubset(uint16_t a, uint16_t b)
{
    return (a & 0xFFF & ~b) ? 0 : 1;
}

uint16_t pryne_RotateDown(uint16_t mask, uint8_t shift)
{
    unsigned s = shift % 12u;
    // Multiplying by 4097 (2^12 + 1) puts a second copy of the mask at bit 12, so the right shift
    // brings wrapped tones in from above. Mask 0x091 (0, 4, 7) shifted by 4 becomes 0x109 (0, 3,
    // 8).
    uint32_t m = static_cast<uint32_t>(mask & 0xFFF) * 4097u;
    return static_cast<uint16_t>((m >> s) & 0xFFF);
}

uint16_t pryne_RotateUp(uint16_t mask, uint8_t shift)
{
    int s = shift % 12;
    uint32_t m = mask & 0xFFF;
    uint32_t lo = lowBits(12 - s);
    // The tones that stay below 12 move up while the top s tones wrap to the bottom. For 0x091 and
    // s = 7, lo is 0x01F, the parts are 0x880 and 0x004, and the result is 0x884.
    return static_cast<uint16_t>((((m & lo) << s) | ((m & ~lo & 0xFFF) >> (12 - s))) & 0xFFF);
}

uint16_t pryne_Transpose(uint16_t mask, uint16_t pcMask)
{
    return pryne_RotateUp(mask, pryne_LowestPc(pcMask));
}

// Returns the smallest downward shift that turns mask into pattern: pattern 0x091 against mask
// 0x884 gives 7. A symmetric mask can match at several shifts, and the first one wins.
uint16_t pryne_FindRotation(uint16_t pattern, uint16_t mask)
{
    for (uint8_t s = 0; s < 12; ++s)
        if (pryne_RotateDown(mask, s) == (pattern & 0xFFF))
            return s;
    return 0xFFFF;
}

// Rotates mask down until the count-th tone after bit 0 lands on bit 0, and returns the distance
// in semitones. From 0x091 with count 1 it returns 4 and leaves 0x109, so repeated calls walk the
// chord. A tone already on bit 0 is not counted at the start, because the test follows the shift.
// An empty mask or a zero count returns 0 and leaves mask alone.
uint8_t pryne_NextChordTone(uint16_t& mask, uint8_t count)
{
    uint32_t m = mask & 0xFFF;
    if (m == 0 || count == 0)
        return 0;
    int rotated = 0;
    int hits = 0;
    while (hits < count) {
        if (m & 1)
            m |= 0x1000;   // bit 0 wraps round to bit 11
        m >>= 1;
        ++rotated;
        if (m & 1)
            ++hits;
    }
    mask = static_cast<uint16_t>(m & 0xFFF);
    // A full turn, such as count 3 on a three-tone mask, comes out as 0 instead of 12.
    return static_cast<uint8_t>(rotated >= 12 ? rotated - 12 : rotated);
}

PryneKeys pryne_KeysUnion(const PryneKeys& a, const PryneKeys& b)
{
    PryneKeys r;
    for (int i = 0; i < 16; ++i)
        r.b[i] = static_cast<uint8_t>(a.b[i] | b.b[i]);
    return r;
}

PryneKeys pryne_KeysMinus(const PryneKeys& a, const PryneKeys& b)
{
    PryneKeys r;
    for (int i = 0; i < 16; ++i)
        r.b[i] = static_cast<uint8_t>(a.b[i] & ~b.b[i]);
    return r;
}

PryneKeys pryne_KeysOf(uint8_t note)
{
    PryneKeys r{};
    pryne_SetKey(r, note);
    return r;
}

PryneKeys pryne_KeysOf2(uint8_t a, uint8_t b)
{
    PryneKeys r = pryne_KeysOf(a);
    pryne_SetKey(r, b);
    return r;
}

PryneKeys pryne_KeysOf3(uint8_t a, uint8_t b, uint8_t c)
{
    PryneKeys r = pryne_KeysOf2(a, b);
    pryne_SetKey(r, c);
    return r;
}

bool pryne_KeysEqual(const PryneKeys& a, const PryneKeys& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.b[i] != b.b[i])
            return false;
    return true;
}
