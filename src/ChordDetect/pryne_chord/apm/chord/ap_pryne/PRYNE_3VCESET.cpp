#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"

#include <cstdlib>

namespace {

PryneState& S = pryne_St;

bool any(const PryneKeys& k)
{
    return pryne_AnyKey(k) != 0;
}

// Notes of N strictly below / above a note number that may lie outside 0..127.
PryneKeys below(const PryneKeys& N, int note)
{
    PryneKeys r{};
    if (note > 0)
        pryne_OrKeysBelow(r, N, static_cast<uint8_t>(note > 128 ? 128 : note));
    return r;
}

PryneKeys above(const PryneKeys& N, int note)
{
    PryneKeys r{};
    if (note < 0)
        return N;
    if (note < 127)
        pryne_OrKeysAbove(r, N, static_cast<uint8_t>(note));
    return r;
}

}  // namespace

void pryne_SetChordMode()
{
    if (S.preFlag)
        return;
    const int low = pryne_Slot(0);
    if (pryne_HeldAtPre(static_cast<uint8_t>(low)) && low == pryne_X0(S.last8.group[0].lo)) {
        if (!pryne_L8Has(1)) {
            S.mode = (pryne_Slot(2) - pryne_Slot(1) < 8) ? 8 : 2;
        } else if (S.prevMode & 2) {
            S.mode = 2;
        } else if (S.prevMode & 4) {
            S.mode = 4;
        }
        return;
    }
    S.mode = 4;
}

void pryne_AssignTwoVoices(uint8_t code, uint8_t append)
{
    const uint8_t a = S.slot[0];
    const uint8_t b = S.slot[1];
    const uint8_t B = S.vB;
    const PryneKeys& L1 = S.last8.group[1].notes;
    const bool l1 = any(L1);
    const uint8_t p = S.vcePat;
    const bool p611 = p == 6 || p == 11;
    const bool p89 = p == 8 || p == 9;
    auto& g = S.wg;
    switch (code) {
    case 0:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(3, B, 0x2F);
        break;
    case 1:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(11, B, 0x2F);
        break;
    case 2:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(5, B, 0x31);
        break;
    case 3:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(9, B, 0x11);
        break;
    case 4:
    case 16: {
        const bool is4 = code == 4;
        if (append && p611) {
            g[0] = pryne_KeysOf(B);
            if (is4) g[3] = pryne_KeysOf(b); else g[2] = pryne_KeysOf(b);
            if (l1) {
                g[1] = L1;
                pryne_SetVoicing(is4 ? 11 : 7, B, is4 ? 0x2F : 0x4F);
            } else {
                pryne_SetVoicing(is4 ? 9 : 5, B, is4 ? 0x11 : 0x31);
            }
        } else if (append) {
            g[0] = pryne_KeysOf(B);
            g[1] = p89 ? S.D : pryne_KeysOf(a);
            if (is4) g[3] = pryne_KeysOf(b); else g[2] = pryne_KeysOf(b);
            pryne_SetVoicing(is4 ? 11 : 7, B, is4 ? 0x2F : 0x4F);
        } else {
            g[0] = pryne_KeysOf(a);
            if (is4) g[3] = pryne_KeysOf(b); else g[2] = pryne_KeysOf(b);
            pryne_SetVoicing(is4 ? 9 : 5, a, is4 ? 0x11 : 0x31);
        }
        break;
    }
    case 5:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b);
        if (l1) { g[1] = L1; pryne_SetVoicing(7, B, 0x4F); } else { pryne_SetVoicing(5, B, 0x31); }
        break;
    case 6:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf2(a, b);
        if (l1) { g[1] = L1; pryne_SetVoicing(11, B, 0x2F); } else { pryne_SetVoicing(9, B, 0x11); }
        break;
    case 7:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        if (l1) { g[1] = L1; pryne_SetVoicing(15, B, 0x4F); } else { pryne_SetVoicing(13, B, 0x31); }
        break;
    case 8:
        g[0] = pryne_KeysOf(B); g[1] = S.D;
        pryne_SetVoicing(3, B, 0x2F);
        break;
    case 9:
        g[0] = pryne_KeysOf(B); g[1] = S.C;
        pryne_SetVoicing(3, B, 0x2F);
        break;
    case 10:
        g[0] = pryne_KeysOf(a); g[1] = S.D; pryne_SetKey(g[1], B);
        pryne_SetVoicing(3, a, 0x2F);
        break;
    case 11:
        g[0] = pryne_KeysOf(a); g[1] = S.C;
        pryne_SetVoicing(3, a, 0x2F);
        break;
    case 12:
        if (append) {
            g[0] = pryne_KeysOf(B);
            g[1] = p611 ? L1 : p89 ? S.D : pryne_KeysOf(a);
            pryne_SetKey(g[1], b);
            pryne_SetVoicing(3, B, 0x2F);
        } else {
            g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b);
            pryne_SetVoicing(3, a, 0x2F);
        }
        break;
    case 13:
        g[3] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(8, kNoNote, 0x11);
        break;
    case 14:
        g[2] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(4, kNoNote, 0x31);
        break;
    case 15:
        g[0] = pryne_KeysOf(a); g[1] = L1; pryne_SetKey(g[1], B); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(11, a, 0x2F);
        break;
    case 20:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(9, B, 0x11);
        break;
    case 21:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(b);
        pryne_SetVoicing(3, B, 0x2F);
        break;
    case 22:
        g[0] = pryne_KeysOf(B);
        pryne_SetVoicing(1, B, 0x10);
        break;
    case 23:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(13, B, 0x31);
        break;
    default:
        break;
    }
}

