/*
 * Answers small questions about the held notes by reading the shared pryne_St: its key sets, the
 * slots, the last8 voicing and the previous chord. The register comparison sorts a note into the
 * upper or lower voices by which last8 groups are flagged, while the others build pitch-class
 * masks or search for keys from the lowest slot upward. Only pryne_SetMode writes state here, so
 * the slots, key sets and last8 have to be filled before these calls.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"

#include <cstdlib>

namespace {
PryneState& S = pryne_St;
}

void pryne_SetMode(uint8_t m)
{
    if (!S.preFlag)
        S.mode = m;
}

uint8_t pryne_CompareRegister(int c, int d)
{
    const auto& L8 = S.last8;
    const bool g1 = pryne_L8Has(1), g2 = pryne_L8Has(2), g3 = pryne_L8Has(3);
    const int g3lo = pryne_X0(L8.group[3].lo);
    const int g2lo = pryne_X0(L8.group[2].lo);
    constexpr uint8_t kUpper = kPryneRegUpper, kLower = kPryneRegLower;
    // The strict less-than sends a tie to the lower side.
    auto nearest = [&](int e) -> uint8_t { return std::abs(c - e) < std::abs(c - d) ? kUpper : kLower; };
    auto only1 = [&]() -> uint8_t {
        // With d = 60, a note of 67 is upper and 66 is lower, unless strong or the two-key
        // bass-voice case lifts it.
        if (c >= d + 7 || S.strong || (S.keyOnNum == 2 && (S.mode & kPryneModeBassVoice)))
            return kUpper;
        return kLower;
    };
    auto only2 = [&]() -> uint8_t { return c < g2lo - 7 ? kLower : kUpper; };
    auto with12 = [&]() -> uint8_t { return c >= g2lo ? kUpper : nearest(g2lo); };
    if (!g1 && !g2 && !g3)
        return kUpper;
    if (g1 && !g2 && !g3)
        return only1();
    if (!g1 && !g2 && g3)
        return c < g3lo - 12 ? kLower : kUpper;
    if (g1 && !g2 && g3) {
        if (c >= g3lo)
            return kUpper;
        // Keeps the second note upper even when it sits nearer d, provided it stands 8 or more
        // above the lowest note.
        if (c == pryne_Slot(1) && pryne_Slot(1) - pryne_Slot(0) >= 8 && g3lo - d <= 12)
            return kUpper;
        return nearest(g3lo);
    }
    if (!g1 && g2 && !g3)
        return only2();
    if (!g1 && g2 && g3)
        return c >= g3lo ? kUpper : only2();
    if (g1 && g2 && !g3)
        return with12();
    return c >= g3lo ? kUpper : with12();
}

uint16_t pryne_LastChordPcs()
{
    return pryne_Transpose(S.lastChord.intervals, S.lastChord.root);
}

uint16_t pryne_LastChordWithTensions()
{
    const uint16_t iv = S.lastChord.intervals & 0xFFF;
    uint16_t extra;
    switch (iv) {
    case 0x001: extra = 0; break;
    case 0x009:
    // Bits are semitones above the root, before transposing: 0x011 gains 1, 2, 7, 10 and 11 and
    // becomes 0xC97.
    case 0x011: extra = (1u << 7) | (1u << 10) | (1u << 11) | (1u << 1) | (1u << 2); break;
    case 0x021: extra = (1u << 3) | (1u << 4) | (1u << 8) | (1u << 9); break;
    case 0x081: extra = (1u << 3) | (1u << 4) | (1u << 10) | (1u << 11) | (1u << 1) | (1u << 2); break;
    case 0x401: extra = (1u << 3) | (1u << 4) | (1u << 7); break;
    default: extra = (1u << 10) | (1u << 11) | (1u << 1) | (1u << 2); break;
    }
    return pryne_Transpose(static_cast<uint16_t>(iv | extra), S.lastChord.root);
}

uint8_t pryne_NewAtInterval(int i)
{
    if (S.keyOnNum == 0 || S.slot[0] == kNoNote)
        return 0;
    uint8_t best = 0;
    for (int n = S.slot[0] + i; n < 128; n += 12) {
        // A negative i can start the search below key 0, so it climbs by octaves until the number
        // is valid.
        if (n < 0)
            continue;
        uint8_t k = static_cast<uint8_t>(n);
        // The search runs upward, so the highest newly pressed match wins; 0 means none.
        if (pryne_IsKeyOn(S.keyOn, k) && !pryne_IsKeyOn(S.preKeys, k))
            best = k;
    }
    return best;
}

bool pryne_HasAtInterval(int i)
{
    if (S.slot[0] == kNoNote)
        return false;
    for (int n = S.slot[0] + i; n < 128; n += 12)
        if (n >= 0 && pryne_IsKeyOn(S.keyOn, static_cast<uint8_t>(n)))
            return true;
    return false;
}

uint16_t pryne_LowClusterPcs()
{
    const int low = S.slot[0];
    if (low == kNoNote)
        return 0xFFFF;
    uint16_t pcs = 0;
    int prev = -1;
    for (int n = low; n <= low + 12 && n < 128; ++n) {
        if (!pryne_IsKeyOn(S.keyOn, static_cast<uint8_t>(n)))
            continue;
        // A gap above 7 ends the cluster: of 48, 52 and 60, only 48 and 52 count.
        if (prev >= 0 && n - prev > 7)
            break;
        pcs |= pryne_PcBitOfKey(static_cast<uint8_t>(n));
        prev = n;
    }
    return pcs ? pcs : 0xFFFF;
}

int pryne_Last8UpperLowest()
{
    const auto& L8 = S.last8;
    int lo = 255;
    if (L8.group[2].lo < lo)
        lo = L8.group[2].lo;
    if (L8.group[3].lo < lo)
        lo = L8.group[3].lo;
    return lo == 255 ? 0 : lo;
}

bool pryne_JustBelowBass()
{
    const int d = S.vB - pryne_Slot(0);
    // From three keys on, the second note must not lie below vB, so no held note sits between the
    // lowest note and vB.
    return (d == 1 || d == 2) && (S.keyOnNum < 3 || pryne_Slot(1) >= S.vB);
}

bool pryne_FourthBelowBass()
{
    return S.vB - pryne_Slot(0) == 5 && (S.keyOnNum < 3 || pryne_Slot(1) >= S.vB);
}

int pryne_Last8ChordTop()
{
    const auto& L8 = S.last8;
    return L8.group[1].hi != kNoNote ? L8.group[1].hi : pryne_X0(L8.group[0].hi);
}
