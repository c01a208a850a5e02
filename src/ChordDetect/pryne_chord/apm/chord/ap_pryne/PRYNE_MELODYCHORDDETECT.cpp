/*
 * Fills one result from the current voicing along two paths, depending on whether it has a bass
 * group. Without bass, the upper group is read alone unless upper and melody together give three
 * or more pitch classes. With bass, the split reading goes first, and bass plus upper is tried
 * only if that stays undecided.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYCHORDDETECT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHRD.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_DETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PATTERN_MATCHING.h"

namespace {
PryneState& S = pryne_St;
}

void pryne_MelodyChordDetect(PryneChordDetectResult& out)
{
    pryne_ClearResult(out);
    const auto& g = S.voicing.group;
    if (!(S.voicing.flags & kPryneBassBit)) {
        PryneChordDetectInfo A;
        pryne_MakeDetectInfo(kPryneUpperBit | kPryneMelodyBit, A);
        PryneChordDetectInfo Binfo = pryne_InfoOver(kPryneUpperBit);
        if (pryne_PcCount(A.notes) < 3) {
            switch (pryne_PcCount(Binfo.notes)) {
            case 0:
                Binfo.result.kind = 0;
                break;
            case 1:
                pryne_Detect1(Binfo);
                break;
            default: {
                const int lo = pryne_NthLowestKey(g[2].notes, 0);
                const int lo2 = pryne_NthLowestKey(g[2].notes, 1);
                const int d = lo2 - lo;
                // Two lowest upper keys a semitone or whole tone apart, such as 60 and 62, are not
                // read as a chord.
                if (lo2 != kNoNote && (d == 1 || d == 2))
                    Binfo.result.kind = 0;
                else
                    pryne_Detect2Weak(Binfo);
                break;
            }
            }
        } else {
            const uint8_t a = pryne_KeepForUpper(Binfo.notes, A.notes);
            if (a) {
                pryne_ApplyKeep(a, Binfo);
                Binfo.result.kind = 0;
            } else {
                // Matching runs on a copy that replaces Binfo only on success, so a miss keeps the
                // upper-group info.
                PryneChordDetectInfo copy = A;
                if (pryne_MatchInversion(copy)) {
                    Binfo = copy;
                    Binfo.result.kind = 4;
                }
            }
        }
        out = Binfo.result;
        return;
    }
    PryneChordDetectInfo upper = pryne_InfoOver(kPryneUpperBit | kPryneMelodyBit);
    const uint8_t decided = pryne_Detect3Split(upper, 1);
    out = upper.result;
    if (decided)
        return;
    PryneChordDetectInfo info = pryne_InfoOver(kPryneBassBit | kPryneUpperBit);
    // The lambda fixes legatoSwitch at 0 to fit the two-argument-free callback; three or more
    // pitch classes give kind 3 when decided and 2 otherwise.
    pryne_DetectByCount(info, [](PryneChordDetectInfo& i) { return pryne_Detect2Main(i, 0); }, 3, 2);
    out = info.result;
}
