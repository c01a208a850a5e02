#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_2VCE.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"

#include <cstdlib>

namespace {

PryneState& S = pryne_St;

int g1hi0() { return pryne_X0(S.last8.group[1].hi); }
int lowBits() { return S.detectMode & 0x0F; }
bool inKeys(const PryneKeys& k, int n) { return n >= 0 && n < 128 && pryne_IsKeyOn(k, static_cast<uint8_t>(n)); }
void modeUnlessPre(uint8_t m)
{
    if (!S.preFlag)
        S.mode = m;
}

uint8_t twoVoiceOne(int a, int b)
{
    if (lowBits() != 0) {
        const uint8_t r = pryne_CompareRegister(b, g1hi0());
        modeUnlessPre(r == 12 ? 8 : 2);
        S.D = S.last8.group[1].notes;
        S.appendFlag = 1;
        return r;
    }
    if (b - a > 7) {
        pryne_SetMode(2);
        return 1;
    }
    pryne_SetMode(8);
    return 0;
}

uint8_t twoVoiceChord(int a, int b)
{
    const uint8_t p = S.vcePat;
    const bool p89 = p == 8 || p == 9;
    const auto& L1 = S.last8.group[1].notes;
    if (inKeys(L1, a) && pryne_CountKeys(L1) == 1) {
        const uint8_t r = twoVoiceOne(a, b);
        if (lowBits() != 0 && p89)
            pryne_SetKey(S.D, static_cast<uint8_t>(a));
        return r;
    }
    S.D = L1;
    if (p89)
        pryne_SetKey(S.D, static_cast<uint8_t>(a));
    const int h = pryne_HighestKey(S.D, kNoNote);
    const int B = S.vB;
    if (a == B && h != kNoNote && h >= B + 5 && pryne_CountKeys(S.D) == 1 &&
        !pryne_HeldAtPre(static_cast<uint8_t>(b))) {
        pryne_SetMode(1);
        return 4;
    }
    if (h != kNoNote && h < b) {
        const uint8_t r = pryne_CompareRegister(b, h);
        if (!S.preFlag && a != B && !(S.prevMode & 4))
            S.mode = 2;
        S.appendFlag = 1;
        return r;
    }
    uint8_t result = 8;
    if (!inKeys(S.D, b)) {
        pryne_ClearKeysAbove(S.D, static_cast<uint8_t>(b));
        S.C = S.D;
        pryne_SetKey(S.C, static_cast<uint8_t>(b));
        result = 9;
    }
    if (!S.preFlag && a != B)
        S.mode = 2;
    return result;
}

bool upperWideGap(int b, int c)
{
    return pryne_IsWideGap(c - b) &&
           (pryne_CountKeys(S.last8.group[3].notes) == 2 ||
            (!pryne_HeldAtPre(static_cast<uint8_t>(b)) && !pryne_HeldAtPre(static_cast<uint8_t>(c))));
}

bool upperWideGapLikeLast8(int b, int c)
{
    return pryne_IsWideGap(c - b) && pryne_CountKeys(S.last8.group[3].notes) == 2;
}

uint8_t threeVoiceCloseBass(int a, int b, int c)
{
    const auto& L8 = S.last8;
    const int B = S.vB;
    const auto pre = [](int n) { return pryne_HeldAtPre(static_cast<uint8_t>(n)); };
    const auto del = [](int n) { return pryne_HeldAtDelay(static_cast<uint8_t>(n)); };
    uint8_t r = 0;
    bool decided = false;
    if (a == B && inKeys(L8.group[1].notes, b) && (!(S.mode & 2) || !pre(a))) {
        if (pre(a) && pre(b) && del(a) && del(b) && !pre(c) && !del(c)) {
            r = 1;
            decided = true;
        } else if (!pre(a) && !pre(b) && !del(a) && !del(b) && pre(c) && del(c)) {
            r = 1;
            decided = true;
        }
    }
    if (!decided && S.preKeyNum == 3 && pre(a) && pre(b) && !pre(c)) {
        r = 1;
        decided = true;
    }
    if (!decided && !pryne_L8Has(3)) {
        if (!pryne_NewChordSet()) {
            pryne_SetChordMode();
            return 0;
        }
        r = 0;
        decided = true;
    }
    if (!decided) {
        const int top1 = pryne_Last8ChordTop();
        const int g3lo = L8.group[3].lo;
        const uint16_t prevPcs = pryne_LastChordPcs();
        const bool abInChord = ((prevPcs >> (a % 12)) & 1) && ((prevPcs >> (b % 12)) & 1);
        if (a == B && top1 < c && g3lo != kNoNote && std::abs(c - g3lo) <= 7 && abInChord) {
            r = 1;
        } else if (inKeys(L8.group[3].notes, c) && a == B && pryne_NewChordSet()) {
            r = 0;
        } else {
            const int I = pryne_X0(L8.group[3].lo) - c;
            if (I > 5 || (2 < I && I >= c - top1)) {
                pryne_SetChordMode();
                return 0;
            }
            r = 1;
        }
    }
    pryne_SetMode(4);
    return r;
}

uint8_t threeVoiceFromBass(int a, int b, int c)
{
    if (b - a > 7) {
        if (c - b <= 7 && b - a <= 12) {
            const int preTop = pryne_HighestKey(S.preKeys, kNoNote);
            if (pryne_HeldAtPre(static_cast<uint8_t>(b)) &&
                (!pryne_HeldAtPre(static_cast<uint8_t>(c)) || c != preTop)) {
                pryne_SetMode(4);
                return 1;
            }
            pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
            const uint8_t oldB = S.vB;
            S.vB = static_cast<uint8_t>(a);
            pryne_SplitUpper(S.allNotes, oldB);
            if (!S.preFlag && pryne_CountKeys(S.E) == 1 && pryne_CountKeys(S.F) == 1)
                S.mode = 1;
            return 50;
        }
        if (c - b <= 7) {
            const uint8_t r = pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), false);
            pryne_SetMode(1);
            return r == 1 ? 16 : r == 2 ? 18 : 2;
        }
        if (b - a > 12) {
            if (upperWideGap(b, c)) {
                pryne_SetMode(1);
                return 2;
            }
            if (!pryne_IsWideGap(c - b)) {
                pryne_SetMode(4);
                return 1;
            }
            pryne_SetMode(1);
            return 16;
        }
        if (upperWideGapLikeLast8(b, c)) {
            pryne_SetMode(1);
            return 2;
        }
        pryne_SetMode(4);
        return 1;
    }
    if (c - b <= 7)
        return threeVoiceCloseBass(a, b, c);
    pryne_SetMode(4);
    if (!S.preFlag && !pryne_L8Has(1) && a == S.vB)
        S.mode = 2;
    return 1;
}

