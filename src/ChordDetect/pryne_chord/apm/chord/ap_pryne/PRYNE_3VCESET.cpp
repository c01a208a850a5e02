/*
 * Turns set codes into voicings and finds such codes for a set of upper notes. The assign
 * functions spread the held notes, the kept bass S.vB and stored note sets over the four groups of
 * S.wg and pass the group bits, a bass or kNoNote, and a detector to pryne_SetVoicing. The split
 * functions divide a note set by its intervals and by the groups of the previous eighth in
 * S.last8. Their result is the returned code plus the notes in S.lowerPart, S.upperPart,
 * S.melodyPart or S.splitTop. The split cases of pryne_AssignThreeVoices read those fields, so
 * they must stay unchanged between split and assignment.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"

#include <cstdlib>

namespace {

PryneState& S = pryne_St;

// Group bits, short for the tables below.
constexpr uint8_t kBs = kPryneBassBit, kLo = kPryneLowerBit, kUp = kPryneUpperBit, kMe = kPryneMelodyBit;

bool any(const PryneKeys& k)
{
    return pryne_AnyKey(k) != 0;
}

// Notes of N strictly below / above a note number that may lie outside 0..127.
PryneKeys below(const PryneKeys& N, int note)
{
    PryneKeys r{};
    // A bound over 128 is cut before the narrowing cast; without that, 300 would wrap to 44. A
    // bound of 0 or less leaves the set empty.
    if (note > 0)
        pryne_OrKeysBelow(r, N, static_cast<uint8_t>(note > 128 ? 128 : note));
    return r;
}

PryneKeys above(const PryneKeys& N, int note)
{
    PryneKeys r{};
    // Every note lies above a negative bound, so N comes back whole; cast to uint8_t, -1 would
    // become 255 instead.
    if (note < 0)
        return N;
    if (note < 127)
        pryne_OrKeysAbove(r, N, static_cast<uint8_t>(note));
    return r;
}

}  // namespace

// Chooses S.mode for a chord over the lowest note. The bass counts as unchanged when that note
// passes pryne_HeldAtPre and equals the lowest bass-group note of the previous eighth; then the
// earlier state decides. Any other case is a change. While S.preFlag is set the mode stays as it
// is.
void pryne_SetChordMode()
{
    if (S.preFlag)
        return;
    const int low = pryne_Slot(0);
    if (pryne_HeldAtPre(static_cast<uint8_t>(low)) && low == pryne_X0(S.last8.group[0].lo)) {
        if (!pryne_L8Has(1)) {
            // Without a previous lower chord voice, the gap between second and third note decides:
            // 55 and 62 make 7 and give the close mode, 55 and 63 make 8 and give bass voice.
            S.mode = (pryne_Slot(2) - pryne_Slot(1) < 8) ? kPryneModeClose : kPryneModeBassVoice;
        } else if (S.prevMode & kPryneModeBassVoice) {
            // Tested ahead of the change bit, so bass voice wins when S.prevMode carries both.
            // With neither bit set, S.mode keeps its present value.
            S.mode = kPryneModeBassVoice;
        } else if (S.prevMode & kPryneModeChange) {
            S.mode = kPryneModeChange;
        }
        return;
    }
    S.mode = kPryneModeChange;
}

// A case writes only the groups it names, and an unknown code writes none, so whatever the other
// groups held before the call stays there. append matters only for the three codes that put b on
// top of a bass.
void pryne_AssignTwoVoices(uint8_t code, uint8_t append)
{
    const uint8_t a = S.slot[0];
    const uint8_t b = S.slot[1];
    const uint8_t B = S.vB;
    const PryneKeys& L1 = S.last8.group[1].notes;
    const bool l1 = any(L1);
    const uint8_t p = S.vcePat;
    // With append set, the pattern decides where the lower chord voice comes from: the previous
    // eighth for a held chord or repeated bass, S.chordVoice for the two carry patterns, and a
    // itself for the rest.
    const bool heldChord = p == kPatHeldChord || p == kPatRepeatBass;
    const bool carried = p == kPatChordCarry || p == kPatUpperCarry;
    auto& g = S.wg;   // 0 bass, 1 lower chord voice, 2 upper chord voice, 3 melody
    switch (code) {
    case kTwoKeptBassLowerPair:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kTwoKeptBassLowerMelody:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kTwoKeptBassUpperPair:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(kBs | kUp, B, kPryneDmUpperChord);
        break;
    case kTwoKeptBassMelodyPair:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        break;
    // b on top of a bass, as melody (4) or as upper chord voice (16). With the
    // append flag the bass stays B and the lower voice comes from the previous
    // eighth; without it a is the bass.
    case kTwoTopMelody:
    case kTwoTopUpperVoice: {
        // Both codes share this body; only the group for b, its bit and the detectors differ.
        // lowerDetect serves the branches that also fill group 1.
        const bool melody = code == kTwoTopMelody;
        const int topGroup = melody ? kPryneMelodyGroup : kPryneUpperGroup;
        const uint8_t topBit = melody ? kMe : kUp;
        const uint8_t lowerDetect = melody ? kPryneDmBassChord : kPryneDmFullChord;
        if (append && heldChord) {
            g[0] = pryne_KeysOf(B);
            g[topGroup] = pryne_KeysOf(b);
            if (l1) {
                // The lower voice is taken over just as the previous eighth had it; a is not added
                // to any group here.
                g[1] = L1;
                pryne_SetVoicing(kBs | kLo | topBit, B, lowerDetect);
            } else {
                pryne_SetVoicing(kBs | topBit, B, melody ? kPryneDmMelody : kPryneDmUpperChord);
            }
        } else if (append) {
            g[0] = pryne_KeysOf(B);
            g[1] = carried ? S.chordVoice : pryne_KeysOf(a);
            g[topGroup] = pryne_KeysOf(b);
            pryne_SetVoicing(kBs | kLo | topBit, B, lowerDetect);
        } else {
            g[0] = pryne_KeysOf(a);
            g[topGroup] = pryne_KeysOf(b);
            pryne_SetVoicing(kBs | topBit, a, melody ? kPryneDmMelody : kPryneDmUpperChord);
        }
        break;
    }
    case kTwoUpperPairOverChord:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b);
        // With B = 48, L1 = 55 59 and the pair 72 76, the groups become 48, 55 59 and 72 76, read
        // by the full-chord detector. With L1 empty, kLo is left out and the upper-chord detector
        // is named.
        if (l1) {
            g[1] = L1;
            pryne_SetVoicing(kBs | kLo | kUp, B, kPryneDmFullChord);
        } else {
            pryne_SetVoicing(kBs | kUp, B, kPryneDmUpperChord);
        }
        break;
    case kTwoMelodyPairOverChord:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf2(a, b);
        if (l1) {
            g[1] = L1;
            pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        } else {
            pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        }
        break;
    case kTwoUpperMelodyOverChord:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        if (l1) {
            g[1] = L1;
            pryne_SetVoicing(kPryneAllGroups, B, kPryneDmFullChord);
        } else {
            pryne_SetVoicing(kBs | kUp | kMe, B, kPryneDmUpperChord);
        }
        break;
    case kTwoKeptBassChordSet:
        g[0] = pryne_KeysOf(B); g[1] = S.chordVoice;
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kTwoKeptBassCarrySet:
        g[0] = pryne_KeysOf(B); g[1] = S.carry;
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kTwoBassUnderChordSet:
        // a becomes the bass and B moves up into the lower chord voice: with a = 43, B = 48 and a
        // chord set of 55 59, group 1 becomes 48 55 59. The carry case below does not add B.
        g[0] = pryne_KeysOf(a); g[1] = S.chordVoice; pryne_SetKey(g[1], B);
        pryne_SetVoicing(kBs | kLo, a, kPryneDmBassChord);
        break;
    case kTwoBassUnderCarrySet:
        g[0] = pryne_KeysOf(a); g[1] = S.carry;
        pryne_SetVoicing(kBs | kLo, a, kPryneDmBassChord);
        break;
    case kTwoTopLowerVoice:
        if (append) {
            g[0] = pryne_KeysOf(B);
            g[1] = heldChord ? L1 : carried ? S.chordVoice : pryne_KeysOf(a);
            // b is added after the base set is chosen, so group 1 has a note to match kLo even
            // when L1 is empty.
            pryne_SetKey(g[1], b);
            pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        } else {
            g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b);
            pryne_SetVoicing(kBs | kLo, a, kPryneDmBassChord);
        }
        break;
    // The pair stands alone: kNoNote is passed as bass, and B goes into no group.
    case kTwoMelodyPair:
        g[3] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(kMe, kNoNote, kPryneDmMelody);
        break;
    case kTwoUpperPair:
        g[2] = pryne_KeysOf2(a, b);
        pryne_SetVoicing(kUp, kNoNote, kPryneDmUpperChord);
        break;
    case kTwoBassUnderChordMelody:
        g[0] = pryne_KeysOf(a); g[1] = L1; pryne_SetKey(g[1], B); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    // The bass-note flag cases: a is left out, B stays the bass.
    case kTwoKeptBassMelody:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        break;
    case kTwoKeptBassLower:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(b);
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kTwoKeptBassAlone:
        g[0] = pryne_KeysOf(B);
        pryne_SetVoicing(kBs, B, kPryneDmBass);
        break;
    case kTwoKeptBassUpperMelody:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf(a); g[3] = pryne_KeysOf(b);
        pryne_SetVoicing(kBs | kUp | kMe, B, kPryneDmUpperChord);
        break;
    default:
        break;
    }
}

// Also serves the split codes. Their cases take the bass from B, not from a, so S.vB has to hold
// the wanted bass before the call. As in the two-voice table, groups that a case does not name are
// left untouched.
void pryne_AssignThreeVoices(uint8_t code)
{
    const uint8_t a = S.slot[0], b = S.slot[1], c = S.slot[2];
    const uint8_t B = S.vB;
    const uint8_t top = S.splitTop;
    auto& g = S.wg;   // 0 bass, 1 lower chord voice, 2 upper chord voice, 3 melody
    // Used by the split cases only, to let the kLo bit and the detector follow from whether the
    // lower part has notes.
    const bool e = any(S.lowerPart);
    switch (code) {
    case kThreeBassLowerPair:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kLo, a, kPryneDmBassChord);
        break;
    case kThreeBassLowerMelody:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    case kThreeBassMelodyPair:
        g[0] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kMe, a, kPryneDmMelody);
        break;
    case kThreeKeptBassUpperTriad:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf3(a, b, c);
        pryne_SetVoicing(kBs | kUp, B, kPryneDmUpperChord);
        break;
    case kThreeKeptBassLowerTriad:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf3(a, b, c);
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kThreeKeptBassUpperPairMelody:
        g[0] = pryne_KeysOf(B); g[2] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kUp | kMe, B, kPryneDmUpperChord);
        break;
    case kThreeKeptBassLowerPairMelody:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kThreeKeptBassLowerUpperPair:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kLo | kUp, B, kPryneDmFullChord);
        break;
    case kThreeKeptBassChordMelodyPair:
        // The stored chord set is the lower voice here, and a itself goes into no group.
        g[0] = pryne_KeysOf(B); g[1] = S.chordVoice; g[3] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kThreeKeptBassLowerMelodyPair:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kThreeKeptBassOneEach:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kPryneAllGroups, B, kPryneDmFullChord);
        break;
    case kThreeUpperTriad:
        g[2] = pryne_KeysOf3(a, b, c);
        pryne_SetVoicing(kUp, kNoNote, kPryneDmUpperChord);
        break;
    case kThreeUpperPairMelody:
        g[2] = pryne_KeysOf2(a, b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kUp | kMe, kNoNote, kPryneDmUpperChord);
        break;
    // a sits in the bass group but is no voicing bass: no bass note to carry on.
    case kThreeLowLowerMelody:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kThreeLowerUpperPair:
        g[1] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kLo | kUp, kNoNote, kPryneDmFullChord);
        break;
    case kThreeLowerMelodyPair:
        g[1] = pryne_KeysOf(a); g[3] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kThreeBassUpperMelody:
        g[0] = pryne_KeysOf(a); g[2] = pryne_KeysOf(b); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kUp | kMe, a, kPryneDmUpperChord);
        break;
    case kThreeBassUpperPair:
        g[0] = pryne_KeysOf(a); g[2] = pryne_KeysOf2(b, c);
        pryne_SetVoicing(kBs | kUp, a, kPryneDmUpperChord);
        break;
    case kSplitLowerOnly:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart;
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kSplitTopMelody:
        // The melody comes from S.splitTop here, but from S.melodyPart in kSplitLowerMelody and
        // kSplitThreeParts. A split that returns one of these codes must have set the matching
        // field.
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[3] = pryne_KeysOf(top);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kSplitTopUpper:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = pryne_KeysOf(top);
        pryne_SetVoicing(kBs | kLo | kUp, B, kPryneDmFullChord);
        break;
    case kSplitUpperPart:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = S.upperPart;
        // Without a lower part, group 1 is written as an empty set, kLo is dropped and the
        // upper-chord detector replaces the full-chord one.
        pryne_SetVoicing(e ? (kBs | kLo | kUp) : (kBs | kUp), B, e ? kPryneDmFullChord : kPryneDmUpperChord);
        break;
    case kSplitUpperAndTop:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = S.upperPart; g[3] = pryne_KeysOf(top);
        pryne_SetVoicing(e ? kPryneAllGroups : (kBs | kUp | kMe), B, e ? kPryneDmFullChord : kPryneDmUpperChord);
        break;
    case kSplitThreeParts: {
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = S.upperPart; g[3] = S.melodyPart;
        // The bits are built from the parts that have notes. E empty with G and F filled gives
        // bass, upper and melody, hence the upper-chord detector; E and F filled with G empty
        // matches neither test and ends at the bass-chord detector.
        const uint8_t f = kBs | (e ? kLo : 0) | (any(S.upperPart) ? kUp : 0) | (any(S.melodyPart) ? kMe : 0);
        pryne_SetVoicing(f, B,
                         f == kPryneAllGroups     ? kPryneDmFullChord
                         : f == (kBs | kUp | kMe) ? kPryneDmUpperChord
                                                  : kPryneDmBassChord);
        break;
    }
    // Here a lower part reads through the melody-and-chord detector, the wide
    // upper part alone through the bass-and-chord one.
    case kSplitWideUpper: {
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = S.upperPart;
        const uint8_t f = kBs | (e ? kLo : 0) | (any(S.upperPart) ? kUp : 0);
        pryne_SetVoicing(f, B, e ? kPryneDmUpperChord : kPryneDmFullChord);
        break;
    }
    case kSplitLowerMelody:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[3] = S.melodyPart;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    // The bass-note flag cases: a is left out, B stays the bass.
    case kThreeKeptBassMelody:
        g[0] = pryne_KeysOf(B); g[3] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        break;
    case kThreeKeptBassLower:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(c);
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    default:
        break;
    }
}

// Divides two notes, u above l, by their gap and by the previous eighth. S.melodyPart and
// S.upperPart are cleared in any case; with fill off they stay empty and only the returned code
// counts. S.lowerPart is not touched.
uint8_t pryne_SplitPair(uint8_t u, uint8_t l, bool fill)
{
    pryne_ClearKeys(S.melodyPart);
    pryne_ClearKeys(S.upperPart);
    const auto& L8 = S.last8;
    const PryneKeys up = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    uint8_t r;
    // Both notes are melody if they form a third and neither was in the previous upper or melody
    // group, or if both were in the previous melody.
    if ((pryne_IsThirdGap(u - l) && !pryne_IsKeyOn(up, u) && !pryne_IsKeyOn(up, l)) ||
        (pryne_IsKeyOn(L8.group[3].notes, u) && pryne_IsKeyOn(L8.group[3].notes, l))) {
        r = kPairBothMelody;
    } else {
        const int g2 = pryne_CountKeys(L8.group[2].notes), g3 = pryne_CountKeys(L8.group[3].notes);
        // Otherwise the previous group sizes decide. With an upper voice of 60 and a melody of 67
        // before, u = 67 and l = 60 fail the test above, and sizes 1 and 1 make u melody and l
        // upper voice. Two earlier upper notes, or none in either group, keep the pair together.
        r = ((g2 == 1 && g3 <= 1) || (g2 == 0 && (g3 == 1 || g3 == 2))) ? kPairTopMelody : kPairBothUpper;
    }
    if (fill) {
        if (r == kPairBothMelody) {
            S.melodyPart = pryne_KeysOf2(u, l);
        } else if (r == kPairTopMelody) {
            S.melodyPart = pryne_KeysOf(u);
            S.upperPart = pryne_KeysOf(l);
        } else {
            S.upperPart = pryne_KeysOf2(u, l);
        }
    }
    return r;
}

// Divides the notes above a lower part by their number. S.lowerPart has to be in place before the
// result is assigned, since each code returned here makes the assignment read it.
uint8_t pryne_SplitTop(const PryneKeys& N)
{
    pryne_ClearKeys(S.melodyPart);
    // An empty N leaves S.splitTop at its older value; the code returned for that case does not
    // read it.
    if (any(N))
        S.splitTop = pryne_HighestKey(N, kNoNote);
    const int n = pryne_CountKeys(N);
    if (n == 0)
        return kSplitLowerOnly;
    if (n == 1) {
        // A single note below the previous top of the upper voice continues that voice: after an
        // upper top of 72, a 69 goes to the upper voice, while 72 itself becomes melody.
        if (any(S.last8.group[2].notes) && S.splitTop < pryne_X0(S.last8.group[2].hi))
            return kSplitTopUpper;
        S.melodyPart = pryne_KeysOf(S.splitTop);
        return kSplitTopMelody;
    }
    S.upperPart = N;
    // The upper part holds all notes at first, so a third at the top keeps the chord whole. With
    // another gap the highest note is taken out again as melody.
    if (pryne_IsThirdGap(pryne_NthHighestKey(N, 0) - pryne_NthHighestKey(N, 1)))
        return kSplitUpperPart;
    pryne_ClearKey(S.upperPart, S.splitTop);
    S.melodyPart = pryne_KeysOf(S.splitTop);
    return kSplitUpperAndTop;
}

// Keeps notes under a separate melody where the previous eighth had upper or melody notes. n and c
// are the two highest notes of N, and c must exist because n - c is used unchecked. The part
// fields are written only after all tests have passed, so a false return leaves them alone.
bool pryne_SplitByLast8Upper(const PryneKeys& N, int n, int c)
{
    const auto& L8 = S.last8;
    const PryneKeys U = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    const int u = pryne_X0(pryne_HighestKey(U, kNoNote));
    // The first half also keeps u - 2 from going below zero before the cast.
    if (u <= 1 || pryne_CountKeysAbove(N, static_cast<uint8_t>(u - 2)) <= 1)
        return false;
    if (u - pryne_Last8ChordTop() <= 3)
        return false;
    // The top two notes must be closer together than the lowest note and the kept bass. With B =
    // 48, a lowest note of 55 and 72 76 on top, 4 is less than 7 and the split goes on; a lowest
    // note of 52 gives 4 against 4 and is refused.
    if (n - c >= pryne_LowestKey(N, kNoNote) - S.vB)
        return false;
    PryneKeys g{};
    // Collects the notes 1 to 11 semitones under the melody. For n = 76 that is 65 to 75, so a
    // note at 64, a full octave down, stays in the lower part. The k >= 0 test stops a small n
    // from wrapping in the cast.
    for (int k = n - 11; k <= n - 1; ++k)
        if (k >= 0 && pryne_IsKeyOn(N, static_cast<uint8_t>(k)))
            pryne_SetKey(g, static_cast<uint8_t>(k));
    S.upperPart = g;
    S.melodyPart = pryne_KeysOf(static_cast<uint8_t>(n));
    S.lowerPart = pryne_KeysMinus(pryne_KeysMinus(N, S.melodyPart), S.upperPart);
    return true;
}

// Takes n alone as melody and the rest as lower part if the top line has not fallen far and the
// low notes fit a lower voice. bass may be an older bass than S.vB; comparing it with the lowest
// held note tells a moved bass from a kept one. A refusal writes no field.
uint8_t pryne_SplitMelodyOne(const PryneKeys& N, int n, uint8_t bass)
{
    const auto& L8 = S.last8;
    const PryneKeys U = pryne_KeysUnion(L8.group[2].notes, L8.group[3].notes);
    const int u = pryne_X0(pryne_HighestKey(U, kNoNote));
    const int top = pryne_Slot(3), low = pryne_Slot(0), second = pryne_Slot(1);
    const int g1hi = pryne_X0(L8.group[1].hi);
    bool take;
    if (u - top > 2) {
        // A fall of 3 to 5 semitones passes only if it is smaller than the distance down to the
        // previous lower voice. From 79 to 75 over a lower top of 64, 4 stands against 11 and
        // passes; a fall to 73 is 6 and fails.
        take = u - top <= 5 && u - top < top - g1hi &&
               (pryne_L8Has(1) || (bass != low && low - bass <= 7));
    } else {
        // Rises, repeats and falls of up to 2 come here. Without a previous lower voice, a changed
        // bass needs the lowest note less than 8 semitones above it, an unchanged one the second
        // note within 7.
        take = pryne_L8Has(1) || (bass != low && low - bass < 8) || (bass == low && second - bass <= 7);
    }
    if (!take)
        return kPryneNoSet;
    S.melodyPart = pryne_KeysOf(static_cast<uint8_t>(n));
    S.lowerPart = pryne_KeysMinus(N, S.melodyPart);
    return kSplitLowerMelody;
}

uint8_t pryne_SplitMelodyTwo(const PryneKeys& N, int n, int c)
{
    const auto& L8 = S.last8;
    const int g3lo = pryne_X0(L8.group[3].lo), g3hi = pryne_X0(L8.group[3].hi);
    // A previous melody pair in thirds goes on as a pair, so both top notes stay melody. Otherwise
    // only n can be melody, and c must not lie below the old pair.
    if (pryne_IsThirdGap(g3hi - g3lo)) {
        S.melodyPart = pryne_KeysOf2(static_cast<uint8_t>(n), static_cast<uint8_t>(c));
        S.lowerPart = pryne_KeysMinus(N, S.melodyPart);
        return kSplitThreeParts;
    }
    if (c < g3lo)
        return kPryneNoSet;
    const int h = pryne_NthHighestKey(S.keyOn, 2);
    // Refuses when the third-highest key is at least as near to the old melody as to the old lower
    // voice and within an octave of n. With a lower top of 60, g3lo = 72 and n = 76, h = 67 gives
    // 7 against 5 and is refused; h = 64 gives 4 against 8 and the split goes on.
    if (h != kNoNote && h - pryne_X0(L8.group[1].hi) >= g3lo - h && n - h <= 12)
        return kPryneNoSet;
    S.melodyPart = pryne_KeysOf(static_cast<uint8_t>(n));
    S.upperPart = pryne_KeysOf(static_cast<uint8_t>(c));
    S.lowerPart = pryne_KeysMinus(pryne_KeysMinus(N, S.melodyPart), S.upperPart);
    return kSplitThreeParts;
}

// The first rule that fits wins: continue a melody that had no upper voice, continue earlier upper
// notes, split an octave above a lowest note near the bass, and last cut below the top note. Every
// path returns a split code. The distance tests here use S.vB; bass is only handed on to
// pryne_SplitMelodyOne.
uint8_t pryne_SplitUpper(const PryneKeys& N, uint8_t bass)
{
    const int n = pryne_NthHighestKey(N, 0);
    const int c = pryne_NthHighestKey(N, 1);
    if (n == kNoNote)
        return pryne_SplitTop(N);
    if (pryne_L8Has(3) && !pryne_L8Has(2)) {
        // The two-note rule needs c; without it the one-note rule takes over. kPryneNoSet from
        // either lets the later rules try.
        const uint8_t r = pryne_CountKeys(S.last8.group[3].notes) == 2 && c != kNoNote
                              ? pryne_SplitMelodyTwo(N, n, c)
                              : pryne_SplitMelodyOne(N, n, bass);
        if (r != kPryneNoSet)
            return r;
    }
    if ((pryne_L8Has(2) || pryne_L8Has(3)) && c != kNoNote && pryne_SplitByLast8Upper(N, n, c))
        return kSplitThreeParts;
    int l = pryne_LowestKey(N, kNoNote);
    const int B = S.vB;
    // kNoNote is ruled out before B enters the subtraction. Through abs, a lowest note up to 7
    // semitones under the bass counts as near too.
    if (B != kNoNote && std::abs(l - B) <= 7) {
        const bool wide = n - l > 12;
        if (pryne_L8Has(1) || l - B < 5 || wide || pryne_Slot(2) - pryne_Slot(1) > 4) {
            if (c != kNoNote && n - c <= 4 && wide) {
                // The octave above l could cut the close top pair in two. With l = 50, c = 61 and
                // n = 64 the lower range reaches 61 and would take c, so both notes are removed
                // from it and set in the upper part.
                S.lowerPart = below(N, l + 12);
                pryne_ClearKey(S.lowerPart, static_cast<uint8_t>(n));
                pryne_ClearKey(S.lowerPart, static_cast<uint8_t>(c));
                S.upperPart = above(N, l + 11);
                pryne_SetKey(S.upperPart, static_cast<uint8_t>(n));
                pryne_SetKey(S.upperPart, static_cast<uint8_t>(c));
                return kSplitWideUpper;
            }
            // When the kept bass is the lowest held note, the octave counts from it: with B = 48
            // and l = 52 the lower part ends at 59 instead of 63.
            if (B == pryne_Slot(0))
                l = B;
            S.lowerPart = below(N, l + 12);
            const PryneKeys T = above(N, l + 11);
            // A single note above the octave must be n and becomes melody at once; pryne_SplitTop
            // would first compare it with the previous upper voice.
            if (pryne_CountKeys(T) != 1)
                return pryne_SplitTop(T);
            S.melodyPart = pryne_KeysOf(static_cast<uint8_t>(n));
            return kSplitLowerMelody;
        }
    }
    // Cuts just under an octave below the top: for n = 72, notes 61 to 72 go to the top set and 60
    // or lower to the lower part. T holds at least n, so it is not empty here.
    const PryneKeys T = above(N, n - 12);
    S.lowerPart = below(N, n - 11);
    return pryne_SplitTop(T);
}
