/*
 * Finds the set code of the four-voice analysis and passes it to pryne_AssignFourVoices. The
 * one-voice pattern selects the rules: lowest note as bass, kept bass with the held notes, or a
 * chord without bass. Each rule set first sorts by the gap between the two lowest notes, under 8,
 * 8 to 12, or 13 and more semitones. It then puts the notes above a cluster or above the lowest
 * upper note into S.topSet, which must be filled before pryne_TopPairKind classifies it. Some
 * rules also set the mode or leave the division to pryne_SplitUpper.
 */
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
// Slot 4 is read as a note under slot 3, as the octave test below shows, so the slots do not
// simply ascend.
int subtop() { return pryne_Slot(4); }

// First note and every note at most 7 semitones above the last one taken.
PryneKeys lowCluster(const PryneKeys& N)
{
    PryneKeys r{};
    int prev = -1;
    for (int k = 0; k < 128; ++k) {
        if (!pryne_IsKeyOn(N, static_cast<uint8_t>(k)))
            continue;
        // The gap runs from note to note, so a cluster can span more than an octave. 48 55 62 71
        // has steps of 7, 7 and 9: the first three are taken and the search ends at 71.
        if (prev >= 0 && k - prev > 7)
            break;
        pryne_SetKey(r, static_cast<uint8_t>(k));
        prev = k;
    }
    return r;
}

// Needs S.upperCluster from pryne_FourVoices; the top set is empty when the cluster holds all
// upper notes.
void topSetAboveJ()
{
    S.topSet = pryne_KeysMinus(S.upperNotes, S.upperCluster);
}

void topSetAboveLowest()
{
    S.topSet = S.upperNotes;
    pryne_RemoveLowestKey(S.topSet);
}

bool octaveTopPair(bool strict)
{
    // 72 and 84 over a lowest note of 59 pass with 13 semitones below the pair; over 60 the
    // distance is 12 and they fail.
    return top() - subtop() == 12 && (strict ? subtop() - low() > 12 : subtop() - low() >= 13);
}

// The lowest note is no bass: it and its cluster form the chord, the top set the melody.
uint8_t fourVoiceMelody()
{
    const int d = second() - low();
    uint8_t code = kPryneNoSet;
    if (d >= 13) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case kTopEmpty:
            // Returns at once, because the shared end of the function would replace the bass mode
            // by the change mode.
            pryne_SetMode(kPryneModeBass);
            return kFourBassSplitUpper;
        case kTopOne: code = kFourBassClusterTop; break;
        case kTopWidePair: code = kFourBassClusterTopPair; break;
        default: code = kFourBassClusterSplitTop; break;
        }
    } else if (d < 8 || third() - second() < 8) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case kTopEmpty: code = kFourSplitAll; break;
        case kTopOne: code = octaveTopPair(false) ? kFourOctaveTop : kFourLowClusterTop; break;
        case kTopWidePair: code = kFourLowClusterTopPair; break;
        default: code = kFourLowClusterSplitTop; break;
        }
    } else {
        // The two lowest notes a sixth or more apart with a gap above them.
        topSetAboveLowest();
        // A top set of one note or none gives no code here, yet the change mode is still set
        // below.
        switch (pryne_TopPairKind()) {
        case kTopWidePair: code = kFourLowPairTopPair; break;
        case kTopChord: code = kFourLowPairSplitTop; break;
        default: code = kPryneNoSet; break;
        }
    }
    pryne_SetMode(kPryneModeChange);
    return code;
}

