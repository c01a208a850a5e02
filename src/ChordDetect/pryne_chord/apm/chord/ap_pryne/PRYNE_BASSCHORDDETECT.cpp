/*
 * Finds a chord for the current voicing by trying group selections in a fixed order and stopping
 * at the first one a detector accepts. With a bass group, the steps of withBass end in a dyad or
 * single-note reading; without one, the lower group is tried alone and then together with the
 * upper group. A failed step may still write to out, and a later step overwrites it. Building a
 * record with pryne_InfoOver also sets S.competeGroups, so it belongs right before its detector
 * call.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_BASSCHORDDETECT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_DETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {

PryneState& S = pryne_St;

// The first three distinct pitch classes met scanning groups 0..2 upwards.
PryneChordDetectInfo lowestThreeInfo()
{
    // Keys 48, 52, 60, 67 and 71 give pitch classes 0, 4 and 7: 60 repeats a class already found,
    // and the scan stops before 71. The others field stays zero, and S.competeGroups is left as
    // step 4 set it.
    PryneKeys notes;
    pryne_GroupsNotes(kPryneBassBit | kPryneLowerBit | kPryneUpperBit, S.voicing, notes);
    PryneChordDetectInfo info{};
    info.groups = kPryneBassBit | kPryneLowerBit | kPryneUpperBit;
    for (int k = 0; k < 128 && pryne_PcCount(info.notes) < 3; ++k)
        if (pryne_IsKeyOn(notes, static_cast<uint8_t>(k)))
            info.notes |= pryne_PcBitOfKey(static_cast<uint8_t>(k));
    info.bass = pryne_GroupsLowestBassBit(kPryneBassBit | kPryneLowerBit | kPryneUpperBit, S.voicing);
    info.intervals = pryne_RotateDown(info.notes, pryne_LowestPc(info.bass));
    return info;
}

void withBass(PryneChordDetectResult& out)
{
    const auto& g = S.voicing.group;
    bool toStep3 = false;
    // Step 1: group 1 doubles the bass.
    if (g[1].pcCount == 1 && g[1].pcMask == g[0].loBit) {
        PryneChordDetectInfo info = pryne_InfoOver(kPryneUpperBit | kPryneMelodyBit);
        const uint8_t decided = pryne_Detect3Split(info, 0);
        out = info.result;
        if (decided)
            return;
        // The rejected reading is wiped, and step 2 is skipped for a doubled bass.
        pryne_ClearResult(out);
        toStep3 = true;
    }
    if (!toStep3) {
        PryneKeys voiced;
        pryne_GroupsNotes(kPryneAllGroups, S.voicing, voiced);
        if (pryne_IsSubset(voiced, S.keyOn)) {
            PryneChordDetectInfo info = pryne_InfoOver(kPryneAllGroups);
            const bool melodyOnlyAbove =
                (S.voicing.flags & kPryneMelodyBit) && !(S.voicing.flags & kPryneUpperBit);
            // When melody is the only group above the lower voice, a full reading also needs a
            // lowest bass key that differs from the one in S.last8.
            if (pryne_NewChordSet() && pryne_PcCount(info.notes) > 2 &&
                (!melodyOnlyAbove || g[0].lo != S.last8.group[0].lo)) {
                const uint8_t decided = pryne_Detect3Upper(info);
                out = info.result;
                if (decided)
                    return;
            }
        } else {
            // pryne_InfoOver makes the same assignment on the other branch, so step 2 leaves all
            // groups competing either way.
            S.competeGroups = kPryneAllGroups;
            pryne_ClearResult(out);
        }
    }
    // Step 3: bass and lower voice.
    {
        PryneChordDetectInfo info = pryne_InfoOver(kPryneBassBit | kPryneLowerBit);
        if (pryne_PcCount(info.notes) > 2 && pryne_Detect3(info)) {
            if (S.mode & (kPryneModeBassVoice | kPryneModeClose))
                info.result.kind = 3;
            out = info.result;
            return;
        }
        info.result.kind = 0;
        out = info.result;
    }
    // Step 4: bass, lower and upper voice.
    {
        PryneChordDetectInfo info = pryne_InfoOver(kPryneBassBit | kPryneLowerBit | kPryneUpperBit);
        // Too few pitch classes, or one of these modes, means no detection: a fresh, empty result
        // is stored and step 5 decides.
        if (pryne_PcCount(info.notes) < 3 || (S.mode & (kPryneModeBassVoice | kPryneModeClose))) {
            out = info.result;
        } else if (pryne_Detect3(info)) {
            if (g[1].pcMask == g[0].loBit)
                info.result.kind = 3;
            out = info.result;
            return;
        } else if (g[1].hi != kNoNote && g[2].lo != kNoNote && g[2].lo - g[1].hi < 8) {
            // Lower and upper voice lie less than 8 semitones apart, so they may form one chord;
            // the three lowest pitch classes get a second chance.
            PryneChordDetectInfo low3 = lowestThreeInfo();
            if (pryne_Detect3(low3)) {
                // A wide layout changes the kind. Bass 36, lower voice from 48 and S.slot[3] at 64
                // give distances of 12 and 28, past both limits.
                if (g[0].lo != kNoNote && g[1].lo != kNoNote && g[1].lo - g[0].lo > 7 && S.slot[3] != kNoNote &&
                    S.slot[3] - g[0].lo > 16)
                    low3.result.kind = 3;
                out = low3.result;
                return;
            }
            info.result.kind = 0;
            out = info.result;
        } else {
            info.result.kind = 0;
            out = info.result;
        }
    }
    // Step 5: bass and lower voice as a dyad or a single note.
    PryneChordDetectInfo info = pryne_InfoOver(kPryneBassBit | kPryneLowerBit);
    // With no pitch class, or with three or more that step 3 rejected, neither branch runs and the
    // result of step 4 stands.
    const int n = pryne_PcCount(info.notes);
    if (n == 2) {
        pryne_Detect2Main(info, 1);
        out = info.result;
    } else if (n == 1) {
        pryne_MelodyDetect(out);
    }
}

}  // namespace

void pryne_BassChordDetect(PryneChordDetectResult& out)
{
    pryne_ClearResult(out);
    if (S.voicing.flags & kPryneBassBit) {
        withBass(out);
        return;
    }
    {
        PryneChordDetectInfo info = pryne_InfoOver(kPryneLowerBit);
        if (pryne_PcCount(info.notes) > 2 && pryne_Detect3(info)) {
            info.result.kind = 4;
            out = info.result;
            return;
        }
        info.result.kind = 0;
        out = info.result;
    }
    PryneChordDetectInfo info = pryne_InfoOver(kPryneLowerBit | kPryneUpperBit);
    pryne_DetectByCount(info, pryne_Detect2Weak, 4, 0);
    out = info.result;
}