uint8_t threeVoiceClose(int a, int b, int c)
{
    const uint8_t p = S.vcePat;
    if (p == 3 || p == 4)
        return 3;
    if (p == 10) {
        if (pryne_AnyKey(S.last8.group[1].notes)) {
            S.E = S.last8.group[1].notes;
            return pryne_SplitTop(S.allNotes);
        }
        return 3;
    }
    if (p == 6 || p == 8 || p == 9 || p == 11) {
        S.E = S.last8.group[1].notes;
        if (p == 8 || p == 9)
            pryne_SetKey(S.E, static_cast<uint8_t>(a));
        if (inKeys(S.E, b)) {
            if (!inKeys(S.E, c))
                return pryne_SplitTop(pryne_KeysOf(static_cast<uint8_t>(c)));
            pryne_ClearKeys(S.G);
            pryne_ClearKeys(S.F);
            return 50;
        }
        pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), true);
        return 50;
    }
    const uint8_t r = pryne_SplitUpper(S.allNotes, S.vB);
    const int nE = pryne_CountKeys(S.E);
    if (inKeys(S.E, a) && inKeys(S.E, b) && inKeys(S.E, c)) {
        if (nE == 3 && r == 51 && !pryne_AnyKey(S.G))
            pryne_SetMode(8);
    } else if (inKeys(S.E, a) && inKeys(S.E, b) && nE == 2) {
        pryne_SetMode(8);
    }
    return r;
}

uint8_t threeVoiceAboveBass(int a, int b, int c)
{
    const uint8_t p = S.vcePat;
    if (b - a > 7 && c - b <= 7) {
        S.E = pryne_KeysOf(static_cast<uint8_t>(a));
        pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), true);
        return 50;
    }
    if (b - a > 12 && c - b > 7 && !upperWideGap(b, c))
        return (p == 3 || p == 4 || p == 10) ? 6 : 10;
    if (b - a >= 8 && b - a <= 12 && c - b > 7 && !upperWideGap(b, c))
        return 6;
    if (b - a <= 7 && c - b <= 7)
        return threeVoiceClose(a, b, c);
    if (b - a <= 7 && c - b > 7 && !upperWideGapLikeLast8(b, c))
        return 6;
    if (p == 6 || p == 8 || p == 9 || p == 11) {
        S.D = S.last8.group[1].notes;
        if (p == 8 || p == 9)
            pryne_SetKey(S.D, static_cast<uint8_t>(a));
        return 8;
    }
    return 9;
}

}  // namespace