// The lowest note is the bass.
uint8_t fourVoiceBass()
{
    const int d = second() - low();
    if (d >= 13) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case kTopEmpty: return kFourFarBassSplitUpper;
        case kTopOne: return kFourFarBassClusterTop;
        case kTopWidePair: pryne_SetMode(kPryneModeChange); return kFourBassClusterTopPair;
        default: pryne_SetMode(kPryneModeChange); return kFourBassSplitUpper;
        }
    }
    if (d >= 8) {
        // A sixth to an octave above the bass: a close chord within an octave ...
        if (third() - second() <= 7 && top() - second() <= 12) {
            // 48 57 61 69 is such a chord: 9 semitones up to the second note, 4 to the third, and
            // 12 from the second to the top.
            topSetAboveJ();
            switch (pryne_TopPairKind()) {
            case kTopEmpty: pryne_SetMode(kPryneModeBass); return kFourBassSplitUpper;
            case kTopOne: pryne_SetMode(kPryneModeBass); return kFourBassClusterUpperTop;
            case kTopChord: pryne_SetMode(kPryneModeChange); return kFourBassClusterSplitTop;
            default: return kPryneNoSet;
            }
        }
        // ... or a spread one, the second note as lower chord voice.
        topSetAboveLowest();
        if (pryne_TopPairKind() == kTopWidePair) {
            pryne_SetMode(kPryneModeChange);
            return kFourBassSecondTopPair;
        }
        pryne_SetChordMode();
        return kFourBassSecondSplitTop;
    }
    topSetAboveJ();
    switch (pryne_TopPairKind()) {
    case kTopEmpty: {
        // Everything within the cluster: the low note becomes the bass, the rest is split.
        const uint8_t oldB = S.vB;
        // oldB is saved first: pryne_SplitUpper measures from S.vB, now the low note, and needs
        // the former bass to see whether the bass has moved.
        S.vB = static_cast<uint8_t>(low());
        const uint8_t code = pryne_SplitUpper(S.upperNotes, oldB);
        // Upper or melody notes over a bare bass leave the mode as it was.
        if (pryne_AnyKey(S.lowerPart))
            pryne_SetChordMode();
        return code;
    }
    case kTopOne:
        pryne_SetChordMode();
        return octaveTopPair(true) ? kFourBassOctaveTop : kFourBassClusterTop;
    case kTopWidePair:
        pryne_SetChordMode();
        return kFourBassClusterTopPair;
    default:
        pryne_SetChordMode();
        return kFourBassClusterSplitTop;
    }
}

// The lowest note under the kept bass, the second a sixth to an octave above it.
uint8_t fourVoiceMid()
{
    if (third() - second() <= 7 && top() - second() <= 12) {
        topSetAboveJ();
        switch (pryne_TopPairKind()) {
        case kTopOne: return kFourKeptBassClusterTop;
        case kTopWidePair: return kPryneNoSet;
        default: return kFourKeptBassSplitUpper;
        }
    }
    // Filled before the pattern tests, since the rules on both sides of them use the same kind.
    topSetAboveLowest();
    const uint8_t p = S.vcePat;
    const uint8_t kind = pryne_TopPairKind();
    if (p == kPatHeldChord || p == kPatChordCarry || p == kPatUpperCarry || p == kPatRepeatBass) {
        if (kind == kTopWidePair)
            return kFourKeptBassLowPairTopPair;
        if (kind == kTopChord)
            return kFourKeptBassLowPairSplitTop;
        return kPryneNoSet;
    }
    // S.allNotes is passed, so the lowest held note is divided with the rest while S.vB stays the
    // bass.
    if (p == kPatBassMelody && third() - second() <= 12)
        return pryne_SplitUpper(S.allNotes, S.vB);
    // The same codes as for a spread chord in fourVoiceBass, but the mode is not set here.
    if (kind == kTopWidePair)
        return kFourBassSecondTopPair;
    if (kind == kTopChord)
        return kFourBassSecondSplitTop;
    return kPryneNoSet;
}

}  // namespace

// Counts of 0, 1 and 3 or more are settled first, so both lookups below are sure to find a note.
// Two notes without a wide gap count as a chord.
uint8_t pryne_TopPairKind()
{
    const int n = pryne_CountKeys(S.topSet);
    if (n == 0)
        return kTopEmpty;
    if (n == 1)
        return kTopOne;
    if (n >= 3)
        return kTopChord;
    const uint8_t t = pryne_NthHighestKey(S.topSet, 0), s = pryne_NthHighestKey(S.topSet, 1);
    if (!pryne_IsWideGap(t - s))
        return kTopChord;
    // A wide pair is melody when the previous melody was such a pair, or when both notes are new.
    const auto& g3 = S.last8.group[3];
    if (pryne_CountKeys(g3.notes) == 2 && pryne_IsWideGap(pryne_X0(g3.hi) - pryne_X0(g3.lo)))
        return kTopWidePair;
    if (!pryne_HeldAtDelay(t) && !pryne_HeldAtDelay(s))
        return kTopWidePair;
    return kTopChord;
}

