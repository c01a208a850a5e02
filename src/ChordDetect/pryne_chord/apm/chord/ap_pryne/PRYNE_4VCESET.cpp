#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCESET.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"

namespace {

PryneState& S = pryne_St;

uint8_t detectByFlags12(uint8_t f)
{
    const bool g1 = f & 2, g2 = f & 4;
    if (g1 && g2)
        return 0x4F;
    if (g1)
        return 0x2F;
    if (g2)
        return 0x31;
    return 0x11;
}

}  // namespace

uint8_t pryne_SplitOffTop(const PryneKeys& N, int g)
{
    S.wg[g] = N;
    const uint8_t bit = static_cast<uint8_t>(1u << g);
    if (pryne_CountKeys(N) >= 2) {
        const uint8_t hi = pryne_NthHighestKey(N, 0);
        if (!pryne_IsThirdGap(hi - pryne_NthHighestKey(N, 1))) {
            pryne_ClearKey(S.wg[g], hi);
            pryne_SetKey(S.wg[3], hi);
            return bit | 8;
        }
    }
    return bit;
}

uint8_t pryne_SplitOffTopOfTwo(const PryneKeys& N1, const PryneKeys& N2, int g1, int g2)
{
    int t = -1, s = -1, tFrom = 0;
    for (int k = 127; k >= 0 && s < 0; --k) {
        const auto n = static_cast<uint8_t>(k);
        for (int which = 1; which <= 2; ++which) {
            const PryneKeys& N = which == 1 ? N1 : N2;
            if (!pryne_IsKeyOn(N, n))
                continue;
            if (t < 0) {
                t = k;
                tFrom = which;
            } else if (s < 0) {
                s = k;
                break;
            }
        }
    }
    S.wg[g1] = N1;
    S.wg[g2] = N2;
    uint8_t r = 0;
    if (t >= 0 && s >= 0 && !pryne_IsThirdGap(t - s)) {
        const int from = tFrom == 2 ? g2 : g1;
        pryne_ClearKey(S.wg[from], static_cast<uint8_t>(t));
        pryne_SetKey(S.wg[3], static_cast<uint8_t>(t));
        r |= 8;
    }
    if (pryne_AnyKey(S.wg[g1]))
        r |= static_cast<uint8_t>(1u << g1);
    if (pryne_AnyKey(S.wg[g2]))
        r |= static_cast<uint8_t>(1u << g2);
    return r;
}

