/*
 * Weighs a bass note and the melody above it and fills in a chord result, or leaves the result
 * cleared when nothing new is to be decided. The entry function checks timing and the previous
 * voicing first, then sends a bare bass to pryne_Chrd1 and a bass with melody to withBass. That
 * helper measures the outer melody notes from the bass and picks a triad, a dyad or the bass
 * alone.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYDETECT.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHRD.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_DETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PATTERN_MATCHING.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"

namespace {

PryneState& S = pryne_St;

int mod12(int d)
{
    // Adding 12 brings a negative remainder into range: -1 gives 11.
    return ((d % 12) + 12) % 12;
}

// Dyad of the bass and one melody note n, the inner groups as other notes.
bool dyadTest(int n, PryneChordDetectResult& out)
{
    const auto& g0 = S.voicing.group[0];
    S.competeGroups = kPryneBassBit | kPryneMelodyBit;
    PryneChordDetectInfo info{};
    info.groups = kPryneBassBit | kPryneMelodyBit;
    info.bass = g0.loBit;
    info.notes = static_cast<uint16_t>(pryne_PcBitOfKey(static_cast<uint8_t>(n)) | g0.loBit);
    const auto shift = pryne_LowestPc(info.bass);
    info.intervals = pryne_RotateDown(info.notes, shift);
    // Notes and others are turned down by the same bass shift, so bit 0 stands for the bass in
    // both.
    info.others = pryne_RotateDown(pryne_GroupsPcMask(kPryneLowerBit | kPryneUpperBit, S.voicing), shift);
    const uint8_t decided = pryne_Detect2(info);
    out = info.result;
    return decided != 0;
}

void withBass(PryneChordDetectResult& out)
{
    const auto& g0 = S.voicing.group[0];
    const auto& g3 = S.voicing.group[3];
    const int B = g0.lo, H = g3.hi, L = g3.lo;
    const uint16_t b = g0.loBit;
    // Bass 48 under melody 64 to 67 gives 3 and 19 mod 12 = 7, so the three notes form a triad.
    // Kind 3 then replaces the kind the matcher chose.
    if ((mod12(H - L) == 3 || mod12(H - L) == 4) && mod12(H - B) == 7) {
        PryneChordDetectInfo info{};
        info.bass = b;
        info.notes = static_cast<uint16_t>(g3.pcMask | b);
        info.intervals = pryne_RotateDown(info.notes, pryne_LowestPc(b));
        if (pryne_MatchInversion(info)) {
            info.result.kind = 3;
            out = info.result;
        } else {
            pryne_ClearResult(out);
        }
        return;
    }
    // Here the top note alone is held against the bass: 67 over 48 gives 7 and is tried, 69 gives
    // 9 and clears the result.
    if (g3.pcCount == 1 || mod12(H - L) == 8 || mod12(H - L) == 9) {
        const int d = mod12(H - B);
        if (B <= H && (d == 3 || d == 4 || d == 7) && dyadTest(H, out))
            return;
        pryne_ClearResult(out);
        return;
    }
    // The top note doubles the bass, so the lowest melody note is tried; if that fails, the bass
    // alone is read below.
    if (mod12(H - B) == 0 && B <= L) {
        const int d = mod12(L - B);
        if ((d == 3 || d == 4 || d == 7) && dyadTest(L, out))
            return;
    }
    S.competeGroups = kPryneBassBit;
    PryneChordDetectInfo info{};
    info.groups = kPryneBassBit;
    info.bass = b;
    info.notes = b;
    info.intervals = 0x001;
    const uint8_t others = kPryneLowerBit | kPryneUpperBit | kPryneMelodyBit;
    info.others = pryne_RotateDown(pryne_GroupsPcMask(others, S.voicing), pryne_LowestPc(b));
    pryne_Chrd1(info);
    out = info.result;
}

}  // namespace

void pryne_MelodyDetect(PryneChordDetectResult& out)
{
    pryne_ClearResult(out);
    const auto& v = S.voicing;
    const uint8_t lastLo = S.last8.group[0].lo;
    // Without the kNoNote test, two steps lacking a bass would count as the same bass.
    const bool sameBass = lastLo != kNoNote && v.group[0].lo == lastLo;
    const bool quietPre = !S.partialHist && (pryne_AnyCommonKey(S.preKeys, v.group[0].notes) ||
                                              pryne_AnyCommonKey(S.preKeys, v.group[3].notes));
    const bool l8Chord = (S.last8.flags & (kPryneBassBit | kPryneLowerBit | kPryneUpperBit)) != 0;
    if (!S.strong && !pryne_IsBarStart() && sameBass && l8Chord &&
        (pryne_IsOffBeat() || quietPre))
        return;   // nothing new: keep
    if (!(v.flags & kPryneMelodyBit)) {
        S.competeGroups = kPryneBassBit;
        PryneChordDetectInfo info;
        pryne_MakeDetectInfo(kPryneBassBit, info);
        pryne_Chrd1(info);
        out = info.result;
        return;
    }
    if (!(v.flags & kPryneBassBit))
        return;
    withBass(out);
}