void pryne_TwoVoices()
{
    S.appendFlag = 0;
    pryne_OneVoice();
    if (S.vcePat == 0xFF)
        return;
    const int a = S.slot[0], b = S.slot[1];
    const int d = b - a;
    uint8_t code = 255;
    if (S.bassNoteFlag) {
        const uint8_t B = S.vB;
        pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
        pryne_SetKey(S.allNotes, B);
        S.slot[0] = B;
        if (b == B) {
            pryne_ClearKey(S.allNotes, static_cast<uint8_t>(b));
            code = 22;
            pryne_SetMode(1);
        } else if (pryne_CompareRegister(b, g1hi0()) == 4) {
            code = 20;
            pryne_SetMode(1);
        } else {
            pryne_SetMode(4);
            code = 21;
        }
        pryne_AssignTwoVoices(code, S.appendFlag);
        return;
    }
    switch (S.vcePat) {
    case 1:
        code = twoVoiceOne(a, b);
        break;
    case 2:
    case 12:
        if (d > 12) {
            code = 4;
            pryne_SetMode(1);
        } else if (lowBits() != 0) {
            const uint8_t r = pryne_CompareRegister(b, g1hi0());
            if (r == 4) {
                code = 4;
                pryne_SetMode(1);
            } else {
                pryne_SetChordMode();
                code = 12;
            }
        } else if (d <= 7) {
            pryne_SetChordMode();
            code = 12;
        } else {
            code = 4;
            pryne_SetMode(1);
        }
        break;
    case 3:
    case 4:
        if (d > 7) {
            code = pryne_IsWideGap(d) ? 3 : 1;
        } else {
            const uint8_t r = pryne_SplitPair(static_cast<uint8_t>(b), static_cast<uint8_t>(a), false);
            code = r == 1 ? 23 : r == 2 ? 2 : 3;
        }
        break;
    case 5:
    case 7:
        S.D = S.last8.group[1].notes;
        pryne_SetKey(S.D, S.vB);
        if (inKeys(S.D, b)) {
            code = 10;
        } else if (pryne_HighestKey(S.D, 0) >= b) {
            S.C = S.D;
            pryne_SetKey(S.C, static_cast<uint8_t>(b));
            code = 11;
        } else {
            code = 15;
        }
        pryne_SetMode(4);
        break;
    case 6:
    case 8:
    case 9:
    case 11:
        code = twoVoiceChord(a, b);
        break;
    case 10:
        if (d <= 7)
            code = 5;
        else if (!pryne_IsWideGap(d))
            code = 7;
        else
            code = (pryne_CountKeys(S.last8.group[3].notes) == 2 ||
                    (!pryne_HeldAtPre(static_cast<uint8_t>(a)) && !pryne_HeldAtPre(static_cast<uint8_t>(b))))
                       ? 6
                       : 7;
        break;
    case 0:
    case 13:
        if (d > 7)
            code = (pryne_IsWideGap(d) && S.decided) ? 13 : 4;
        else if (d >= 3)
            code = 14;
        else
            code = S.decided ? 14 : 4;
        break;
    default:
        break;
    }
    pryne_AssignTwoVoices(code, S.appendFlag);
}

void pryne_ThreeVoices()
{
    pryne_OneVoice();
    if (S.vcePat == 0xFF)
        return;
    const int a = S.slot[0], b = S.slot[1], c = S.slot[2];
    const uint8_t p = S.vcePat;
    if (S.bassNoteFlag) {
        pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
        S.slot[0] = S.vB;
        S.slot[1] = static_cast<uint8_t>(c);
        pryne_AssignThreeVoices(pryne_CompareRegister(c, g1hi0()) == 4 ? 53 : 54);
        return;
    }
    uint8_t code = 255;
    if (p == 2 || p == 5 || p == 7 || p == 11 || p == 12) {
        code = threeVoiceFromBass(a, b, c);
        if (code != 255) {
            pryne_AssignThreeVoices(code);
            return;
        }
    }
    if (p == 1 || p == 3 || p == 4 || p == 6 || p == 8 || p == 9 || p == 10 || p == 11 || p == 12) {
        code = threeVoiceAboveBass(a, b, c);
        if (code != 255) {
            pryne_AssignThreeVoices(code);
            return;
        }
    }
    if (p == 0 || p == 13) {
        const bool far = c - b > 7;
        if (b - a <= 7) {
            if (far)
                code = 12;
            else if (!pryne_L8Has(3) || (c - b != 6 && c - b != 7))
                code = 11;
            else
                code = c < pryne_X0(S.last8.group[3].lo) ? 11 : 12;
        } else if (!far) {
            code = 14;
        } else {
            const bool w = upperWideGap(b, c);
            if (b - a > 12) {
                code = w ? 2 : 16;
                pryne_SetMode(1);
            } else if (w) {
                code = 15;
            } else {
                code = 13;
                pryne_SetMode(4);
            }
        }
    }
    pryne_AssignThreeVoices(code);
}