void pryne_AssignFourVoices(uint8_t code)
{
    const uint8_t a = S.slot[0], b = S.slot[1], top = S.slot[3], subtop = S.slot[4];
    const uint8_t B = S.vB;
    auto& g = S.wg;
    const bool e = pryne_AnyKey(S.E);
    const PryneKeys topPair = pryne_KeysOf2(top, subtop);
    const PryneKeys topOne = pryne_KeysOf(top);
    auto without = [](const PryneKeys& k, uint8_t n) {
        PryneKeys r = k;
        pryne_ClearKey(r, n);
        return r;
    };
    uint8_t f = 0;
    switch (code) {
    case 0:
        g[0] = pryne_KeysOf(a);
        f = 1 | pryne_SplitOffTop(S.upperNotes, 2);
        pryne_SetVoicing(f, a, 0x31);
        break;
    case 1: g[0] = pryne_KeysOf(a); g[2] = S.J; g[3] = topOne; pryne_SetVoicing(13, a, 0x31); break;
    case 2: g[0] = pryne_KeysOf(a); g[1] = S.J; g[3] = topPair; pryne_SetVoicing(11, a, 0x2F); break;
    case 3:
        g[0] = pryne_KeysOf(a);
        f = 1 | pryne_SplitOffTopOfTwo(S.J, S.H, 1, 2);
        pryne_SetVoicing(f, a, 0x4F);
        break;
    case 5: g[0] = pryne_KeysOf(a); g[1] = S.J; g[3] = topOne; pryne_SetVoicing(11, a, 0x2F); break;
    case 6: g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = topPair; pryne_SetVoicing(11, a, 0x2F); break;
    case 7:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b);
        f = 3 | pryne_SplitOffTop(S.H, 2);
        pryne_SetVoicing(f, a, 0x4F);
        break;
    case 8:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a);
        f = 3 | pryne_SplitOffTop(S.upperNotes, 2);
        pryne_SetVoicing(f, B, 0x4F);
        break;
    case 9: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.J; g[3] = topOne; pryne_SetVoicing(15, B, 0x4F); break;
    case 10: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.J; g[3] = topPair; pryne_SetVoicing(15, B, 0x4F); break;
    case 11: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.J; g[3] = S.H; pryne_SetVoicing(15, B, 0x4F); break;
    case 13: g[0] = pryne_KeysOf(B); g[1] = S.I; g[3] = topOne; pryne_SetVoicing(11, B, 0x2F); break;
    case 14: g[0] = pryne_KeysOf(B); g[1] = S.I; g[3] = topPair; pryne_SetVoicing(11, B, 0x2F); break;
    case 15:
        g[0] = pryne_KeysOf(B);
        f = 1 | pryne_SplitOffTopOfTwo(S.I, S.H, 1, 2);
        pryne_SetVoicing(f, B, 0x4F);
        break;
    case 16: g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b); g[3] = topPair; pryne_SetVoicing(11, B, 0x2F); break;
    case 17:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b);
        f = 3 | pryne_SplitOffTop(S.H, 2);
        pryne_SetVoicing(f, B, 0x4F);
        break;
    case 18:
        f = pryne_SplitOffTop(S.allNotes, 1);
        pryne_SetVoicing(f, kNoNote, 0x2F);
        break;
    case 19: g[1] = S.I; g[3] = topOne; pryne_SetVoicing(10, kNoNote, 0x2F); break;
    case 20: g[1] = S.I; g[3] = topPair; pryne_SetVoicing(10, kNoNote, 0x2F); break;
    case 21:
        f = pryne_SplitOffTopOfTwo(S.I, S.H, 1, 2);
        pryne_SetVoicing(f, kNoNote, 0x4F);
        break;
    case 22: g[1] = pryne_KeysOf2(a, b); g[3] = topPair; pryne_SetVoicing(10, kNoNote, 0x2F); break;
    case 23:
        g[1] = pryne_KeysOf2(a, b);
        f = 2 | pryne_SplitOffTop(S.H, 2);
        pryne_SetVoicing(f, kNoNote, 0x4F);
        break;
    case 24: g[0] = pryne_KeysOf(a); g[1] = without(S.J, subtop); g[3] = topPair; pryne_SetVoicing(11, a, 0x2F); break;
    case 25: g[0] = pryne_KeysOf(B); g[1] = without(S.I, subtop); g[3] = topPair; pryne_SetVoicing(11, B, 0x2F); break;
    case 26: g[1] = without(S.I, subtop); g[3] = topPair; pryne_SetVoicing(10, kNoNote, 0x2F); break;
    case 28:
        g[0] = pryne_KeysOf(B);
        f = 1 | pryne_SplitOffTop(S.E, 1);
        pryne_SetVoicing(f, B, 0x2F);
        break;
    case 29:
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[3] = pryne_KeysOf(S.splitTop);
        pryne_SetVoicing(11, B, 0x2F);
        break;
    case 30:
    case 31: {
        g[0] = pryne_KeysOf(B);
        const PryneKeys second = code == 30 ? pryne_KeysOf(S.splitTop) : S.G;
        f = 1 | pryne_SplitOffTopOfTwo(S.E, second, 1, 2);
        pryne_SetVoicing(f, B, detectByFlags12(f));
        break;
    }
    case 32:
        g[0] = pryne_KeysOf(B); g[2] = S.G; g[3] = pryne_KeysOf(S.splitTop);
        if (e)
            g[1] = S.E;
        pryne_SetVoicing(e ? 15 : 13, B, e ? 0x4F : 0x31);
        break;
    case 40:
    case 41: {
        g[0] = pryne_KeysOf(a);
        const bool extra = S.vcePat != 2 && a != B && B != kNoNote;
        if (code == 40) {
            f = 1 | pryne_SplitOffTop(S.upperNotes, 2);
        } else {
            g[2] = S.J;
            g[3] = topOne;
            f = 13;
        }
        if (extra) {
            g[1] = pryne_KeysOf(B);
            f |= 2;
        }
        pryne_SetVoicing(f, a, extra ? 0x4F : 0x31);
        break;
    }
    case 50:
        g[0] = pryne_KeysOf(B); g[1] = S.E; g[2] = S.G; g[3] = S.F;
        f = 1 | (e ? 2 : 0) | (pryne_AnyKey(S.G) ? 4 : 0) | (pryne_AnyKey(S.F) ? 8 : 0);
        pryne_SetVoicing(f, B, f == 15 ? 0x4F : f == 13 ? 0x31 : 0x2F);
        break;
    case 51: {
        g[0] = pryne_KeysOf(B);
        const bool gg = pryne_AnyKey(S.G);
        uint8_t detect = S.wDetectMode;
        if (e && !gg) {
            f = 1 | pryne_SplitOffTop(S.E, 1);
            detect = 0x2F;
        } else if (gg && !e) {
            f = 1 | pryne_SplitOffTop(S.G, 2);
            detect = 0x31;
        } else {
            f = 1 | pryne_SplitOffTopOfTwo(S.E, S.G, 1, 2);
            switch (f) {
            case 7: case 15: detect = 0x4F; break;
            case 9: detect = 0x1F; break;
            case 11: detect = 0x2F; break;
            case 13: detect = 0x3F; break;
            default: break;
            }
        }
        pryne_SetVoicing(f, B, detect);
        break;
    }
    case 52: g[0] = pryne_KeysOf(B); g[1] = S.E; g[3] = S.F; pryne_SetVoicing(11, B, 0x2F); break;
    default:
        S.wFlags = 0;
        break;
    }
}
