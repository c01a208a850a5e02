/*
 * Chooses how two or three held notes are shared out between bass, lower, upper and melody voices.
 * Each entry point first runs the one-voice analysis, which sets vcePat, then combines that
 * pattern with the gaps between the notes and the last8 voicing to reach a code, and hands the
 * code to the matching assign function. On the way the helpers write mode, chordVoice, carry and
 * the part key sets in pryne_St, so these must be set before the assign call. A kPatNone pattern
 * ends the work with nothing assigned.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_2VCE.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"

#include <cstdlib>

namespace {

PryneState& S = pryne_St;

int g1hi0() { return pryne_X0(S.last8.group[1].hi); }
int lowBits() { return pryne_Voiced(S.detectMode); }
// The range test comes before the narrowing cast; without it 300 would wrap to key 44.
bool inKeys(const PryneKeys& k, int n) { return n >= 0 && n < 128 && pryne_IsKeyOn(k, static_cast<uint8_t>(n)); }
void modeUnlessPre(uint8_t m)
{
    if (!S.preFlag)
        S.mode = m;
}

// Places b when a is the low voice. Unless the detect mode reads as voiced bass, the register
// comparison's answer is itself the code, and the last8 chord group is kept in chordVoice with
// appendFlag raised for the assign step. In voiced bass the gap alone decides.
uint8_t twoVoiceOne(int a, int b)
{
    if (lowBits() != kPryneVoicedBass) {
        const uint8_t r = pryne_CompareRegister(b, g1hi0());
        modeUnlessPre(r == kPryneRegLower ? kPryneModeClose : kPryneModeBassVoice);
        S.chordVoice = S.last8.group[1].notes;
        S.appendFlag = 1;
        return r;
    }
    // 48 with 55 is a gap of 7 and stays a pair in close mode; 48 with 56 makes b a melody.
    if (b - a > 7) {
        pryne_SetMode(kPryneModeBassVoice);
        return kTwoKeptBassLowerMelody;
    }
    pryne_SetMode(kPryneModeClose);
    return kTwoKeptBassLowerPair;
}

// Places b against the chord carried over from last8 group 1, trying in turn a chord of just one
// note, a new note over the bass, b above the whole chord, and b inside its range.
uint8_t twoVoiceChord(int a, int b)
{
    const uint8_t p = S.vcePat;
    const bool carried = p == kPatChordCarry || p == kPatUpperCarry;
    const auto& L1 = S.last8.group[1].notes;
    // When the old chord was nothing but a, there is no chord to measure b against, so the
    // two-note rule applies.
    if (inKeys(L1, a) && pryne_CountKeys(L1) == 1) {
        const uint8_t r = twoVoiceOne(a, b);
        if (lowBits() != kPryneVoicedBass && carried)
            pryne_SetKey(S.chordVoice, static_cast<uint8_t>(a));
        return r;
    }
    S.chordVoice = L1;
    if (carried)
        pryne_SetKey(S.chordVoice, static_cast<uint8_t>(a));
    const int h = pryne_HighestKey(S.chordVoice, kNoNote);
    const int B = S.vB;
    // A single chord note at least 5 above vB leaves b as a fresh melody over the bass. In the
    // carried patterns a has just been added, so a one-note set would be a itself and fail the
    // distance test.
    if (a == B && h != kNoNote && h >= B + 5 && pryne_CountKeys(S.chordVoice) == 1 &&
        !pryne_HeldAtPre(static_cast<uint8_t>(b))) {
        pryne_SetMode(kPryneModeBass);
        return kTwoTopMelody;
    }
    if (h != kNoNote && h < b) {
        // b lies above the whole chord here, so it is compared with the chord's top including an
        // added a, not with the raw group 1 top.
        const uint8_t r = pryne_CompareRegister(b, h);
        if (!S.preFlag && a != B && !(S.prevMode & kPryneModeChange))
            S.mode = kPryneModeBassVoice;
        S.appendFlag = 1;
        return r;
    }
    uint8_t result = kTwoKeptBassChordSet;
    // Here b is not above the chord's top. If it is not a member, carry receives the trimmed chord
    // plus b while chordVoice stays without b.
    if (!inKeys(S.chordVoice, b)) {
        pryne_ClearKeysAbove(S.chordVoice, static_cast<uint8_t>(b));
        S.carry = S.chordVoice;
        pryne_SetKey(S.carry, static_cast<uint8_t>(b));
        result = kTwoKeptBassCarrySet;
    }
    if (!S.preFlag && a != B)
        S.mode = kPryneModeBassVoice;
    return result;
}

// Tells whether b and c form a two-note melody. The gap must be 8, 9 or 12, so 10 and 11 fail;
// besides that, either the last eighth had two notes in group 3 or both notes are newly pressed.
bool upperWideGap(int b, int c)
{
    return pryne_IsWideGap(c - b) &&
           (pryne_CountKeys(S.last8.group[3].notes) == 2 ||
            (!pryne_HeldAtPre(static_cast<uint8_t>(b)) && !pryne_HeldAtPre(static_cast<uint8_t>(c))));
}

// The stricter form: two newly pressed notes are not enough without a two-note group 3 before
// them.
bool upperWideGapLikeLast8(int b, int c)
{
    return pryne_IsWideGap(c - b) && pryne_CountKeys(S.last8.group[3].notes) == 2;
}

// Decides whether c joins b as a lower pair or stands alone as melody, for three notes with both
// gaps at most 7. Evidence is tried in order: which keys changed together, then the last8 voicing,
// then distance. The early returns go through pryne_SetChordMode and so skip the change mode set
// at the end.
uint8_t threeVoiceCloseBass(int a, int b, int c)
{
    const auto& L8 = S.last8;
    const int B = S.vB;
    const auto pre = [](int n) { return pryne_HeldAtPre(static_cast<uint8_t>(n)); };
    const auto del = [](int n) { return pryne_HeldAtDelay(static_cast<uint8_t>(n)); };
    uint8_t r = kThreeBassLowerPair;
    bool decided = false;
    if (a == B && inKeys(L8.group[1].notes, b) && (!(S.mode & kPryneModeBassVoice) || !pre(a))) {
        // a and b were down at both earlier snapshots and c at neither, or the reverse. Either way
        // c moves apart from the other two, so it is melody.
        if (pre(a) && pre(b) && del(a) && del(b) && !pre(c) && !del(c)) {
            r = kThreeBassLowerMelody;
            decided = true;
        } else if (!pre(a) && !pre(b) && !del(a) && !del(b) && pre(c) && del(c)) {
            r = kThreeBassLowerMelody;
            decided = true;
        }
    }
    // Three keys were down before and c is the new one over a held a and b, so it is taken as a
    // moving melody note.
    if (!decided && S.preKeyNum == 3 && pre(a) && pre(b) && !pre(c)) {
        r = kThreeBassLowerMelody;
        decided = true;
    }
    // Without a group 3 there is no earlier upper voice to compare c with, so it stays in the pair
    // and only the mode depends on pryne_NewChordSet.
    if (!decided && !pryne_L8Has(3)) {
        if (!pryne_NewChordSet()) {
            pryne_SetChordMode();
            return kThreeBassLowerPair;
        }
        r = kThreeBassLowerPair;
        decided = true;
    }
    if (!decided) {
        const int top1 = pryne_Last8ChordTop();
        const int g3lo = L8.group[3].lo;
        const uint16_t prevPcs = pryne_LastChordPcs();
        const bool abInChord = ((prevPcs >> (a % 12)) & 1) && ((prevPcs >> (b % 12)) & 1);
        // c is within 7 of the old upper voice while a and b still belong to the previous chord,
        // so the harmony holds and c is melody.
        if (a == B && top1 < c && g3lo != kNoNote && std::abs(c - g3lo) <= 7 && abInChord) {
            r = kThreeBassLowerMelody;
        } else if (inKeys(L8.group[3].notes, c) && a == B && pryne_NewChordSet()) {
            r = kThreeBassLowerPair;
        } else {
            // Measures how far c has dropped below the old upper voice. With g3lo 72 and c 68 the
            // drop is 4: a chord top of 65 is only 3 away, so c joins the pair, while a top of 60
            // is 8 away and c stays melody. A missing group 3 note reads as 0, which makes the
            // drop negative and gives melody.
            const int I = pryne_X0(L8.group[3].lo) - c;
            if (I > 5 || (2 < I && I >= c - top1)) {
                pryne_SetChordMode();
                return kThreeBassLowerPair;
            }
            r = kThreeBassLowerMelody;
        }
    }
    pryne_SetMode(kPryneModeChange);
    return r;
}

// Sorts the bass-type patterns by gap: first b more than 7 above a, split again at an octave, then
// b close to a. Both gaps small is left to threeVoiceCloseBass.
uint8_t threeVoiceFromBass(int a, int b, int c)
{
    if (b - a > 7) {
        if (c - b <= 7 && b - a <= 12) {
            const int preTop = pryne_HighestKey(S.preKeys, kNoNote);
            // b was already held and c is either new or not the former top, so c is read as melody
            // over a and b.
            if (pryne_HeldAtPre(static_cast<uint8_t>(b)) &&
                (!pryne_HeldAtPre(static_cast<uint8_t>(c)) || c != preTop)) {
                pryne_SetMode(kPryneModeChange);
                return kThreeBassLowerMelody;
            }
            pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
            // The old value must be saved before a replaces it, because the split of the remaining
            // notes still takes it as reference.
            const uint8_t oldB = S.vB;
            S.vB = static_cast<uint8_t>(a);
            pryne_SplitUpper(S.allNotes, oldB);
            if (!S.preFlag && pryne_CountKeys(S.lowerPart) == 1 && pryne_CountKeys(S.melodyPart) == 1)
                S.mode = kPryneModeBass;
            return kSplitThreeParts;
        }
        // The octave case has returned, so b is more than 12 above a here: 36, 60, 64 treats the
        // upper two as a pair above a distant bass.
        if (c - b <= 7) {
            const uint8_t r = pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), false);
            pryne_SetMode(kPryneModeBass);
            return r == kPairTopMelody   ? kThreeBassUpperMelody
                   : r == kPairBothUpper ? kThreeBassUpperPair
                                         : kThreeBassMelodyPair;
        }
        if (b - a > 12) {
            if (upperWideGap(b, c)) {
                pryne_SetMode(kPryneModeBass);
                return kThreeBassMelodyPair;
            }
            if (!pryne_IsWideGap(c - b)) {
                pryne_SetMode(kPryneModeChange);
                return kThreeBassLowerMelody;
            }
            pryne_SetMode(kPryneModeBass);
            return kThreeBassUpperMelody;
        }
        if (upperWideGapLikeLast8(b, c)) {
            pryne_SetMode(kPryneModeBass);
            return kThreeBassMelodyPair;
        }
        pryne_SetMode(kPryneModeChange);
        return kThreeBassLowerMelody;
    }
    if (c - b <= 7)
        return threeVoiceCloseBass(a, b, c);
    pryne_SetMode(kPryneModeChange);
    // Runs after the change mode is set so that it can override it when a is vB and last8 had no
    // group 1.
    if (!S.preFlag && !pryne_L8Has(1) && a == S.vB)
        S.mode = kPryneModeBassVoice;
    return kThreeBassLowerMelody;
}

// Handles three notes with both gaps at most 7. Depending on the pattern it returns a fixed code,
// reuses last8 group 1 as the lower part and splits off what is not in it, or lets
// pryne_SplitUpper divide all notes afresh.
uint8_t threeVoiceClose(int a, int b, int c)
{
    const uint8_t p = S.vcePat;
    if (p == kPatBassMelody || p == kPatUnused4)
        return kThreeKeptBassUpperTriad;
    if (p == kPatMelodyOverChord) {
        if (pryne_AnyKey(S.last8.group[1].notes)) {
            S.lowerPart = S.last8.group[1].notes;
            return pryne_SplitTop(S.allNotes);
        }
        return kThreeKeptBassUpperTriad;
    }
    if (p == kPatHeldChord || p == kPatChordCarry || p == kPatUpperCarry || p == kPatRepeatBass) {
        S.lowerPart = S.last8.group[1].notes;
        // These patterns count a as part of the old chord, so it must be in lowerPart before b and
        // c are looked up there.
        if (p == kPatChordCarry || p == kPatUpperCarry)
            pryne_SetKey(S.lowerPart, static_cast<uint8_t>(a));
        if (inKeys(S.lowerPart, b)) {
            if (!inKeys(S.lowerPart, c))
                return pryne_SplitTop(pryne_KeysOf(static_cast<uint8_t>(c)));
            // All of b and c belong to the lower part, so parts left from an earlier step must be
            // emptied before the three-part code is returned.
            pryne_ClearKeys(S.upperPart);
            pryne_ClearKeys(S.melodyPart);
            return kSplitThreeParts;
        }
        pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), true);
        return kSplitThreeParts;
    }
    const uint8_t r = pryne_SplitUpper(S.allNotes, S.vB);
    const int nE = pryne_CountKeys(S.lowerPart);
    // Close mode is set when the split left all three notes low with no upper part, or just a and
    // b low.
    if (inKeys(S.lowerPart, a) && inKeys(S.lowerPart, b) && inKeys(S.lowerPart, c)) {
        if (nE == 3 && r == kSplitWideUpper && !pryne_AnyKey(S.upperPart))
            pryne_SetMode(kPryneModeClose);
    } else if (inKeys(S.lowerPart, a) && inKeys(S.lowerPart, b) && nE == 2) {
        pryne_SetMode(kPryneModeClose);
    }
    return r;
}

// Works through the gap combinations, returning as each is settled. What is left at the end is a b
// and c that pass as a melody pair 8, 9 or 12 apart, so the last step only chooses what lies under
// that pair.
uint8_t threeVoiceAboveBass(int a, int b, int c)
{
    const uint8_t p = S.vcePat;
    // 48, 58, 62 has gaps of 10 and 4: a becomes the whole lower part and b with c is split as a
    // pair.
    if (b - a > 7 && c - b <= 7) {
        S.lowerPart = pryne_KeysOf(static_cast<uint8_t>(a));
        pryne_SplitPair(static_cast<uint8_t>(c), static_cast<uint8_t>(b), true);
        return kSplitThreeParts;
    }
    // Beyond an octave under a single top note, the pattern decides whether a and b still share
    // the lower voice or each note gets its own.
    if (b - a > 12 && c - b > 7 && !upperWideGap(b, c))
        return (p == kPatBassMelody || p == kPatUnused4 || p == kPatMelodyOverChord) ? kThreeKeptBassLowerPairMelody
                                                                                     : kThreeKeptBassOneEach;
    if (b - a >= 8 && b - a <= 12 && c - b > 7 && !upperWideGap(b, c))
        return kThreeKeptBassLowerPairMelody;
    if (b - a <= 7 && c - b <= 7)
        return threeVoiceClose(a, b, c);
    if (b - a <= 7 && c - b > 7 && !upperWideGapLikeLast8(b, c))
        return kThreeKeptBassLowerPairMelody;
    if (p == kPatHeldChord || p == kPatChordCarry || p == kPatUpperCarry || p == kPatRepeatBass) {
        S.chordVoice = S.last8.group[1].notes;
        if (p == kPatChordCarry || p == kPatUpperCarry)
            pryne_SetKey(S.chordVoice, static_cast<uint8_t>(a));
        return kThreeKeptBassChordMelodyPair;
    }
    return kThreeKeptBassLowerMelodyPair;
}

}  // namespace

void pryne_TwoVoices()
{
    // Cleared before the pattern rules run, since twoVoiceOne and twoVoiceChord raise it for the
    // assign call below.
    S.appendFlag = 0;
    pryne_OneVoice();
    if (S.vcePat == kPatNone)
        return;
    const int a = S.slot[0], b = S.slot[1];
    const int d = b - a;
    uint8_t code = kPryneNoSet;
    if (S.bassNoteFlag) {
        const uint8_t B = S.vB;
        // a gives way to vB in both allNotes and the first slot. The local a and b keep the played
        // notes for the tests that follow.
        pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
        pryne_SetKey(S.allNotes, B);
        S.slot[0] = B;
        // b doubles vB, so the key just added is removed again and the bass stands alone.
        if (b == B) {
            pryne_ClearKey(S.allNotes, static_cast<uint8_t>(b));
            code = kTwoKeptBassAlone;
            pryne_SetMode(kPryneModeBass);
        } else if (pryne_CompareRegister(b, g1hi0()) == kPryneRegUpper) {
            code = kTwoKeptBassMelody;
            pryne_SetMode(kPryneModeBass);
        } else {
            pryne_SetMode(kPryneModeChange);
            code = kTwoKeptBassLower;
        }
        pryne_AssignTwoVoices(code, S.appendFlag);
        return;
    }
    switch (S.vcePat) {
    case kPatBassLower:
        code = twoVoiceOne(a, b);
        break;
    case kPatBass:
    case kPatRepeatBassOff:
        // Over an octave b is melody whatever the mode. Closer notes go by register, or in voiced
        // bass by gap, where 7 joins the lower voice and 8 is melody.
        if (d > 12) {
            code = kTwoTopMelody;
            pryne_SetMode(kPryneModeBass);
        } else if (lowBits() != kPryneVoicedBass) {
            const uint8_t r = pryne_CompareRegister(b, g1hi0());
            if (r == kPryneRegUpper) {
                code = kTwoTopMelody;
                pryne_SetMode(kPryneModeBass);
            } else {
                pryne_SetChordMode();
                code = kTwoTopLowerVoice;
            }
        } else if (d <= 7) {
            pryne_SetChordMode();
            code = kTwoTopLowerVoice;
        } else {
            code = kTwoTopMelody;
            pryne_SetMode(kPryneModeBass);
        }
        break;
    case kPatBassMelody:
    case kPatUnused4:
        if (d > 7) {
            code = pryne_IsWideGap(d) ? kTwoKeptBassMelodyPair : kTwoKeptBassLowerMelody;
        } else {
            const uint8_t r = pryne_SplitPair(static_cast<uint8_t>(b), static_cast<uint8_t>(a), false);
            code = r == kPairTopMelody   ? kTwoKeptBassUpperMelody
                   : r == kPairBothUpper ? kTwoKeptBassUpperPair
                                         : kTwoKeptBassMelodyPair;
        }
        break;
    case kPatBassBelow:
    case kPatBassBelowChord:
        S.chordVoice = S.last8.group[1].notes;
        // vB counts as a chord member here, so b is looked up in the last chord together with it.
        pryne_SetKey(S.chordVoice, S.vB);
        if (inKeys(S.chordVoice, b)) {
            code = kTwoBassUnderChordSet;
        } else if (pryne_HighestKey(S.chordVoice, 0) >= b) {
            S.carry = S.chordVoice;
            pryne_SetKey(S.carry, static_cast<uint8_t>(b));
            code = kTwoBassUnderCarrySet;
        } else {
            code = kTwoBassUnderChordMelody;
        }
        pryne_SetMode(kPryneModeChange);
        break;
    case kPatHeldChord:
    case kPatChordCarry:
    case kPatUpperCarry:
    case kPatRepeatBass:
        code = twoVoiceChord(a, b);
        break;
    case kPatMelodyOverChord:
        if (d <= 7)
            code = kTwoUpperPairOverChord;
        else if (!pryne_IsWideGap(d))
            code = kTwoUpperMelodyOverChord;
        else
            code = (pryne_CountKeys(S.last8.group[3].notes) == 2 ||
                    (!pryne_HeldAtPre(static_cast<uint8_t>(a)) && !pryne_HeldAtPre(static_cast<uint8_t>(b))))
                       ? kTwoMelodyPairOverChord
                       : kTwoUpperMelodyOverChord;
        break;
    case kPatMelody:
    case kPatUpperVoice:
        // A gap of 3 to 7 makes an upper pair at once; 1 or 2 needs decided to be set, and so does
        // a wide gap of 8, 9 or 12 to count as a melody pair.
        if (d > 7)
            code = (pryne_IsWideGap(d) && S.decided) ? kTwoMelodyPair : kTwoTopMelody;
        else if (d >= 3)
            code = kTwoUpperPair;
        else
            code = S.decided ? kTwoUpperPair : kTwoTopMelody;
        break;
    default:
        break;
    }
    pryne_AssignTwoVoices(code, S.appendFlag);
}

void pryne_ThreeVoices()
{
    pryne_OneVoice();
    if (S.vcePat == kPatNone)
        return;
    const int a = S.slot[0], b = S.slot[1], c = S.slot[2];
    const uint8_t p = S.vcePat;
    if (S.bassNoteFlag) {
        pryne_ClearKey(S.allNotes, static_cast<uint8_t>(a));
        // vB and the top note fill the first two slots, and the code rests on the register of c
        // alone; b has no say.
        S.slot[0] = S.vB;
        S.slot[1] = static_cast<uint8_t>(c);
        pryne_AssignThreeVoices(pryne_CompareRegister(c, g1hi0()) == kPryneRegUpper ? kThreeKeptBassMelody
                                                                                   : kThreeKeptBassLower);
        return;
    }
    uint8_t code = kPryneNoSet;
    if (p == kPatBass || p == kPatBassBelow || p == kPatBassBelowChord || p == kPatRepeatBass ||
        p == kPatRepeatBassOff) {
        code = threeVoiceFromBass(a, b, c);
        if (code != kPryneNoSet) {
            pryne_AssignThreeVoices(code);
            return;
        }
    }
    // The two repeat-bass patterns are in both lists, so they get here only if the first helper
    // gave no code.
    if (p == kPatBassLower || p == kPatBassMelody || p == kPatUnused4 || p == kPatHeldChord || p == kPatChordCarry ||
        p == kPatUpperCarry || p == kPatMelodyOverChord || p == kPatRepeatBass || p == kPatRepeatBassOff) {
        code = threeVoiceAboveBass(a, b, c);
        if (code != kPryneNoSet) {
            pryne_AssignThreeVoices(code);
            return;
        }
    }
    if (p == kPatMelody || p == kPatUpperVoice) {
        const bool far = c - b > 7;
        if (b - a <= 7) {
            if (far)
                code = kThreeUpperPairMelody;
            else if (!pryne_L8Has(3) || (c - b != 6 && c - b != 7))
                code = kThreeUpperTriad;
            else
                code = c < pryne_X0(S.last8.group[3].lo) ? kThreeUpperTriad : kThreeUpperPairMelody;
        } else if (!far) {
            code = kThreeLowerUpperPair;
        } else {
            const bool w = upperWideGap(b, c);
            if (b - a > 12) {
                code = w ? kThreeBassMelodyPair : kThreeBassUpperMelody;
                pryne_SetMode(kPryneModeBass);
            } else if (w) {
                code = kThreeLowerMelodyPair;
            } else {
                code = kThreeLowLowerMelody;
                pryne_SetMode(kPryneModeChange);
            }
        }
    }
    // A pattern outside the three groups arrives here with kPryneNoSet still in code, and it is
    // passed on as it is.
    pryne_AssignThreeVoices(code);
}
