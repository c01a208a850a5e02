#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCE.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCESET.h"

namespace {

PryneState& S = pryne_St;

int low() { return pryne_Slot(0); }
int second() { return pryne_Slot(1); }
int third() { return pryne_Slot(2); }
int top() { return pryne_Slot(3); }
int subtop() { return pryne_Slot(4); }

// First note and every note at most 7 semitones above the last one taken.
PryneKeys lowCluster(const PryneKeys& N)
{
    PryneKeys r{};
    int prev = -1;
    for (int k = 0; k < 128; ++k) {
        if (!pryne_IsKeyOn(N, static_cast<uint8_t>(k)))
            continue;
        if (prev >= 0 && k - prev > 7)
            break;
        pryne_SetKey(r, static_cast<uint8_t>(k));
        prev = k;
    }
    return r;
}

void topSetAboveJ()
{
    S.H = pryne_KeysMinus(S.upperNotes, S.J);
}

void topSetAboveLowest()
{
    S.H = S.upperNotes;
    pryne_RemoveLowestKey(S.H);
}

bool octaveTopPair(bool strict)
{
    return top() - subtop() == 12 && (strict ? subtop() - low() > 12 : subtop() - low() >= 13);
}

uint8_t fourVoiceMelody()
{
    const int d = second() - low();
    uint8_t code = 255;
    if (d >= 13) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case 0:
            pryne_SetMode(1);
            return 0;
        case 1: code = 5; break;
        case 2: code = 2; break;
        default: code = 3; break;
        }
    } else if (d < 8 || third() - second() < 8) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case 0: code = 18; break;
        case 1: code = octaveTopPair(false) ? 26 : 19; break;
        case 2: code = 20; break;
        default: code = 21; break;
        }
    } else {
        topSetAboveLowest();
        switch (pryne_TopPairKind()) {
        case 2: code = 22; break;
        case 3: code = 23; break;
        default: code = 255; break;
        }
    }
    pryne_SetMode(4);
    return code;
}

uint8_t fourVoiceBass()
{
    const int d = second() - low();
    if (d >= 13) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case 0: return 40;
        case 1: return 41;
        case 2: pryne_SetMode(4); return 2;
        default: pryne_SetMode(4); return 0;
        }
    }
    if (d >= 8) {
        if (third() - second() <= 7 && top() - second() <= 12) {
            topSetAboveJ();
            switch (pryne_TopPairKind()) {
            case 0: pryne_SetMode(1); return 0;
            case 1: pryne_SetMode(1); return 1;
            case 3: pryne_SetMode(4); return 3;
            default: return 255;
            }
        }
        topSetAboveLowest();
        if (pryne_TopPairKind() == 2) {
            pryne_SetMode(4);
            return 6;
        }
        pryne_SetChordMode();
        return 7;
    }
    topSetAboveJ();
    switch (pryne_TopPairKind()) {
    case 0: {
        const uint8_t oldB = S.vB;
        S.vB = static_cast<uint8_t>(low());
        const uint8_t code = pryne_SplitUpper(S.upperNotes, oldB);
        if (pryne_AnyKey(S.E))
            pryne_SetChordMode();
        return code;
    }
    case 1:
        pryne_SetChordMode();
        return octaveTopPair(true) ? 24 : 5;
    case 2:
        pryne_SetChordMode();
        return 2;
    default:
        pryne_SetChordMode();
        return 3;
    }
}

uint8_t fourVoiceMid()
{
    if (third() - second() <= 7 && top() - second() <= 12) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case 1: return 9;
        case 2: return 255;
        default: return 8;
        }
    }
    topSetAboveLowest();
    const uint8_t p = S.vcePat;
    const uint8_t kind = pryne_TopPairKind();
    if (p == 6 || p == 8 || p == 9 || p == 11)
        return kind == 2 ? 16 : kind == 3 ? 17 : 255;
    if (p == 3 && third() - second() <= 12)
        return pryne_SplitUpper(S.allNotes, S.vB);
    return kind == 2 ? 6 : kind == 3 ? 7 : 255;
}

}  // namespace

uint8_t pryne_TopPairKind()
{
    const int n = pryne_CountKeys(S.H);
    if (n == 0)
        return 0;
    if (n == 1)
        return 1;
    if (n >= 3)
        return 3;
    const uint8_t t = pryne_NthHighestKey(S.H, 0), s = pryne_NthHighestKey(S.H, 1);
    if (!pryne_IsWideGap(t - s))
        return 3;
    const auto& g3 = S.last8.group[3];
    if (pryne_CountKeys(g3.notes) == 2 && pryne_IsWideGap(pryne_X0(g3.hi) - pryne_X0(g3.lo)))
        return 2;
    if (!pryne_HeldAtDelay(t) && !pryne_HeldAtDelay(s))
        return 2;
    return 3;
}

void pryne_FourVoices()
{
    pryne_OneVoice();
    if (S.vcePat == 0xFF)
        return;
    S.I = lowCluster(S.allNotes);
    S.J = lowCluster(S.upperNotes);
    const uint8_t p = S.vcePat;
    bool upperRules = p == 1 || p == 3 || p == 4 || p == 6 || p == 8 || p == 9 || p == 10 || p == 11 || p == 12;
    if (S.bassNoteFlag) {
        pryne_ClearKey(S.upperNotes, static_cast<uint8_t>(second()));
        const uint8_t code = pryne_SplitUpper(S.upperNotes, S.vB);
        if (code != 255) {
            pryne_AssignFourVoices(code);
            return;
        }
        upperRules = true;
    } else if (p == 2 || p == 5 || p == 7 || p == 11 || p == 12) {
        const uint8_t code = fourVoiceBass();
        if (code != 255) {
            pryne_AssignFourVoices(code);
            return;
        }
    }
    if (upperRules) {
        const int d = second() - low();
        uint8_t code = 255;
        if (d >= 13) {
            topSetAboveJ();
            static constexpr uint8_t kCodes[] = {8, 9, 10, 11};
            code = kCodes[pryne_TopPairKind() & 3];
        } else if (d >= 8) {
            code = fourVoiceMid();
        } else {
            S.H = pryne_KeysMinus(S.allNotes, S.I);
            switch (pryne_TopPairKind()) {
            case 0: code = pryne_SplitUpper(S.allNotes, S.vB); break;
            case 1: code = octaveTopPair(false) ? 25 : 13; break;
            case 2: code = 14; break;
            default: code = 15; break;
            }
        }
        if (code != 255) {
            pryne_AssignFourVoices(code);
            return;
        }
    }
    if (p == 0 || p == 13)
        pryne_AssignFourVoices(fourVoiceMelody());
}
