/*
 * Decides how the keys of the present step are voiced and stores the result as a pattern in
 * S.vcePat, often with a mode in S.mode. pryne_OneVoice clears the pattern and branches by place
 * in the bar; the branch then looks at what the last voicing held and at the distance of the
 * lowest key from the last bass, B(), and from the top of the last eighth's group 1. Helpers
 * called in a row test none() to see whether an earlier one has chosen, so their order sets their
 * priority. All state is the shared pryne_St.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"

#include <cstdlib>
#include <initializer_list>

namespace {

PryneState& S = pryne_St;

// Shorthands for the rule texts.
int low() { return pryne_Slot(0); }
int second() { return pryne_Slot(1); }
int top() { return pryne_Slot(3); }
int subtop() { return pryne_Slot(4); }
int count() { return S.keyOnNum; }
int B() { return S.vB; }
// What the last voicing held: bass alone, upper voices, or a lower chord voice.
int lowBits() { return pryne_Voiced(S.detectMode); }
int g1hi0() { return pryne_X0(S.last8.group[1].hi); }
bool none() { return S.vcePat == kPatNone; }
// This form leaves the mode as it stands, which a caller may rely on after setting it itself.
void pat(uint8_t p) { S.vcePat = p; }
void pat(uint8_t p, uint8_t m)
{
    S.vcePat = p;
    pryne_SetMode(m);
}
// Writes S.mode directly, without pryne_SetMode, and leaves it alone while preFlag is set.
void modeUnlessPre(uint8_t m)
{
    if (!S.preFlag)
        S.mode = m;
}
// Takes an int and checks the range because callers pass sums such as B() + 7, which can leave
// 0..127 and would wrap in a cast.
bool inL8g1(int n) { return n >= 0 && n < 128 && pryne_IsKeyOn(S.last8.group[1].notes, static_cast<uint8_t>(n)); }
int lowPc() { return low() % 12; }
int prevRootPc() { return pryne_LowestPc(S.lastChord.root); }
bool lowPcIn(uint16_t pcs) { return (pcs >> lowPc()) & 1; }
bool newAtAny(std::initializer_list<int> is)
{
    for (int i : is)
        if (pryne_NewAtInterval(i))
            return true;
    return false;
}
bool hasAtAny(std::initializer_list<int> is)
{
    for (int i : is)
        if (pryne_HasAtInterval(i))
            return true;
    return false;
}
bool topGapIsWide() { return pryne_IsWideGap(top() - subtop()); }
// Fills S.carry with the last eighth's group 1 plus the present lowest key. It goes before the two
// carry patterns, so that the carried set belongs to the step that chose them.
void carryWithLow()
{
    S.carry = S.last8.group[1].notes;
    pryne_SetKey(S.carry, static_cast<uint8_t>(low()));
}
// Lower upper-voice note of L8: g2.lo, or g3.lo when that is none, read as x0.
int l8UpperLow23()
{
    const auto& L8 = S.last8;
    return pryne_X0(L8.group[2].lo != kNoNote ? L8.group[2].lo : L8.group[3].lo);
}
// Like l8UpperLow23, but group 3 comes first and group 2 is the substitute.
int l8UpperLow32()
{
    const auto& L8 = S.last8;
    return pryne_X0(L8.group[3].lo != kNoNote ? L8.group[3].lo : L8.group[2].lo);
}
// The previous root's fifth, or its seventh with a new third above the bass.
bool bassMoveToNewChord()
{
    // With a previous root of C, a lowest key G needs a newly struck fifth above it, and a B flat
    // or B needs a new third.
    const int r = prevRootPc();
    const int pc = lowPc();
    return (pc == (r + 7) % 12 && pryne_NewAtInterval(7)) ||
           ((pc == (r + 10) % 12 || pc == (r + 11) % 12) && newAtAny({3, 4}));
}

// Looks for signs that the lowest key is a melody note over a chord that goes on, or else a bass
// after all. It may leave the pattern at none, and upper() then carries on with its own rules.
void melodyCheck()
{
    if (pryne_HeldAtPre(static_cast<uint8_t>(low()))) {
        pat(kPatMelodyOverChord);
        return;
    }
    const auto& L8 = S.last8;
    if (S.mode & kPryneModeChange) {
        const bool far = second() - low() > 7;
        if (pryne_L8Has(0) && pryne_L8Has(1) && !pryne_L8Has(2) &&
            pryne_CountKeys(L8.group[1].notes) == 1) {
            if (count() < 2 || far || low() - B() > 12)
                pat(kPatMelodyOverChord);
            else
                pat(kPatBass, kPryneModeBass);
        }
        // Reached with no choice yet: two or more close keys within an octave of the last bass
        // that bring in a pitch foreign to the last chord are taken as a new bass.
        if (none() && count() >= 2 && !far && low() - B() <= 12 &&
            !pryne_IsPcSubset(pryne_KeysToPcMask(S.keyOn), pryne_LastChordWithTensions()))
            pat(kPatBass, kPryneModeBass);
    }
    if (none() && (pryne_L8Has(2) || pryne_L8Has(3))) {
        const int x0 = l8UpperLow23();
        const int h = low() - g1hi0();
        // True when the key is at least as far from the top of group 1 as from the upper voice.
        // With tops at 60 and 72, key 66 has 6 on both sides and passes.
        if (h >= x0 - low()) {
            if (count() == 1) {
                pat(kPatMelodyOverChord);
            } else {
                const int n23 = pryne_CountKeys(L8.group[2].notes) + pryne_CountKeys(L8.group[3].notes);
                // With several keys down, the old upper voices must have been a single note and
                // the key within a fifth of group 1.
                if (n23 == 1 && h <= 7)
                    pat(kPatMelodyOverChord);
            }
        }
    }
}

// Looks for a bass that has moved up into a new chord. The first part needs a key less than an
// octave above the last bass that was not already held; the second applies on strong beats and
// needs a pitch foreign to the last chord.
void bassCheck()
{
    if (!S.preFlag && low() < B() + 12 && !pryne_HeldAtPre(static_cast<uint8_t>(low())) &&
        bassMoveToNewChord()) {
        if (pryne_NewChordSet()) {
            pat(kPatBass);
            // Written directly, as preFlag is known to be clear here.
            S.mode = kPryneModeChange;
        } else if (count() == 2 && S.strong) {
            pat(kPatBass);
            S.mode = kPryneModeBass;
        }
    }
    if (none() && S.strong) {
        if (!lowPcIn(pryne_LastChordWithTensions()) &&
            (low() <= B() + 7 || (pryne_NewChordSet() && top() - low() > 12)))
            pat(kPatBass, kPryneModeChange);
    }
}

// Handles a lowest key above the top of group 1. Bass evidence is tried first, then melody, then
// plain distance; the carry at the end makes sure that some pattern is chosen.
void upper()
{
    bassCheck();
    if (none())
        melodyCheck();
    if (!none())
        return;
    const int d = low() - g1hi0();
    // More than 16 semitones above the chord is melody outright. From 10 to 16 it also takes an
    // upper voice in the last eighth that lay no more than 7 above the key.
    if (d == 0 || d > 9) {
        if (d > 16)
            pat(kPatMelodyOverChord);
        else if ((pryne_L8Has(2) || pryne_L8Has(3)) && low() >= l8UpperLow32() - 7)
            pat(kPatMelodyOverChord);
    }
    if (none() && d >= 1 && d <= 9 && S.strong && low() - B() == 13) {
        const uint16_t iv = S.lastChord.intervals;
        if (iv != 0x009 && iv != 0x049 && iv != 0x249)
            pat(kPatBass, kPryneModeBass);
    }
    if (none()) {
        carryWithLow();
        pat(kPatUpperCarry, kPryneModeBassVoice);
    }
}

// Handles a lowest key inside the range of the last chord. A key that the chord already held keeps
// the chord, unless the mode is close and either its low cluster leaves the chord or a gap of more
// than 7 sets the key apart as a bass.
void inChord()
{
    const uint8_t lo = static_cast<uint8_t>(low());
    if (inL8g1(lo)) {
        if (!pryne_IsPcSubset(pryne_LowClusterPcs(), pryne_LastChordWithTensions()) && (S.mode & kPryneModeClose))
            pat(kPatBass, kPryneModeChange);
        else if (second() - low() > 7 && (S.mode & kPryneModeClose))
            pat(kPatBass, kPryneModeBass);
        else
            pat(kPatHeldChord);
        return;
    }
    // Covers a key 11 above the last bass that belongs to the old chord's range but lies under its
    // lowest delayed key: it counts as a bass of its own.
    const uint8_t b = pryne_LowestKey(S.delayKeys, kNoNote);
    if (low() - B() == 11 && inL8g1(b) && low() < b) {
        pat(kPatBass, kPryneModeBass);
    } else if (S.mode & kPryneModeClose) {
        pat(kPatBass, second() - low() > 7 ? 1 : 4);
    } else {
        carryWithLow();
        pat(kPatChordCarry, kPryneModeBassVoice);
    }
}

// Handles a key under the last bass. Away from the fourth, the pattern depends on whether the last
// voicing held a chord, so that the new note can go beneath it.
void below()
{
    if (!pryne_FourthBelowBass()) {
        if (S.mode & kPryneModeChange)
            pat(kPatBass, kPryneModeBass);
        else
            pat(lowBits() == kPryneVoicedChord ? kPatBassBelowChord : kPatBassBelow, kPryneModeChange);
        return;
    }
    // A fourth below with a third or fifth over it stands as a bass in its own right. Without them
    // bassNoteFlag marks the step, and the mode becomes change.
    if (hasAtAny({3, 4, 7})) {
        pat(kPatBass, kPryneModeBass);
    } else {
        S.bassNoteFlag = 1;
        pat(kPatBass, kPryneModeChange);
    }
}

// On a strong beat a key up to 2 semitones above the last bass, or anywhere below it, is the bass.
// Above that the rules follow what the last voicing held: bass alone, upper voices, or a chord.
void strongBeat()
{
    if (low() <= B() + 2) {
        pat(kPatBass, kPryneModeBass);
        return;
    }
    if (lowBits() == kPryneVoicedBass) {
        if (low() > B() + 12) {
            pat(kPatMelody);
            return;
        }
        if (count() > 2 && !pryne_HeldAtDelay(static_cast<uint8_t>(B()))) {
            // With four or more keys the mode is set before the gap is tested, so it still stands
            // if a wide gap leads on to kPatBassMelody, which sets none.
            if (count() != 3)
                pryne_SetMode(kPryneModeChange);
            if (!topGapIsWide()) {
                pat(kPatBass, kPryneModeChange);
                return;
            }
        }
        if ((S.prevMode & kPryneModeChange) && low() > B() + 7)
            pat(kPatBassMelody);
        else
            pat(kPatBassLower, kPryneModeBassVoice);
        return;
    }
    if (lowBits() == kPryneVoicedUpper) {
        if (low() > B() + 7 && pryne_CompareRegister(low(), g1hi0()) != kPryneRegLower)
            pat(kPatBassMelody);
        else
            pat(kPatBass, kPryneModeBass);
        return;
    }
    if (low() > g1hi0()) {
        upper();
        return;
    }
    // Tensions count as part of the last chord when the bass sits on its root. The root != 0 test
    // keeps a chord without a root from matching by chance.
    const bool bassOnRoot = B() != kNoNote && (B() % 12) == prevRootPc() && S.lastChord.root != 0;
    const uint16_t P = bassOnRoot ? pryne_LastChordWithTensions() : pryne_LastChordPcs();
    if (!lowPcIn(P) || (pryne_NewChordSet() && !(S.mode & kPryneModeClose))) {
        pat(kPatBass, kPryneModeBass);
        return;
    }
    // A new third or fifth above a key that was not held before points to a new chord on that key,
    // even though the key belongs to the old one.
    if (!S.preFlag && !(S.mode & kPryneModeClose) && !pryne_HeldAtPre(static_cast<uint8_t>(low())) &&
        newAtAny({7, 3, 4}))
        pat(kPatBass, kPryneModeChange);
    if (none())
        inChord();
}

// Used when the last voicing held upper voices. A key within 2 semitones of the old bass, on
// either side, continues the bass line; a lower one is a new bass or goes to below().
void onBeatMelody()
{
    if (std::abs(low() - B()) <= 2) {
        pat(kPatBass, kPryneModeBass);
        return;
    }
    if (low() < B() - 2) {
        if (!pryne_NewChordSet())
            below();
        else
            pat(kPatBass, kPryneModeChange);
        return;
    }
    // Several keys lying between the bass and the old upper notes form a lower voice. A third,
    // fourth or fifth over the lowest key makes the mode close.
    if (low() <= B() + 12 && low() < pryne_Last8UpperLowest() && count() != 1) {
        pat(kPatBassLower);
        modeUnlessPre(hasAtAny({3, 4, 5, 7}) ? kPryneModeClose : kPryneModeBassVoice);
        return;
    }
    if (pryne_CompareRegister(low(), g1hi0()) == kPryneRegLower)
        pat(kPatBassLower, kPryneModeBassVoice);
    else
        pat(kPatBassMelody);
}

// The opening both upper-voice steps share: above the lower voice, or a
// chord-change step. True when it chose the pattern.
bool upperOpening()
{
    // On false no pattern has been set, and the caller must go on to its own rules.
    const auto& L8 = S.last8;
    if (low() > g1hi0()) {
        upper();
        return true;
    }
    if (!(S.mode & kPryneModeChange))
        return false;
    if (pryne_HeldAtPre(static_cast<uint8_t>(low())) && !S.preFlag) {
        pat(kPatHeldChord);
        return true;
    }
    if (count() > 1) {
        // Both callers come here with a key more than 2 above the last bass, so this covers
        // distances of 3 to 7.
        if (low() != B() && low() - B() <= 7) {
            pat(kPatBass, kPryneModeChange);
            return true;
        }
    } else if (low() == g1hi0() || (pryne_L8Has(3) && low() >= pryne_X0(L8.group[3].lo) - 4)) {
        pat(kPatMelodyOverChord);
        return true;
    }
    return false;
}

// Handles a key above the old bass when a chord was held, on a beat that is not strong. The checks
// for a new bass come before the test for a held chord key, since a key can meet both.
void onBeatUpper()
{
    if (upperOpening())
        return;
    const uint8_t lo = static_cast<uint8_t>(low());
    if (!S.preFlag && low() < B() + 12 && !(S.mode & kPryneModeClose) && !pryne_HeldAtPre(lo) &&
        bassMoveToNewChord()) {
        pat(kPatBass);
        S.mode = kPryneModeChange;
        return;
    }
    // The bass moves up a fourth while the old fifth belongs to the chord: from 48 to 53 with 55
    // in group 1 and a new 57, a third above 53, the key 53 is the new bass.
    if (low() - B() == 5 && inL8g1(B() + 7) && newAtAny({3, 4, 7, 12})) {
        pat(kPatBass, kPryneModeBass);
        return;
    }
    if (inL8g1(lo)) {
        if (!pryne_IsPcSubset(pryne_LowClusterPcs(), pryne_LastChordWithTensions()) && (S.mode & kPryneModeClose))
            pat(kPatBass, kPryneModeChange);
        else if (second() - low() > 7 && (S.mode & kPryneModeClose))
            pat(kPatBass, kPryneModeBass);
        else
            pat(kPatHeldChord);
        return;
    }
    if (S.prevMode & kPryneModeClose) {
        pat(kPatBass);
        modeUnlessPre(second() - low() < 8 ? kPryneModeChange : kPryneModeBass);
        return;
    }
    // Nothing spoke for a new bass, so the key joins the old chord.
    carryWithLow();
    pat(kPatChordCarry, kPryneModeBassVoice);
}

void onBeat()
{
    if (lowBits() == kPryneVoicedUpper) {
        onBeatMelody();
        return;
    }
    if (lowBits() != kPryneVoicedBass) {
        if (low() == B())
            pat(kPatRepeatBass);
        else if (low() < B() - 2)
            pryne_NewChordSet() ? pat(kPatBass, kPryneModeChange) : below();
        else if (low() > B() + 2)
            onBeatUpper();
        else
            pat(kPatBass, kPryneModeBass);
        return;
    }
    // From here the last voicing was a bass alone. A key more than an octave up is melody, while
    // three keys with a close top pair and the old bass released count as a new chord; what is
    // left becomes a lower voice over the bass.
    if (low() < B() - 2) {
        below();
    } else if (low() <= B() + 2) {
        pat(kPatBass, kPryneModeBass);
    } else if (low() > B() + 12) {
        pat(kPatBassMelody);
    } else if (count() == 3 && !pryne_HeldAtDelay(static_cast<uint8_t>(B())) && !topGapIsWide()) {
        pat(kPatBass, kPryneModeChange);
    } else if ((S.prevMode & kPryneModeChange) && low() > B() + 7) {
        pat(kPatBassMelody);
    } else {
        pat(kPatBassLower, kPryneModeBassVoice);
    }
}

// B = B2 while neither two eighths ago nor L8 used group 1.
bool lowerVoiceAbsent(bool needLowPart)
{
    const uint8_t h2 = S.vflagsHist2;
    if (B() != S.bassNote2)
        return false;
    // Asks in addition that some group was in use two eighths ago, so that silence does not pass
    // for a missing lower voice.
    if (needLowPart && (h2 & kPryneAllGroups) == 0)
        return false;
    return !(h2 & kPryneLowerBit) && !(S.last8.flags & kPryneLowerBit);
}

void offBeatMelody()
{
    if (low() == B()) {
        pat(kPatRepeatBassOff);
        return;
    }
    if (low() < B()) {
        if (pryne_NewChordSet()) {
            pat(kPatBass);
        } else if (pryne_FourthBelowBass()) {
            S.bassNoteFlag = 1;
            pat(kPatBass);
        } else {
            pat(kPatBassBelow);
        }
        // Applies to all three choices above, whichever pattern was taken.
        pryne_SetMode(kPryneModeChange);
        return;
    }
    if (low() <= B() + 2) {
        if (lowerVoiceAbsent(true) || S.newChordMark == 0x11)
            pat(kPatBass, kPryneModeChange);
        else
            pat(kPatBassLower, kPryneModeBassVoice);
        return;
    }
    if (low() <= B() + 7 && low() < pryne_Last8UpperLowest() && count() != 1) {
        const bool d = newAtAny({3, 4, 7, 12});
        const uint8_t m = hasAtAny({3, 4, 5, 7}) ? kPryneModeClose : kPryneModeBassVoice;
        // A new chord, or a fresh third, fifth or octave outside a Pre step and off beat 0, can
        // turn a lower voice into a bass; that also needs the lower voice to have been absent, a
        // high newChordMark or change mode.
        if (pryne_NewChordSet() || (!S.preFlag && d && S.beat != 0)) {
            if (lowerVoiceAbsent(false) || S.newChordMark > 15 || (S.mode & kPryneModeChange)) {
                pat(kPatBass, kPryneModeChange);
            } else {
                pat(kPatBassLower);
                S.mode = m;   // made during a Pre step too
            }
        } else {
            pat(kPatBassLower);
            modeUnlessPre(m);
        }
        return;
    }
    if (pryne_CompareRegister(low(), g1hi0()) == kPryneRegLower)
        pat(kPatBassLower, kPryneModeBassVoice);
    else
        pat(kPatBassMelody);
}

// The counterpart of onBeatUpper off the beat. A key that the last chord held keeps that chord
// whatever the mode, so a new bass needs stronger signs here.
void offBeatUpper()
{
    if (upperOpening())
        return;
    const uint8_t lo = static_cast<uint8_t>(low());
    if (low() - B() == 5 && inL8g1(B() + 7) && newAtAny({3, 4, 7, 12})) {
        pat(kPatBass, kPryneModeBass);
        return;
    }
    if (inL8g1(lo)) {
        pat(kPatHeldChord);
        return;
    }
    // With no upper voice in the last eighth, a single key 1 or 2 semitones under the chord's top,
    // such as 59 under 60, is heard as a melody step.
    const int below1 = g1hi0() - low();
    if (count() == 1 && (below1 == 1 || below1 == 2)) {
        if (!(pryne_L8Has(2) || pryne_L8Has(3)) || l8UpperLow23() - low() < low() - g1hi0()) {
            pat(kPatMelodyOverChord);
            return;
        }
    }
    if (S.newChordMark > 15) {
        pat(kPatBass, kPryneModeChange);
        return;
    }
    carryWithLow();
    pat(kPatChordCarry, kPryneModeBassVoice);
}

void offBeat()
{
    if (lowBits() == kPryneVoicedUpper) {
        offBeatMelody();
        return;
    }
    if (lowBits() != kPryneVoicedBass) {
        if (low() == B()) {
            pat(kPatRepeatBass);
        } else if (low() > B() + 2) {
            offBeatUpper();
        } else if (low() > B()) {
            pat(kPatBass, kPryneModeBass);
        } else if (pryne_NewChordSet()) {
            pat(kPatBass, kPryneModeChange);
        } else if (pryne_FourthBelowBass()) {
            // The flag marks a bass reached from just below or a fourth below, and pryne_OneVoice
            // clears it at the start of the next call.
            S.bassNoteFlag = 1;
            pat(kPatBass, kPryneModeChange);
        } else if (pryne_JustBelowBass()) {
            S.bassNoteFlag = 1;
            pat(kPatBass);
        } else {
            pat(kPatBassBelowChord);
            const int d = B() - low();
            modeUnlessPre((d == 1 || d == 2)                                    ? kPryneModeBass
                          : (S.prevMode & (kPryneModeBass | kPryneModeChange)) ? kPryneModeChange
                                                                                : kPryneModeBassVoice);
        }
        return;
    }
    // Again the last voicing was a bass alone. Melody needs more than 16 semitones here, against
    // 12 on the beat, so a wider range stays with the accompaniment.
    if (low() < B()) {
        if (pryne_FourthBelowBass()) {
            S.bassNoteFlag = 1;
            pat(kPatBass, kPryneModeChange);
        } else if (pryne_JustBelowBass()) {
            S.bassNoteFlag = 1;
            pat(kPatBass);
        } else {
            pat(kPatBassBelow, kPryneModeChange);
        }
    } else if (low() == B()) {
        pat(kPatRepeatBassOff, kPryneModeBass);
    } else if (low() > B() + 16) {
        pat(kPatBassMelody);
    } else if (pryne_NewChordSet() && !pryne_HeldAtDelay(static_cast<uint8_t>(B()))) {
        pat(kPatBass, kPryneModeChange);
    } else {
        pat(kPatBassLower, kPryneModeBassVoice);
    }
}

// A new bar favours a fresh bass, and the mode is set for whichever pattern follows. Up to key 60
// an octave above the last bass is still bass, above 60 less than a fifth: over 48, key 60 passes
// at once, while 61 goes on to the next tests. What matches none of them is melody.
void barStart()
{
    const auto& L8 = S.last8;
    pryne_SetMode(kPryneModeBass);
    const bool g1 = pryne_L8Has(1), g2 = pryne_L8Has(2), g3 = pryne_L8Has(3);
    if (low() == B() || (low() <= 60 && low() <= B() + 12) || (low() > 60 && low() < B() + 7) ||
        (g2 && pryne_X0(L8.group[2].hi) > low() + 12)) {
        pat(kPatBass);
        return;
    }
    if ((g3 && !g2 && pryne_X0(L8.group[3].lo) > low() + 12) || (!g2 && !g3 && low() <= 60) ||
        (g1 && count() >= 2 && g1hi0() + 7 >= low())) {
        pat(kPatBass);
        return;
    }
    pat(kPatMelody);
}

}  // namespace

void pryne_OneVoice()
{
    S.vcePat = kPatNone;   // the analysis always starts from "none"
    S.bassNoteFlag = 0;
    // With no key down the pattern stays at none.
    if (low() == kNoNote)
        return;
    // Must come before the branches below, which measure distances from B(). With no last bass to
    // compare, one or two keys above 60 in the upper register are melody and anything else starts
    // a bass.
    if (B() == kNoNote) {
        if (low() > 60 && count() < 3 && pryne_CompareRegister(low(), g1hi0()) == kPryneRegUpper)
            pat(kPatMelody);
        else
            pat(kPatBass, kPryneModeBass);
        return;
    }
    if (!pryne_IsBarStart()) {
        // The off beat is tested before S.strong, so a strong step that is off the beat follows
        // the off-beat rules.
        if (pryne_IsOffBeat())
            offBeat();
        else if (S.strong)
            strongBeat();
        else
            onBeat();
        return;
    }
    barStart();
}
