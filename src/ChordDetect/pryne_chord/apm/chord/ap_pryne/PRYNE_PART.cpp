/*
 * Runs the chord detector one step at a time over a single shared state. A Just step takes in the
 * queued notes, splits them into voices, runs the detector for the current mode and derives root,
 * type and bass. A Delay step repeats that work from a saved snapshot if another note on has
 * arrived, then moves the current values into the history. A Pre step prepares a voicing and a key
 * set without deciding a chord. The snapshot is taken in Just and in pryne_Init, so a Delay has
 * one to return to.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_2VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_BASSCHORDDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORDTABLE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_LEGATO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYCHORDDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MIDIIO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_UNIT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

#include <initializer_list>

namespace {

PryneState& S = pryne_St;

void computeStrongBeat()
{
    // With strongDiv 2, beats 0 and 2 are strong and 1 and 3 are not. strongDiv must not be 0,
    // because it is the divisor.
    S.strong = (S.timing != kPrynePre && S.upBeat == 0 && S.beat % S.strongDiv == 0) ? 1 : 0;
}

void resetStepSlots()
{
    for (auto& s : S.slot)
        s = kNoNote;
    pryne_ClearKeys(S.allNotes);
    pryne_ClearKeys(S.upperNotes);
    pryne_ClearKeys(S.legatoWin);
    S.vcePat = kPatNone;
    S.competeGroups = 0xFF;
    if (pryne_IsBarStart()) {
        S.bassNote1 = S.bassNote2 = kNoNote;
        S.vflagsHist1 = S.vflagsHist2 = 0;
    }
}

// Keeps what the Just work is about to change. The held keys are left out: a Delay redo starts
// from the keys Just ended with and adds the later events. Of mode and prevMode just the low four
// bits are kept, so a redo drops the upper ones.
void saveForRedo()
{
    auto& v = S.saved;
    v.vflags = S.voicing.flags;
    v.detectMode = S.detectMode;
    v.bassNote = S.bassNote;
    v.legatoState = S.legatoState;
    v.legatoFlag = S.legatoFlag;
    v.mode = S.mode & 0x0F;
    v.prevMode = S.prevMode & 0x0F;
    pryne_CopyVoicingInfo(S.last8Backup, S.last8);
    v.lastChord = S.lastChord;
    v.vflagsHist1 = S.vflagsHist1;
    v.vflagsHist2 = S.vflagsHist2;
}

void restoreForRedo()
{
    const auto& v = S.saved;
    S.voicing.flags = v.vflags;
    S.detectMode = v.detectMode;
    S.bassNote = v.bassNote;
    S.legatoState = v.legatoState;
    S.legatoFlag = v.legatoFlag;
    S.mode = v.mode;
    S.prevMode = v.prevMode;
    pryne_CopyVoicingInfo(S.last8, S.last8Backup);
    S.lastChord = v.lastChord;
    S.vflagsHist1 = v.vflagsHist1;
    S.vflagsHist2 = v.vflagsHist2;
}

void storeWorkingVoicing()
{
    // A Pre voicing goes to its own place, so bassNote, detectMode and the current voicing stay as
    // the last Just or Delay left them.
    if (S.preFlag) {
        pryne_SaveVoicing(S.pre);
    } else {
        pryne_SaveVoicing(S.voicing);
        S.bassNote = S.wBass;
        S.detectMode = S.wDetectMode;
    }
}

void clearWorkingGroups()
{
    for (auto& g : S.wg)
        pryne_ClearKeys(g);
}

void noNoteVoicing()
{
    S.repeatFlag = 0;
    S.wFlags = 0;
    if (pryne_IsBarStart()) {
        // The first bar that starts without held keys sets silentBar and carries the old voicing
        // on. If no note on clears the flag before the next bar start, the groups and the bass are
        // emptied.
        if (S.silentBar) {
            clearWorkingGroups();
            S.wDetectMode = kPryneDmBass;
            S.wBass = kNoNote;
            storeWorkingVoicing();
            return;
        }
        S.silentBar = 1;
    }
    S.wBass = S.bassNote;
    // Off the beat, or while a new chord is marked, the last voicing is repeated whole, and
    // wDetectMode is left as it was.
    if (pryne_IsOffBeat() || pryne_NewChordSet()) {
        S.wFlags = S.last8.flags;
        for (int g = 0; g < 4; ++g)
            S.wg[g] = S.last8.group[g].notes;
    } else if (S.last8.flags & kPryneBassBit) {
        // On the beat the bass stays and the lower chord voice is let go.
        S.wFlags = S.last8.flags & ~kPryneLowerBit;
        S.wg[0] = S.last8.group[0].notes;
        pryne_ClearKeys(S.wg[1]);
        S.wg[2] = S.last8.group[2].notes;
        S.wg[3] = S.last8.group[3].notes;
        S.wDetectMode = (S.last8.flags & kPryneUpperBit)    ? kPryneDmUpperChord
                        : (S.last8.flags & kPryneMelodyBit) ? kPryneDmMelody
                                                            : kPryneDmBass;
    } else {
        S.wDetectMode = kPryneDmBass;
        clearWorkingGroups();
    }
    storeWorkingVoicing();
}

void reuseVoicing()
{
    if (S.preFlag) {
        for (int g = 0; g < 4; ++g)
            pryne_SetGroup(S.pre.group[g], S.voicing.group[g].notes);
    } else {
        // The groups in S.voicing are still those of the last voicing; just the flags are taken
        // from last8.
        S.voicing.flags = S.last8.flags;
    }
}

// Steps 7 to 9 of the Just work, shared by a Delay redo.
void decideFromHeld()
{
    // With no keys held the voicing is updated but no detector runs, so chord, root and type stay
    // as they are.
    if (S.keyOnNum == 0) {
        pryne_UpdateNewChordMark();
        noNoteVoicing();
        return;
    }
    // Voicing and detection work on S.keyOn itself; this copy puts the real held keys back
    // afterwards, before they become prevStepKeys.
    PryneKeys held = S.keyOn;
    uint8_t heldNum = S.keyOnNum;
    // Keys were at most released since the last step, so the earlier split into voices is reused
    // instead of being made again.
    if (S.repeatFlag && pryne_IsSubset(S.keyOn, S.prevStepKeys) && S.holdOff == 0) {
        reuseVoicing();
        pryne_FillNoteSlots();
    } else {
        pryne_LegatoHandling();
        pryne_VoiceByCount();
    }
    // The order matters: detection sets S.chord, the marks are added relative to its root,
    // absorbing the bass may move that root, and the lookup must see the final intervals.
    pryne_DetectAndApply();
    pryne_AddTensionMarks(S.chord);
    pryne_AbsorbBass();
    pryne_DeriveResult();
    S.keyOn = held;
    S.keyOnNum = heldNum;
}

void justStep()
{
    if (pryne_IsBarStart())
        pryne_NextHistoryBar();
    S.preFlag = 0;
    if (S.holdOff > 0)
        --S.holdOff;
    // The low nibble says a new chord is marked, the high nibble that it was marked when the step
    // began. 0x11 stays 0x11; once the low part is cleared, 0x10 becomes 0 at the next step.
    S.newChordMark = (S.newChordMark & 0x0F) ? 0x11 : 0;
    computeStrongBeat();
    resetStepSlots();
    // Must come before the queue is consumed, or a redo would start from values this step has
    // already changed.
    saveForRedo();
    pryne_ConsumeAll();
    pryne_FindLowestThree();
    decideFromHeld();
    S.prevStepKeys = S.keyOn;
}

void delayStep()
{
    S.preFlag = 0;
    // An all-notes-off is carried out first and rules out a redo. Otherwise a redo needs a note
    // on; note offs alone leave the Just result standing.
    if (!pryne_DoAllNotesOff() && !pryne_RingEmpty() && pryne_RingHasNoteOn()) {
        restoreForRedo();
        computeStrongBeat();
        resetStepSlots();
        pryne_ConsumeToLastNoteOn();
        pryne_FindLowestThree();
        decideFromHeld();
    }
    // These key sets are taken before the trailing note offs are applied, so keys released late
    // still count as held in this step.
    S.prevStepKeys = S.keyOn;
    S.partialHist = S.partial;
    S.delayKeysOld = S.delayKeys;
    S.delayKeys = S.keyOn;
    pryne_ConsumeNoteOffs();
    if (S.keyOnNum == 0)
        S.repeatFlag = 0;
    // The low nibble becomes the previous step's value: 0x03 turns into 0x30, leaving the low part
    // free for the next step.
    S.legatoState = static_cast<uint8_t>(S.legatoState << 4);
    S.legatoFlag = static_cast<uint8_t>(S.legatoFlag << 4);
    // The older slot is filled before the newer one is overwritten; the same holds for bassNote2
    // and bassNote1 below.
    S.vflagsHist2 = S.vflagsHist1;
    S.vflagsHist1 = S.voicing.flags;
    S.prevMode = S.mode;
    S.prevLegatoNote = S.legatoNote;
    S.bassNote2 = S.bassNote1;
    S.bassNote1 = S.bassNote;
    S.lastChord = S.chord;
    pryne_CopyVoicingInfo(S.last8, S.voicing);
}

// Makes a voicing in S.pre and records preKeys, which a later Just compares with its own keys to
// recognise a new chord. No detector runs and nothing is saved for a redo. upBeat is forced to 1.
void preStep()
{
    S.newChordMark = (S.newChordMark & 0x0F) ? 0x11 : 0;
    S.preFlag = 1;
    S.upBeat = 1;
    computeStrongBeat();
    resetStepSlots();
    pryne_ConsumeAll();
    S.preKeys = S.keyOn;
    S.preKeyNum = S.keyOnNum;
    pryne_FindLowestThree();
    if (S.keyOnNum == 0) {
        pryne_UpdateNewChordMark();
        noNoteVoicing();
    } else {
        PryneKeys held = S.keyOn;
        uint8_t heldNum = S.keyOnNum;
        if (S.repeatFlag && pryne_IsSubset(S.keyOn, S.prevStepKeys) && S.holdOff == 0) {
            reuseVoicing();
            pryne_FillNoteSlots();
        } else {
            pryne_LegatoHandling();
            pryne_VoiceByCount();
        }
        S.keyOn = held;
        S.keyOnNum = heldNum;
    }
    S.prevStepKeys = S.keyOn;
}

}  // namespace

bool pryne_IsBarStart()
{
    return S.timing != kPrynePre && S.beat == 0 && S.upBeat == 0;
}

bool pryne_IsOnBeat()
{
    return S.timing != kPrynePre && S.upBeat == 0;
}

// Outside Pre, an upBeat other than 0 or 1 makes neither this nor pryne_IsOnBeat true.
bool pryne_IsOffBeat()
{
    return S.timing == kPrynePre || S.upBeat == 1;
}

void pryne_Clear()
{
    S = PryneState{};
    S.type = kPryneTypeAfterReset;
    S.strongDiv = 2;
}

// Gives start values to input, keys, voicings and history but leaves type and strongDiv alone.
// Those are set by pryne_Clear, which wipes the whole state and so has to run before this.
void pryne_Init()
{
    S.wr = S.rd = 0;
    for (auto& b : S.midiIn)
        b = 0;
    S.allOffReq = 0;
    pryne_ClearKeys(S.keyOn);
    pryne_ClearKeys(S.prevStepKeys);
    pryne_ClearKeys(S.preKeys);
    pryne_ClearKeys(S.delayKeys);
    pryne_ClearKeys(S.delayKeysOld);
    S.keyOnNum = S.preKeyNum = 0;
    S.detectMode = S.wDetectMode = kPryneDmBass;
    S.strong = 1;
    S.bassNote = S.bassNote2 = S.wBass = S.vB = kNoNote;
    S.legatoNote = S.prevLegatoNote = kNoNote;
    S.legatoCand = kNoNote;
    S.splitTop = kNoNote;
    S.preLow = S.preLow2 = kNoNote;
    for (auto& s : S.slot)
        s = kNoNote;
    S.mode = S.prevMode = 0;
    pryne_InitVoicingInfo(S.voicing);
    pryne_InitVoicingInfo(S.pre);
    pryne_InitVoicingInfo(S.last8);
    pryne_InitVoicingInfo(S.last8Backup);
    S.chord = S.lastChord = PryneChordData{};
    S.newChordMark = S.repeatFlag = S.holdOff = S.silentBar = S.partialHist = 0;
    S.vflagsHist1 = S.vflagsHist2 = 0;
    pryne_ClearHistory();
    // A section may start with a Delay step: its redo must find start values.
    saveForRedo();
}

void pryne_Reset()
{
    pryne_Clear();
    pryne_Init();
}

void pryne_Process(uint8_t beat, uint8_t upBeat, uint8_t timing)
{
    S.beat = beat;
    S.upBeat = upBeat;
    // A timing value above 2 leaves S.timing unchanged, so the previous kind of step runs again.
    if (timing == 0)
        S.timing = kPryneJust;
    else if (timing == 1)
        S.timing = kPryneDelay;
    else if (timing == 2)
        S.timing = kPrynePre;
    switch (S.timing) {
    case kPryneJust:
        justStep();
        break;
    case kPryneDelay:
        delayStep();
        break;
    case kPrynePre:
        preStep();
        break;
    default:
        break;
    }
}

void pryne_GetChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot)
{
    if (root)
        *root = S.root;
    if (type)
        *type = S.type;
    if (bassRoot)
        *bassRoot = S.bassRoot;
}

void pryne_VoiceByCount()
{
    pryne_UpdateNewChordMark();
    clearWorkingGroups();
    // Scratch sets start empty so nothing of an earlier step leaks into this voicing.
    for (PryneKeys* k : {&S.carry, &S.chordVoice, &S.lowerPart, &S.melodyPart, &S.upperPart, &S.topSet, &S.lowCluster,
                         &S.upperCluster})
        pryne_ClearKeys(*k);
    S.wFlags = 0;
    S.vB = S.bassNote;
    S.appendFlag = 0;
    if (S.keyOnNum == 1) {
        pryne_OneVoice();
        pryne_AssignOneVoice();
    } else if (S.keyOnNum == 2) {
        pryne_TwoVoices();
    } else if (S.keyOnNum == 3) {
        pryne_ThreeVoices();
    } else if (S.keyOnNum >= 4) {
        pryne_FourVoices();
    }
    storeWorkingVoicing();
}

void pryne_UpdateNewChordMark()
{
    // A key outside the marked chord ends the mark; releasing keys does not.
    if (S.newChordMark != 0 && !pryne_IsSubset(S.keyOn, S.newChordKeys))
        S.newChordMark &= 0xF0;
    if ((S.newChordMark & 0x0F) == 0 && !(S.mode & kPryneModeClose) && !S.preFlag && S.keyOnNum >= 3) {
        // Few keys shared with the Pre step suggest a new chord: none for three keys, at most one
        // for four or more. Three keys also need an upper gap other than 8, 9 or 12, so 60, 64, 67
        // can be marked, but 48, 55, 67 cannot.
        int s = pryne_CountCommonKeys(S.keyOn, S.preKeys);
        if (S.keyOnNum == 3) {
            int d = S.slot[2] - S.slot[1];
            if (d != 8 && d != 9 && d != 12 && s == 0)
                S.newChordMark = static_cast<uint8_t>((S.newChordMark & 0xF0) | 1);
        } else if (s <= 1) {
            S.newChordMark = static_cast<uint8_t>((S.newChordMark & 0xF0) | 1);
        }
    }
    // The remembered set shrinks as keys are released, so pressing a released key again counts as
    // a new key.
    if ((S.newChordMark & 0x0F) == 1)
        S.newChordKeys = S.keyOn;
}

void pryne_DetectAndApply()
{
    S.partial = 0;
    PryneChordDetectResult res{};
    switch (pryne_Detector(S.detectMode)) {
    case kPryneDetectMelody:
        pryne_MelodyDetect(res);
        break;
    case kPryneDetectBassChord:
    case kPryneDetectBassTwoChords:
        pryne_BassChordDetect(res);
        break;
    case kPryneDetectMelodyChord:
        pryne_MelodyChordDetect(res);
        break;
    default:   // no detector: the result stays kind 0, the previous chord
        break;
    }
    // Kinds 2 and 5 keep the previous chord and set just the bass. Kinds 3, 4, 6 and 7 take the
    // new chord and differ in the argument given to pryne_SetBass. Kind 1 takes the chord with the
    // bass it came with.
    switch (res.kind) {
    case 0:
        S.chord = S.lastChord;
        break;
    case 1:
        S.chord = res.chord;
        break;
    case 2:
    case 5:
        S.chord = S.lastChord;
        pryne_SetBass(1);
        break;
    case 3:
    case 7:
        S.chord = res.chord;
        pryne_SetBass(1);
        break;
    case 4:
        S.chord = res.chord;
        pryne_SetBass(3);
        break;
    case 6:
        S.chord = res.chord;
        pryne_SetBass(4);
        break;
    default:
        break;
    }
}

// Fills a missing third or fifth from the note counts of three history bars. A third needs two
// counts with the other third absent; a fifth needs one count with the tritone absent. Intervals
// 0x081 with a counted major third become 0x091, and the added bit is also noted in tension.
void pryne_AddTensionMarks(PryneChordData& chord)
{
    int cnt[12];
    for (int pc = 0; pc < 12; ++pc)
        cnt[pc] = S.hist[0][pc] + S.hist[1][pc] + S.hist[2][pc];
    const int r = pryne_LowestPc(chord.root);
    auto at = [&](int i) { return cnt[(r + i) % 12]; };
    int third = 0;
    if (at(3) >= 2 && at(4) == 0)
        third = 3;
    else if (at(4) >= 2 && at(3) == 0)
        third = 4;
    int fifth = 0;
    if (at(6) == 0 && at(7) >= 1)
        fifth = 7;

    if (pryne_SameChord(chord, S.lastChord) && chord.tension != 0)
        return;
    const uint16_t v = pryne_RotateDown(pryne_GroupsPcMask(kPryneAllGroups, S.voicing), static_cast<uint8_t>(r));
    auto has = [](uint16_t m, int i) { return (m >> i) & 1; };
    auto add = [&](int i) {
        chord.intervals |= static_cast<uint16_t>(1u << i);
        chord.tension |= static_cast<uint16_t>(1u << i);
    };
    const uint16_t c = chord.intervals;
    // A lone root can gain a fifth, 0x001 becoming 0x081, unless a fourth is sounding.
    if (c == 0x001) {
        if (fifth == 7 && !has(v, 5))
            add(7);
        return;
    }
    if (!(has(c, 3) || has(c, 4) || has(c, 7)))
        return;
    if (has(c, 0) && has(c, 7) && !has(c, 5) && !has(v, 5)) {
        if (has(c, 3) || has(c, 4))
            return;
        if (third)
            add(third);
        return;
    }
    // A sounding fifth needs no filling, and an 8 or 9 in the chord or the voicing blocks it.
    if (!has(v, 7)) {
        if (has(c, 7) || has(c, 8) || has(c, 9) || has(v, 8) || has(v, 9))
            return;
        if (fifth)
            add(fifth);
    }
}

// Rewrites a chord over a foreign bass as a fuller chord on that bass. A major triad 0x091 whose
// root lies 3 above the bass covers 3, 7 and 10, which with the bass gives 0x489. With the root 4
// above, 0x289 covers 4, 7, 11 and 1; the 1 is dropped and 0x891 results.
void pryne_AbsorbBass()
{
    PryneChordData& ch = S.chord;
    if (ch.intervals == 0 || ch.root == 0 || ch.bass == 0)
        return;
    int d = (pryne_LowestPc(ch.root) - pryne_LowestPc(ch.bass) + 12) % 12;
    if (d == 0)
        d = 12;
    uint16_t to = 0;
    if (d == 3) {
        if (ch.intervals == 0x089)
            to = 0x449;
        else if (ch.intervals == 0x091)
            to = 0x489;
    } else if (d == 4) {
        if (ch.intervals == 0x049 || ch.intervals == 0x249 || ch.intervals == 0x449)
            to = 0x491;
        else if (ch.intervals == 0x089 || ch.intervals == 0x289)
            to = 0x891;
    }
    if (to) {
        ch.intervals = to;
        ch.root = ch.bass;
        ch.tension = 0;   // the marks were relative to the old root
    }
}

void pryne_DeriveResult()
{
    S.root = pryne_LowestPc(S.chord.root);
    S.bassRoot = pryne_LowestPc(S.chord.bass);
    uint8_t code = kPryneTypeNoChord;
    if (S.chord.intervals != 0) {
        code = pryne_ChordTableLookup(S.chord.intervals);
        // The partial test uses the code as looked up, before 0xFF is turned into the no-chord
        // type.
        S.partial = pryne_IsPartialType(code) ? 1 : 0;
        if (code == 0xFF)
            code = kPryneTypeNoChord;
    }
    S.type = code;
    S.decided = 1;
    // Without a chord, root and bass are reported as the same note.
    if (S.chord.intervals == 0)
        S.root = S.bassRoot;
}