void pryne_AssignThreeVoices(uint8_t code)
{
    const uint8_t a = S.slot[0], b = S.slot[1], c = S.slot[2];
    const uint8_t B = S.vB;
    const uint8_t top = S.splitTop;
    auto& g = S.wg;
    const bool e = any(S.E);
    switch (code) {
    case 0: g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf2(b, c); pryne_SetVoicing(3, a, 0x2F); break;
    case 1: g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(11, a, 0x2F); break;
    case 2: g[0] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c); pryne_SetVoicing(9, a, 0x11); break;
    case 3: g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf3(a, b, c); pryne_SetVoicing(5, B, 0x31); break;
    case 4: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf3(a, b, c); pryne_SetVoicing(3, B, 0x2F); break;
    case 5: g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(13, B, 0x31); break;
    case 6: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(11, B, 0x2F); break;
    case 7: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c); pryne_SetVoicing(7, B, 0x4F); break;
    case 8: g[0] = pryne_KeysOf(B); g[1] = S.D; g[3] = pryne_KeysOf2(b, c); pryne_SetVoicing(11, B, 0x2F); break;
    case 9: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c); pryne_SetVoicing(11, B, 0x2F); break;
    case 10:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(15, B, 0x4F);
        break;
    case 11: g[2] = pryne_KeysOf3(a, b, c); pryne_SetVoicing(4, kNoNote, 0x31); break;
    case 12: g[2] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(12, kNoNote, 0x31); break;
    case 13: g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(11, kNoNote, 0x2F); break;
    case 14: g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c); pryne_SetVoicing(6, kNoNote, 0x4F); break;
    case 15: g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c); pryne_SetVoicing(10, kNoNote, 0x2F); break;
    case 16: g[0] = pryne_KeysOf(a); g[2] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c); pryne_SetVoicing(13, a, 0x31); break;
    case 18: g[0] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c); pryne_SetVoicing(5, a, 0x31); break;
    case 28: g[0] = pryne_KeysOf(B); g[1] = S.E; pryne_SetVoicing(3, B, 0x2F); break;
    case 29: g[0] = pryne_KeysOf(B); g[1] = S.E; g[3] = pryne_KeysOf(top); pryne_SetVoicing(11, B, 0x2F); break;
    case 30: g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = pryne_KeysOf(top); pryne_SetVoicing(7, B, 0x4F); break;
    case 31:
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = S.G;
        pryne_SetVoicing(e ? 7 : 5, B, e ? 0x4F : 0x31);
        break;
    case 32:
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = S.G; g[3] = pryne_KeysOf(top);
        pryne_SetVoicing(e ? 15 : 13, B, e ? 0x4F : 0x31);
        break;
    case 50: {
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = S.G; g[3] = S.F;
        uint8_t f = 1 | (e ? 2 : 0) | (any(S.G) ? 4 : 0) | (any(S.F) ? 8 : 0);
        pryne_SetVoicing(f, B, f == 15 ? 0x4F : f == 13 ? 0x31 : 0x2F);
        break;
    }
    case 51: {
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = S.G;
        uint8_t f = 1 | (e ? 2 : 0) | (any(S.G) ? 4 : 0);
        pryne_SetVoicing(f, B, e ? 0x31 : 0x4F);
        break;
    }
    case 52: g[0] = pryne_KeysOf(B); g[1] = S.E; g[3] = S.F; pryne_SetVoicing(11, B, 0x2F); break;
    case 53: g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf(c); pryne_SetVoicing(9, B, 0x11); break;
    case 54: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(c); pryne_SetVoicing(3, B, 0x2F); break;
    default: break;
    }
}

