/*
 * Gates each chord reading by beat position and by what the previous eighth used, then hands over
 * to the pattern readings. All procedures read pryne_St, so voicing, key counts and note slots
 * must be filled before they run. Where a keep rule applies it goes ahead of the patterns, and the
 * outcome travels back in info.result.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_DETECT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHRD.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"

namespace {

PryneState& S = pryne_St;

bool last8UsedLowerGroups()
{
    return (S.last8.flags & (kPryneBassBit | kPryneLowerBit | kPryneUpperBit)) != 0;
}

}  // namespace

uint8_t pryne_Detect1(PryneChordDetectInfo& info)
{
    if (S.strong || pryne_IsBarStart() || (pryne_IsOnBeat() && S.partialHist) || !last8UsedLowerGroups())
        return pryne_Chrd1(info);
    info.result.kind = 0;
    return 0;
}

uint8_t pryne_Detect2(PryneChordDetectInfo& info)
{
    if (pryne_Chrd2(info))
        return 1;
    info.result.kind = 0;
    return 0;
}

uint8_t pryne_Detect2Weak(PryneChordDetectInfo& info)
{
    if (pryne_IsOffBeat() && last8UsedLowerGroups())
        return 0;
    return pryne_Chrd2Weak(info);
}

// Off the beat, after an eighth that used the lower groups, a reading needs either a lowest note
// outside the last chord and its bass, or legatoSwitch with a matching mode bit. That gate returns
// 0 with the result untouched; past it the answer is 1 even on a miss, which kind 2 marks.
uint8_t pryne_Detect2Main(PryneChordDetectInfo& info, uint8_t legatoSwitch)
{
    if (!(pryne_IsOnBeat() || !last8UsedLowerGroups())) {
        const uint16_t outside = static_cast<uint16_t>(pryne_LastChordPcs() | S.lastChord.bass);
        const bool newBass = (S.voicing.group[0].loBit & ~outside) != 0;
        if (!(newBass || (legatoSwitch && (S.mode & (kPryneModeBassVoice | kPryneModeClose)))))
            return 0;
    }
    if (pryne_Chrd2Main(info))
        return 1;
    info.result.kind = 2;
    return 1;
}

uint8_t pryne_Detect3(PryneChordDetectInfo& info)
{
    // More than two keys now against fewer than two before skips the keep rules, so the previous
    // chord cannot suppress a newly struck one.
    const bool freshChord = pryne_NewChordSet() && S.keyOnNum > 2 && S.preKeyNum < 2;
    if (!freshChord) {
        const uint8_t a = pryne_KeepOrClear3(info.notes);
        if (a) {
            pryne_ApplyKeep(a, info);
            info.result.kind = 0;
            return 1;
        }
    }
    return pryne_Chrd3(info);
}

uint8_t pryne_Detect3Upper(PryneChordDetectInfo& info)
{
    if (S.preKeyNum > 0 && (S.pre.flags & kPryneAllGroups) != kPryneMelodyBit && S.keyOnNum >= 3 &&
        pryne_KeepForBassChord(info.notes)) {
        info.result.kind = 0;
        return 1;
    }
    // Slots 3 and 4 are the highest and second highest held keys; a top note over 9 semitones
    // clear, such as 76 above 64, stays undecided.
    if (S.slot[4] != kNoNote && S.slot[3] - S.slot[4] > 9)
        return 0;
    return pryne_Chrd3Upper(info);
}

uint8_t pryne_Detect3Split(PryneChordDetectInfo& info, uint8_t legatoSwitch)
{
    if (pryne_PcCount(info.notes) < 3 || (legatoSwitch && (S.mode & (kPryneModeBassVoice | kPryneModeClose))))
        return 0;
    S.competeGroups = kPryneAllGroups;
    const uint8_t a = pryne_KeepForUpper(S.voicing.group[2].pcMask, info.notes);
    if (a) {
        pryne_ApplyKeep(a, info);
        info.result.kind = 5;
        return 1;
    }
    if (pryne_Chrd3Split(info))
        return 1;
    info.result.kind = 0;
    return 0;
}

void pryne_DetectByCount(PryneChordDetectInfo& info, uint8_t (*two)(PryneChordDetectInfo&), uint8_t hit,
                         uint8_t miss)
{
    switch (pryne_PcCount(info.notes)) {
    case 0:
        info.result.kind = 0;
        break;
    case 1:
        pryne_Detect1(info);
        break;
    case 2:
        two(info);
        break;
    default:
        // Replaces the kind 0 that a keep rule leaves behind in pryne_Detect3.
        info.result.kind = pryne_Detect3(info) ? hit : miss;
        break;
    }
}
