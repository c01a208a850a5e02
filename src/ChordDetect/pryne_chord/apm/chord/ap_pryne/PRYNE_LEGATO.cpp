/*
 * Compares the held keys with the previous chord's and takes out a note that is merely held over,
 * so that the voicing sees the new notes. At most one upper note and one old bass go per call,
 * each removed from S.keyOn and S.keyOnNum. The upper rule runs before the bass rule, which
 * therefore judges the lowest keys after that removal. Each path ends by refilling the slots and
 * note sets, as they must match the final S.keyOn.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_LEGATO.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

#include <algorithm>

namespace {

PryneState& S = pryne_St;

void dropHeld(uint8_t note)
{
    // The test keeps keyOnNum equal to the bits removed; clearing an absent key must not lower the
    // count.
    if (pryne_IsKeyOn(S.keyOn, note)) {
        pryne_ClearKey(S.keyOn, note);
        --S.keyOnNum;
    }
}

void fillSlotsOnly()
{
    S.slot[0] = pryne_NthLowestKey(S.keyOn, 0);
    S.slot[1] = pryne_NthLowestKey(S.keyOn, 1);
    S.slot[2] = pryne_NthLowestKey(S.keyOn, 2);
    S.slot[3] = pryne_NthHighestKey(S.keyOn, 0);
    S.slot[4] = pryne_NthHighestKey(S.keyOn, 1);
}

// Passes when the window still holds all previous upper notes and has one or two new keys within 9
// semitones of c. New means in neither preUpper nor S.preKeys. It also strips the previous upper
// notes in that range from S.legatoWin, so the window must be rebuilt before another test.
bool windowTest(const PryneKeys& preUpper, uint8_t c)
{
    if (!pryne_IsSubset(preUpper, S.legatoWin))
        return false;
    const int lo = std::max(c - 9, 0);
    const int hi = std::min(c + 9, 127);
    int n = 0;
    for (int k = lo; k <= hi; ++k) {
        const auto note = static_cast<uint8_t>(k);
        if (pryne_IsKeyOn(preUpper, note))
            pryne_ClearKey(S.legatoWin, note);
        else if (pryne_IsKeyOn(S.legatoWin, note) && !pryne_IsKeyOn(S.preKeys, note))
            ++n;
    }
    return n == 1 || n == 2;
}

void upperLegatoRule()
{
    const auto& P = S.pre;
    if (!(P.flags & (kPryneUpperBit | kPryneMelodyBit)))
        return;
    PryneKeys preUpper = pryne_KeysUnion(P.group[2].notes, P.group[3].notes);
    if (!pryne_AnyKey(preUpper) || !pryne_IsSubset(preUpper, S.keyOn))
        return;
    const uint8_t cand = pryne_HighestKey(preUpper, kNoNote);
    S.legatoCand = cand;
    bool holds = false;
    if (P.flags & kPryneUpperBit) {
        const uint8_t from = pryne_LowestKey(preUpper, kNoNote);
        pryne_ClearKeys(S.legatoWin);
        pryne_OrKeysAbove(S.legatoWin, S.keyOn, static_cast<uint8_t>(from - 1));
        // For from == 0 the byte from - 1 wraps to 255 and the call above copies nothing, so the
        // full set is taken directly.
        if (from == 0)
            S.legatoWin = S.keyOn;
        PryneKeys l8All;
        pryne_GroupsNotes(kPryneAllGroups, S.last8, l8All);
        holds = windowTest(preUpper, cand) &&
                (!pryne_IsKeyOn(l8All, cand) || pryne_CountKeysAbove(l8All, cand) != 1);
    } else {
        if (pryne_CountKeys(P.group[3].notes) != 1)
            return;
        fillSlotsOnly();
        pryne_ClearKeys(S.allNotes);
        pryne_ClearKeys(S.upperNotes);
        int b;
        if (P.flags & (kPryneBassBit | kPryneLowerBit)) {
            PryneKeys low01 = pryne_KeysUnion(P.group[0].notes, P.group[1].notes);
            const int hi01 = pryne_X0(pryne_HighestKey(low01, kNoNote));
            b = S.slot[4];
            if (b < hi01 + 3 && S.slot[3] - b > 2)
                b = hi01 + 3;
            // The window reaches no lower than 9 below the candidate. With hi01 at 55, slot 4 at
            // 56, and both slot 3 and cand at 72, b rises first to 58 and then to 63.
            if (cand >= 9 && b < cand - 9)
                b = cand - 9;
        } else {
            b = cand > 9 ? cand - 9 : 0;
        }
        const int t = b >= 2 ? b - 1 : 0;
        pryne_ClearKeys(S.legatoWin);
        if (t < 127)
            pryne_OrKeysAbove(S.legatoWin, S.keyOn, static_cast<uint8_t>(t));
        if (cand + 9 < 127)
            pryne_ClearKeysAbove(S.legatoWin, static_cast<uint8_t>(cand + 9));
        holds = windowTest(preUpper, cand);
    }
    if (holds && pryne_HeldAtPre(cand)) {
        S.legatoState = static_cast<uint8_t>((S.legatoState & 0xF0) | 1);
        dropHeld(cand);
    }
}

// Returns false when the third lowest key was the second lowest before and the gaps are 4..6 and
// then 3..5, as in 48, 53, 57. It relies on the slots and S.preLow2 being current.
bool shapeTest()
{
    const int lo = S.slot[0], lo2 = S.slot[1], lo3 = S.slot[2];
    const bool fails = S.preKeyNum > 1 && S.keyOnNum > 2 && lo3 != kNoNote && lo3 == S.preLow2 &&
                       lo3 - lo2 >= 3 && lo3 - lo2 <= 5 && lo2 - lo >= 4 && lo2 - lo <= 6;
    return !fails;
}

// Drops the previous lowest key if it is still held beside a new bass. The reach is 9 semitones at
// a bar start or strong point and 2 on other beats; elsewhere nothing is dropped.
void bassLegatoRule()
{
    S.preLow = pryne_NthLowestKey(S.preKeys, 0);
    S.preLow2 = pryne_NthLowestKey(S.preKeys, 1);
    const int P = S.preLow;
    if (P == kNoNote || !pryne_IsKeyOn(S.keyOn, static_cast<uint8_t>(P)))
        return;
    int range;
    if (pryne_IsBarStart() || S.strong)
        range = 9;
    else if (pryne_IsOnBeat())
        range = 2;
    else
        return;
    fillSlotsOnly();
    const int lo = S.slot[0], lo2 = S.slot[1];
    bool holds = false;
    // The new note lies just above the old bass: with 48 held and 50 added, 48 goes. A single
    // lower-group note within 2 semitones of the new one in the last eighth prevents this.
    if (P == lo && lo2 != kNoNote && lo2 <= P + range && !pryne_HeldAtPre(static_cast<uint8_t>(lo2))) {
        const auto& g1 = S.last8.group[1];
        holds = pryne_CountKeys(g1.notes) != 1 || g1.lo < lo2 - 2 || g1.lo > lo2 + 2;
    } else if (lo < P && P <= lo + range && P == lo2) {
        // At a bar start the old bass may also be 10 to 12 above the new one, so an octave step
        // from 48 down to 36 qualifies.
        holds = shapeTest();
    } else if (pryne_IsBarStart() && lo + 9 < P && P <= lo + 12) {
        holds = shapeTest();
    }
    if (holds) {
        S.legatoNote = static_cast<uint8_t>(P);
        S.legatoFlag = static_cast<uint8_t>((S.legatoFlag & 0xF0) | 1);
        dropHeld(static_cast<uint8_t>(P));
    }
}

}  // namespace

void pryne_FillNoteSlots()
{
    // With fewer keys the slots overlap or hold 255: keys 48 and 60 fill them as 48, 60, 255, 60,
    // 48.
    fillSlotsOnly();
    S.allNotes = S.keyOn;
    S.upperNotes = S.keyOn;
    pryne_RemoveLowestKey(S.upperNotes);
}

void pryne_LegatoHandling()
{
    if (S.repeatFlag) {
        // While no key outside the previous step's set appears, the repeat stands and no legato
        // rule runs.
        if (pryne_IsSubset(S.keyOn, S.prevStepKeys)) {
            pryne_FillNoteSlots();
            return;
        }
        S.repeatFlag = 0;
        if (S.preFlag) {
            pryne_FillNoteSlots();
            return;
        }
    } else if (S.preFlag) {
        if (pryne_IsSubset(S.keyOn, S.delayKeys)) {
            S.repeatFlag = 1;
            S.holdOff = 2;
            const uint8_t c = S.legatoCand;
            auto& g3 = S.last8.group[3];
            // The upper candidate is put into the last eighth's melody group only if that group
            // was unused and the key is still held.
            if ((S.legatoState & 0xF0) && !(S.last8.flags & kPryneMelodyBit) && c != kNoNote &&
                pryne_IsKeyOn(S.keyOn, c)) {
                S.last8.flags |= 8;
                pryne_SetKey(g3.notes, c);
                pryne_SetGroup(g3, g3.notes);
            }
        }
        pryne_FillNoteSlots();
        return;
    }
    S.repeatFlag = 0;
    upperLegatoRule();
    bassLegatoRule();
    pryne_FillNoteSlots();
}