uint8_t pryne_SplitPair(uint8_t u, uint8_t l, bool fill)
{
    pryne_ClearKeys(S.F);
    pryne_ClearKeys(S.G);
    const auto& L8 = S.last8;
    const PryneKeys up = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    uint8_t r;
    if ((pryne_IsThirdGap(u - l) && !pryne_IsKeyOn(up, u) && !pryne_IsKeyOn(up, l)) ||
        (pryne_IsKeyOn(L8.group[3].notes, u) && pryne_IsKeyOn(L8.group[3].notes, l))) {
        r = 0;
    } else {
        const int g2 = pryne_CountKeys(L8.group[2].notes), g3 = pryne_CountKeys(L8.group[3].notes);
        r = ((g2 == 1 && g3 <= 1) || (g2 == 0 && (g3 == 1 || g3 == 2))) ? 1 : 2;
    }
    if (fill) {
        if (r == 0) {
            S.F = pryne_KeysOf2(u, l);
        } else if (r == 1) {
            S.F = pryne_KeysOf(u);
            S.G = pryne_KeysOf(l);
        } else {
            S.G = pryne_KeysOf2(u, l);
        }
    }
    return r;
}

uint8_t pryne_SplitTop(const PryneKeys& N)
{
    pryne_ClearKeys(S.F);
    if (any(N))
        S.splitTop = pryne_HighestKey(N, kNoNote);
    const int n = pryne_CountKeys(N);
    if (n == 0)
        return 28;
    if (n == 1) {
        if (any(S.last8.group[2].notes) && S.splitTop < pryne_X0(S.last8.group[2].hi))
            return 30;
        S.F = pryne_KeysOf(S.splitTop);
        return 29;
    }
    S.G = N;
    if (pryne_IsThirdGap(pryne_NthHighestKey(N, 0) - pryne_NthHighestKey(N, 1)))
        return 31;
    pryne_ClearKey(S.G, S.splitTop);
    S.F = pryne_KeysOf(S.splitTop);
    return 32;
}

bool pryne_SplitByLast8Upper(const PryneKeys& N, int n, int c)
{
    const auto& L8 = S.last8;
    const PryneKeys U = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    const int u = pryne_X0(pryne_HighestKey(U, kNoNote));
    if (u <= 1 || pryne_CountKeysAbove(N, static_cast<uint8_t>(u - 2)) <= 1)
        return false;
    if (u - pryne_Last8ChordTop() <= 3)
        return false;
    if (n - c >= pryne_LowestKey(N, kNoNote) - S.vB)
        return false;
    PryneKeys g{};
    for (int k = n - 11; k <= n - 1; ++k)
        if (k >= 0 && pryne_IsKeyOn(N, static_cast<uint8_t>(k)))
            pryne_SetKey(g, static_cast<uint8_t>(k));
    S.G = g;
    S.F = pryne_KeysOf(static_cast<uint8_t>(n));
    S.E = pryne_KeysMinus(pryne_KeysMinus(N, S.F), S.G);
    return true;
}

