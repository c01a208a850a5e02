/*
 * Turns the voice-pattern code of a single held note into the working groups, flags, bass and
 * detect mode, and sets a decided chord's bass under a chosen rule. Both work only on the shared
 * state: the assigner fills the working voicing that pryne_SaveVoicing turns into a record, while
 * bass rule 4 reads the record in S.voicing, which must be current by then.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_UNIT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {
PryneState& S = pryne_St;
// Group bits, short for the table below.
constexpr uint8_t kBs = kPryneBassBit, kLo = kPryneLowerBit, kUp = kPryneUpperBit, kMe = kPryneMelodyBit;
}  // namespace

// Each case writes only the groups it uses and clears none, so the working groups must be empty on
// entry. With B 48 and the low note 64, kPatBassLower gives group 0 {48}, group 1 {64}, flags 0x03
// and mode 0x2F.
void pryne_AssignOneVoice()
{
    const uint8_t low = S.slot[0];
    const uint8_t B = S.vB;
    const auto& L8 = S.last8;
    switch (S.vcePat) {
    case kPatMelody:
        S.wg[3] = pryne_KeysOf(low);
        pryne_SetVoicing(kMe, kNoNote, kPryneDmMelody);
        break;
    case kPatBassLower:
        S.wg[0] = pryne_KeysOf(B);
        S.wg[1] = pryne_KeysOf(low);
        pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        break;
    case kPatBass:
    case kPatRepeatBassOff:
        // With the bass-note flag the note is left out and B stays the bass.
        if (S.bassNoteFlag && B != kNoNote) {
            S.wg[0] = pryne_KeysOf(B);
            // The held set and lowest slot must agree with the bass chosen. Clearing before
            // setting keeps B in the set even when the low note is B itself.
            pryne_ClearKey(S.allNotes, low);
            pryne_SetKey(S.allNotes, B);
            S.slot[0] = B;
            pryne_SetVoicing(kBs, B, kPryneDmBass);
        } else {
            S.wg[0] = pryne_KeysOf(low);
            pryne_SetVoicing(kBs, low, kPryneDmBass);
        }
        break;
    case kPatBassMelody:
        S.wg[0] = pryne_KeysOf(B);
        S.wg[3] = pryne_KeysOf(low);
        pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        break;
    case kPatBassBelow:
        S.wg[0] = pryne_KeysOf(low);
        S.wg[1] = pryne_KeysOf(B);
        pryne_SetVoicing(kBs | kLo, low, kPryneDmBassChord);
        break;
    case kPatHeldChord:
    case kPatRepeatBass:
        S.wg[0] = pryne_KeysOf(B);
        // An empty previous chord voice must not raise the lower flag, so the result falls back to
        // a bass alone.
        if (pryne_AnyKey(L8.group[1].notes)) {
            S.wg[1] = L8.group[1].notes;
            pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        } else {
            pryne_SetVoicing(kBs, B, kPryneDmBass);
        }
        break;
    case kPatBassBelowChord:
        S.wg[0] = pryne_KeysOf(low);
        S.wg[1] = L8.group[1].notes;
        // B joins a copy, so last8 stays as it was: low 40, B 48 and a previous voice {64, 67}
        // give bass 40 and lower voice {48, 64, 67}.
        pryne_SetKey(S.wg[1], B);
        pryne_SetVoicing(kBs | kLo, low, kPryneDmBassChord);
        break;
    case kPatChordCarry:
    case kPatUpperCarry:
        S.wg[0] = pryne_KeysOf(B);
        // The carry set has to be filled before this call; when empty, only B is voiced.
        if (pryne_AnyKey(S.carry)) {
            S.wg[1] = S.carry;
            pryne_SetVoicing(kBs | kLo, B, kPryneDmBassChord);
        } else {
            pryne_SetVoicing(kBs, B, kPryneDmBass);
        }
        break;
    case kPatMelodyOverChord: {
        // Only the part of the previous chord voice below the new melody note stays.
        S.wg[0] = pryne_KeysOf(B);
        S.wg[3] = pryne_KeysOf(low);
        PryneKeys below{};
        pryne_OrKeysBelow(below, L8.group[1].notes, low);
        if (pryne_AnyKey(below)) {
            S.wg[1] = below;
            pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        } else {
            pryne_SetVoicing(kBs | kMe, B, kPryneDmMelody);
        }
        break;
    }
    case kPatUpperVoice:
        S.wg[2] = pryne_KeysOf(low);
        pryne_SetVoicing(kUp, kNoNote, kPryneDmUpperChord);
        break;
    default:   // no pattern (or the unused 4): nothing assigned
        // Flags, bass and detect mode keep the values they had on entry.
        S.vcePat = kPatNone;
        break;
    }
}

// Rule 3 needs the chord's root set first, and rule 4 yields 0 when no group holds a note. Any
// other rule number leaves the bass unchanged.
void pryne_SetBass(uint8_t rule)
{
    switch (rule) {
    case 1:
        S.chord.bass = S.bassNote != kNoNote ? pryne_PcBitOfKey(S.bassNote) : S.lastChord.bass;
        break;
    case 3:
        S.chord.bass = S.chord.root;
        break;
    case 4:
        S.chord.bass = pryne_GroupsLowestBassBit(kPryneAllGroups, S.voicing);
        break;
    default:
        break;
    }
}