// pryne_OneVoice has to run first, because S.vcePat selects the rules; with kPatNone nothing is
// assigned. A block that finds a code assigns it and returns, while kPryneNoSet lets a later block
// try.
void pryne_FourVoices()
{
    pryne_OneVoice();
    if (S.vcePat == kPatNone)
        return;
    // Both clusters are taken before the bass-note branch removes second() from S.upperNotes, so
    // S.upperCluster still describes the full set.
    S.lowCluster = lowCluster(S.allNotes);
    S.upperCluster = lowCluster(S.upperNotes);
    const uint8_t p = S.vcePat;
    // The two repeat-bass patterns are also in the list for fourVoiceBass, so they get a second
    // try with the kept bass when that finds no code. kPatBass, kPatBassBelow and
    // kPatBassBelowChord get none.
    bool upperRules = p == kPatBassLower || p == kPatBassMelody || p == kPatUnused4 || p == kPatHeldChord ||
                      p == kPatChordCarry || p == kPatUpperCarry || p == kPatMelodyOverChord ||
                      p == kPatRepeatBass || p == kPatRepeatBassOff;
    if (S.bassNoteFlag) {
        // The kept bass stands in for the lowest note; the second is left out too.
        pryne_ClearKey(S.upperNotes, static_cast<uint8_t>(second()));
        const uint8_t code = pryne_SplitUpper(S.upperNotes, S.vB);
        if (code != kPryneNoSet) {
            pryne_AssignFourVoices(code);
            return;
        }
        upperRules = true;
    } else if (p == kPatBass || p == kPatBassBelow || p == kPatBassBelowChord || p == kPatRepeatBass ||
               p == kPatRepeatBassOff) {
        const uint8_t code = fourVoiceBass();
        if (code != kPryneNoSet) {
            pryne_AssignFourVoices(code);
            return;
        }
    }
    if (upperRules) {
        // The kept bass under the held notes.
        const int d = second() - low();
        uint8_t code = kPryneNoSet;
        if (d >= 13) {
            topSetAboveJ();
            static constexpr uint8_t kCodes[] = {kFourKeptBassSplitUpper, kFourKeptBassClusterTop,
                                                 kFourKeptBassClusterTopPair, kFourKeptBassClusterTopSet};
            // The kind serves as index, so the table must follow the numeric values of the kinds;
            // & 3 keeps the index within the four entries.
            code = kCodes[pryne_TopPairKind() & 3];
        } else if (d >= 8) {
            code = fourVoiceMid();
        } else {
            // The two lowest notes are at most 7 semitones apart here and share one cluster, so
            // the top set is built from all notes rather than from the upper ones.
            S.topSet = pryne_KeysMinus(S.allNotes, S.lowCluster);
            switch (pryne_TopPairKind()) {
            case kTopEmpty: code = pryne_SplitUpper(S.allNotes, S.vB); break;
            case kTopOne: code = octaveTopPair(false) ? kFourKeptBassOctaveTop : kFourKeptBassLowClusterTop; break;
            case kTopWidePair: code = kFourKeptBassLowClusterTopPair; break;
            default: code = kFourKeptBassLowClusterSplitTop; break;
            }
        }
        if (code != kPryneNoSet) {
            pryne_AssignFourVoices(code);
            return;
        }
    }
    // Neither pattern list above contains these two, so without the bass-note flag they come
    // straight here.
    if (p == kPatMelody || p == kPatUpperVoice)
        pryne_AssignFourVoices(fourVoiceMelody());
}
