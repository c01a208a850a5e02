#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_UNIT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {
PryneState& S = pryne_St;
}  // namespace

void pryne_AssignOneVoice()
{
    const uint8_t low = S.slot[0];
    const uint8_t B = S.vB;
    const auto& L8 = S.last8;
    switch (S.vcePat) {
    case 0:
        S.wg[3] = pryne_KeysOf(low);
        pryne_SetVoicing(8, kNoNote, 0x11);
        break;
    case 1:
        S.wg[0] = pryne_KeysOf(B);
        S.wg[1] = pryne_KeysOf(low);
        pryne_SetVoicing(3, B, 0x2F);
        break;
    case 2:
    case 12:
        if (S.bassNoteFlag && B != kNoNote) {
            S.wg[0] = pryne_KeysOf(B);
            pryne_ClearKey(S.allNotes, low);
            pryne_SetKey(S.allNotes, B);
            S.slot[0] = B;
            pryne_SetVoicing(1, B, 0x10);
        } else {
            S.wg[0] = pryne_KeysOf(low);
            pryne_SetVoicing(1, low, 0x10);
        }
        break;
    case 3:
        S.wg[0] = pryne_KeysOf(B);
        S.wg[3] = pryne_KeysOf(low);
        pryne_SetVoicing(9, B, 0x11);
        break;
    case 5:
        S.wg[0] = pryne_KeysOf(low);
        S.wg[1] = pryne_KeysOf(B);
        pryne_SetVoicing(3, low, 0x2F);
        break;
    case 6:
    case 11:
        S.wg[0] = pryne_KeysOf(B);
        if (pryne_AnyKey(L8.group[1].notes)) {
            S.wg[1] = L8.group[1].notes;
            pryne_SetVoicing(3, B, 0x2F);
        } else {
            pryne_SetVoicing(1, B, 0x10);
        }
        break;
    case 7:
        S.wg[0] = pryne_KeysOf(low);
        S.wg[1] = L8.group[1].notes;
        pryne_SetKey(S.wg[1], B);
        pryne_SetVoicing(3, low, 0x2F);
        break;
    case 8:
    case 9:
        S.wg[0] = pryne_KeysOf(B);
        if (pryne_AnyKey(S.C)) {
            S.wg[1] = S.C;
            pryne_SetVoicing(3, B, 0x2F);
        } else {
            pryne_SetVoicing(1, B, 0x10);
        }
        break;
    case 10: {
        S.wg[0] = pryne_KeysOf(B);
        S.wg[3] = pryne_KeysOf(low);
        PryneKeys below{};
        pryne_OrKeysBelow(below, L8.group[1].notes, low);
        if (pryne_AnyKey(below)) {
            S.wg[1] = below;
            pryne_SetVoicing(11, B, 0x2F);
        } else {
            pryne_SetVoicing(9, B, 0x11);
        }
        break;
    }
    case 13:
        S.wg[2] = pryne_KeysOf(low);
        pryne_SetVoicing(4, kNoNote, 0x31);
        break;
    default:
        S.vcePat = 0xFF;
        break;
    }
}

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
        S.chord.bass = pryne_GroupsLowestBassBit(0x0F, S.voicing);
        break;
    default:
        break;
    }
}