uint8_t pryne_SplitMelodyOne(const PryneKeys& N, int n, uint8_t bass)
{
    const auto& L8 = S.last8;
    const PryneKeys U = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    const int u = pryne_X0(pryne_HighestKey(U, kNoNote));
    const int top = pryne_Slot(3), low = pryne_Slot(0), second = pryne_Slot(1);
    const int g1hi = pryne_X0(L8.group[1].hi);
    bool take;
    if (u - top > 2) {
        take = u - top <= 5 && u - top < top - g1hi &&
               (pryne_L8Has(1) || (bass != low && low - bass <= 7));
    } else {
        take = pryne_L8Has(1) || (bass != low && low - bass < 8) || (bass == low && second - bass <= 7);
    }
    if (!take)
        return 255;
    S.F = pryne_KeysOf(static_cast<uint8_t>(n));
    S.E = pryne_KeysMinus(N, S.F);
    return 52;
}

uint8_t pryne_SplitMelodyTwo(const PryneKeys& N, int n, int c)
{
    const auto& L8 = S.last8;
    const int g3lo = pryne_X0(L8.group[3].lo), g3hi = pryne_X0(L8.group[3].hi);
    if (pryne_IsThirdGap(g3hi - g3lo)) {
        S.F = pryne_KeysOf2(static_cast<uint8_t>(n), static_cast<uint8_t>(c));
        S.E = pryne_KeysMinus(N, S.F);
        return 50;
    }
    if (c < g3lo)
        return 255;
    const int h = pryne_NthHighestKey(S.keyOn, 2);
    if (h != kNoNote && h - pryne_X0(L8.group[1].hi) >= g3lo - h && n - h <= 12)
        return 255;
    S.F = pryne_KeysOf(static_cast<uint8_t>(n));
    S.G = pryne_KeysOf(static_cast<uint8_t>(c));
    S.E = pryne_KeysMinus(pryne_KeysMinus(N, S.F), S.G);
    return 50;
}

uint8_t pryne_SplitUpper(const PryneKeys& N, uint8_t bass)
{
    const int n = pryne_NthHighestKey(N, 0);
    const int c = pryne_NthHighestKey(N, 1);
    if (n == kNoNote)
        return pryne_SplitTop(N);
    if (pryne_L8Has(3) && !pryne_L8Has(2)) {
        const uint8_t r = pryne_CountKeys(S.last8.group[3].notes) == 2 && c != kNoNote
                              ? pryne_SplitMelodyTwo(N, n, c)
                              : pryne_SplitMelodyOne(N, n, bass);
        if (r != 255)
            return r;
    }
    if ((pryne_L8Has(2) || pryne_L8Has(3)) && c != kNoNote && pryne_SplitByLast8Upper(N, n, c))
        return 50;
    int l = pryne_LowestKey(N, kNoNote);
    const int B = S.vB;
    if (B != kNoNote && std::abs(l - B) <= 7) {
        const bool wide = n - l > 12;
        if (pryne_L8Has(1) || l - B < 5 || wide || pryne_Slot(2) - pryne_Slot(1) > 4) {
            if (c != kNoNote && n - c <= 4 && wide) {
                S.E = below(N, l + 12);
                pryne_ClearKey(S.E, static_cast<uint8_t>(n));
                pryne_ClearKey(S.E, static_cast<uint8_t>(c));
                S.G = above(N, l + 11);
                pryne_SetKey(S.G, static_cast<uint8_t>(n));
                pryne_SetKey(S.G, static_cast<uint8_t>(c));
                return 51;
            }
            if (B == pryne_Slot(0))
                l = B;
            S.E = below(N, l + 12);
            const PryneKeys T = above(N, l + 11);
            if (pryne_CountKeys(T) != 1)
                return pryne_SplitTop(T);
            S.F = pryne_KeysOf(static_cast<uint8_t>(n));
            return 52;
        }
    }
    const PryneKeys T = above(N, n - 12);
    S.E = below(N, n - 11);
    return pryne_SplitTop(T);
}
