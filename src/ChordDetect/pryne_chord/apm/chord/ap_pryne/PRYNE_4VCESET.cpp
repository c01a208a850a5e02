/*
 * Turns a four-voice set code into an assignment of notes to the bass, lower, upper and melody
 * groups. pryne_AssignFourVoices reads notes and part sets already stored in the shared state,
 * writes them into S.wg, and hands the group flags, the bass note and a detect mode to
 * pryne_SetVoicing. Codes that may give up their top note go through one of two split helpers,
 * which write the groups themselves and return the flag bits to use. Nothing here empties the
 * groups first: a case writes just those it uses, and the default case counts on them being empty
 * already.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCESET.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"

namespace {

PryneState& S = pryne_St;

// Group bits, short for the table below.
constexpr uint8_t kBs = kPryneBassBit, kLo = kPryneLowerBit, kUp = kPryneUpperBit, kMe = kPryneMelodyBit;

// The detect mode of a bass with lower and/or upper chord voice.
uint8_t detectByLowerUpper(uint8_t f)
{
    // Bass and melody bits are ignored, so a bass with nothing but melody above it, kBs | kMe,
    // falls through to the melody mode.
    const bool lower = f & kLo, upper = f & kUp;
    if (lower && upper)
        return kPryneDmFullChord;
    if (lower)
        return kPryneDmBassChord;
    if (upper)
        return kPryneDmUpperChord;
    return kPryneDmMelody;
}

}  // namespace

// Puts N into group g, then moves its highest key to the melody group when the gap to the next key
// is not a third. Keys 60, 64 and 71 have a gap of 7 on top, so 71 becomes melody; with 60, 64 and
// 67 the gap is 3 and all stay. The bit of g is returned in either case, even when N is empty.
uint8_t pryne_SplitOffTop(const PryneKeys& N, int g)
{
    S.wg[g] = N;
    const uint8_t bit = static_cast<uint8_t>(1u << g);
    if (pryne_CountKeys(N) >= 2) {
        const uint8_t hi = pryne_NthHighestKey(N, 0);
        // A third on top stays in the chord; any other top note is melody.
        if (!pryne_IsThirdGap(hi - pryne_NthHighestKey(N, 1))) {
            pryne_ClearKey(S.wg[g], hi);
            // The key is added to the melody group, not assigned over it, so keys already there
            // would stay.
            pryne_SetKey(S.wg[kPryneMelodyGroup], hi);
            return bit | kMe;
        }
    }
    return bit;
}

// The same split over two sets read as one chord: the two highest keys are searched across both,
// so the gap is measured even when they lie in different sets. With N1 holding 48 and 52 and N2
// holding 64, the gap is 12, 64 goes to melody, g2 ends up empty, and only the bits of g1 and
// melody come back.
uint8_t pryne_SplitOffTopOfTwo(const PryneKeys& N1, const PryneKeys& N2, int g1, int g2)
{
    // t is the highest key, s the next one down and tFrom the set that held t, with -1 for not
    // found. With fewer than two keys in total s stays -1, which rules out a split below.
    int t = -1, s = -1, tFrom = 0;
    for (int k = 127; k >= 0 && s < 0; --k) {
        const auto n = static_cast<uint8_t>(k);
        for (int which = 1; which <= 2; ++which) {
            const PryneKeys& N = which == 1 ? N1 : N2;
            if (!pryne_IsKeyOn(N, n))
                continue;
            if (t < 0) {
                t = k;
                tFrom = which;
            } else if (s < 0) {
                s = k;
                break;
            }
        }
    }
    S.wg[g1] = N1;
    S.wg[g2] = N2;
    uint8_t r = 0;
    if (t >= 0 && s >= 0 && !pryne_IsThirdGap(t - s)) {
        // The key must leave the group it came from, otherwise it would count as chord note and
        // melody at once.
        const int from = tFrom == 2 ? g2 : g1;
        pryne_ClearKey(S.wg[from], static_cast<uint8_t>(t));
        pryne_SetKey(S.wg[kPryneMelodyGroup], static_cast<uint8_t>(t));
        r |= kMe;
    }
    // The bits are set after the removal, so a group that lost its one key is not reported;
    // pryne_SplitOffTop, by contrast, reports its group unconditionally.
    if (pryne_AnyKey(S.wg[g1]))
        r |= static_cast<uint8_t>(1u << g1);
    if (pryne_AnyKey(S.wg[g2]))
        r |= static_cast<uint8_t>(1u << g2);
    return r;
}

void pryne_AssignFourVoices(uint8_t code)
{
    const uint8_t a = S.slot[0], b = S.slot[1], top = S.slot[3], subtop = S.slot[4];
    const uint8_t B = S.vB;
    // A reference, so the writes below land in S.wg, the same array the split helpers fill.
    auto& g = S.wg;   // 0 bass, 1 lower chord voice, 2 upper chord voice, 3 melody
    const bool e = pryne_AnyKey(S.lowerPart);
    const PryneKeys topPair = pryne_KeysOf2(top, subtop);
    const PryneKeys topOne = pryne_KeysOf(top);
    // Works on a copy, so taking a note out of a group leaves S.upperCluster and S.lowCluster as
    // they were.
    auto without = [](const PryneKeys& k, uint8_t n) {
        PryneKeys r = k;
        pryne_ClearKey(r, n);
        return r;
    };
    uint8_t f = 0;
    switch (code) {
    case kFourBassSplitUpper:
        g[0] = pryne_KeysOf(a);
        f = kBs | pryne_SplitOffTop(S.upperNotes, kPryneUpperGroup);
        pryne_SetVoicing(f, a, kPryneDmUpperChord);
        break;
    case kFourBassClusterUpperTop:
        g[0] = pryne_KeysOf(a); g[2] = S.upperCluster; g[3] = topOne;
        pryne_SetVoicing(kBs | kUp | kMe, a, kPryneDmUpperChord);
        break;
    case kFourBassClusterTopPair:
        g[0] = pryne_KeysOf(a); g[1] = S.upperCluster; g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    case kFourBassClusterSplitTop:
        g[0] = pryne_KeysOf(a);
        // The split can empty a chord group, yet the mode stays full chord; only the bits in f
        // tell which groups hold notes.
        f = kBs | pryne_SplitOffTopOfTwo(S.upperCluster, S.topSet, kPryneLowerGroup, kPryneUpperGroup);
        pryne_SetVoicing(f, a, kPryneDmFullChord);
        break;
    case kFourBassClusterTop:
        g[0] = pryne_KeysOf(a); g[1] = S.upperCluster; g[3] = topOne;
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    case kFourBassSecondTopPair:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b); g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    case kFourBassSecondSplitTop:
        g[0] = pryne_KeysOf(a); g[1] = pryne_KeysOf(b);
        f = kBs | kLo | pryne_SplitOffTop(S.topSet, kPryneUpperGroup);
        pryne_SetVoicing(f, a, kPryneDmFullChord);
        break;
    case kFourKeptBassSplitUpper:
        // In this code and the next three the kept bass B is the bass, and a, the lowest held
        // note, moves up to the lower voice.
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a);
        f = kBs | kLo | pryne_SplitOffTop(S.upperNotes, kPryneUpperGroup);
        pryne_SetVoicing(f, B, kPryneDmFullChord);
        break;
    case kFourKeptBassClusterTop:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.upperCluster; g[3] = topOne;
        pryne_SetVoicing(kPryneAllGroups, B, kPryneDmFullChord);
        break;
    case kFourKeptBassClusterTopPair:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.upperCluster; g[3] = topPair;
        pryne_SetVoicing(kPryneAllGroups, B, kPryneDmFullChord);
        break;
    case kFourKeptBassClusterTopSet:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf(a); g[2] = S.upperCluster; g[3] = S.topSet;
        pryne_SetVoicing(kPryneAllGroups, B, kPryneDmFullChord);
        break;
    case kFourKeptBassLowClusterTop:
        g[0] = pryne_KeysOf(B); g[1] = S.lowCluster; g[3] = topOne;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kFourKeptBassLowClusterTopPair:
        g[0] = pryne_KeysOf(B); g[1] = S.lowCluster; g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kFourKeptBassLowClusterSplitTop:
        g[0] = pryne_KeysOf(B);
        f = kBs | pryne_SplitOffTopOfTwo(S.lowCluster, S.topSet, kPryneLowerGroup, kPryneUpperGroup);
        pryne_SetVoicing(f, B, kPryneDmFullChord);
        break;
    case kFourKeptBassLowPairTopPair:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b); g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kFourKeptBassLowPairSplitTop:
        g[0] = pryne_KeysOf(B); g[1] = pryne_KeysOf2(a, b);
        f = kBs | kLo | pryne_SplitOffTop(S.topSet, kPryneUpperGroup);
        pryne_SetVoicing(f, B, kPryneDmFullChord);
        break;
    case kFourSplitAll:
        // No bass here: all held notes form one chord in the lower group, with kNoNote as the bass
        // and kBs left out of the flags.
        f = pryne_SplitOffTop(S.allNotes, kPryneLowerGroup);
        pryne_SetVoicing(f, kNoNote, kPryneDmBassChord);
        break;
    case kFourLowClusterTop:
        g[1] = S.lowCluster; g[3] = topOne;
        pryne_SetVoicing(kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kFourLowClusterTopPair:
        g[1] = S.lowCluster; g[3] = topPair;
        pryne_SetVoicing(kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kFourLowClusterSplitTop:
        f = pryne_SplitOffTopOfTwo(S.lowCluster, S.topSet, kPryneLowerGroup, kPryneUpperGroup);
        pryne_SetVoicing(f, kNoNote, kPryneDmFullChord);
        break;
    case kFourLowPairTopPair:
        g[1] = pryne_KeysOf2(a, b); g[3] = topPair;
        pryne_SetVoicing(kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kFourLowPairSplitTop:
        g[1] = pryne_KeysOf2(a, b);
        f = kLo | pryne_SplitOffTop(S.topSet, kPryneUpperGroup);
        pryne_SetVoicing(f, kNoNote, kPryneDmFullChord);
        break;
    // An octave on top: both its notes are melody, the lower one taken out of the chord.
    case kFourBassOctaveTop:
        g[0] = pryne_KeysOf(a); g[1] = without(S.upperCluster, subtop); g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, a, kPryneDmBassChord);
        break;
    case kFourKeptBassOctaveTop:
        g[0] = pryne_KeysOf(B); g[1] = without(S.lowCluster, subtop); g[3] = topPair;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kFourOctaveTop:
        g[1] = without(S.lowCluster, subtop); g[3] = topPair;
        pryne_SetVoicing(kLo | kMe, kNoNote, kPryneDmBassChord);
        break;
    case kSplitLowerOnly:
        g[0] = pryne_KeysOf(B);
        f = kBs | pryne_SplitOffTop(S.lowerPart, kPryneLowerGroup);
        pryne_SetVoicing(f, B, kPryneDmBassChord);
        break;
    case kSplitTopMelody:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[3] = pryne_KeysOf(S.splitTop);
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    case kSplitTopUpper:
    case kSplitUpperPart: {
        g[0] = pryne_KeysOf(B);
        // The two codes differ only in what stands above the lower part: the single split-off note
        // or the whole upper part.
        const PryneKeys second = code == kSplitTopUpper ? pryne_KeysOf(S.splitTop) : S.upperPart;
        f = kBs | pryne_SplitOffTopOfTwo(S.lowerPart, second, kPryneLowerGroup, kPryneUpperGroup);
        // The mode follows from what the split left. A lower part of 55 and 59 under a top of 62
        // has a gap of 3, keeps both groups and gives a full chord; under a top of 67 the gap is
        // 8, the top goes to melody and a bass chord remains.
        pryne_SetVoicing(f, B, detectByLowerUpper(f));
        break;
    }
    case kSplitUpperAndTop:
        g[0] = pryne_KeysOf(B); g[2] = S.upperPart; g[3] = pryne_KeysOf(S.splitTop);
        if (e)
            g[1] = S.lowerPart;
        // Flags and mode both hang on e: with an empty lower part kLo must stay out and the mode
        // drops to upper chord.
        pryne_SetVoicing(e ? kPryneAllGroups : (kBs | kUp | kMe), B, e ? kPryneDmFullChord : kPryneDmUpperChord);
        break;
    // A far bass: the kept bass, when it is another note, becomes the lower chord voice.
    case kFourFarBassSplitUpper:
    case kFourFarBassClusterTop: {
        g[0] = pryne_KeysOf(a);
        // Each test matters: equal notes would double the bass in the lower voice, and without the
        // kNoNote test an absent kept bass would be taken for a note.
        const bool extra = S.vcePat != kPatBass && a != B && B != kNoNote;
        if (code == kFourFarBassSplitUpper) {
            f = kBs | pryne_SplitOffTop(S.upperNotes, kPryneUpperGroup);
        } else {
            g[2] = S.upperCluster;
            g[3] = topOne;
            f = kBs | kUp | kMe;
        }
        if (extra) {
            g[1] = pryne_KeysOf(B);
            f |= kLo;
        }
        pryne_SetVoicing(f, a, extra ? kPryneDmFullChord : kPryneDmUpperChord);
        break;
    }
    case kSplitThreeParts:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[2] = S.upperPart; g[3] = S.melodyPart;
        // A part sets its bit only when it holds notes. Two combinations have a mode of their own;
        // any other, such as the bass alone, ends as a bass chord.
        f = kBs | (e ? kLo : 0) | (pryne_AnyKey(S.upperPart) ? kUp : 0) | (pryne_AnyKey(S.melodyPart) ? kMe : 0);
        pryne_SetVoicing(f, B,
                         f == kPryneAllGroups     ? kPryneDmFullChord
                         : f == (kBs | kUp | kMe) ? kPryneDmUpperChord
                                                  : kPryneDmBassChord);
        break;
    case kSplitWideUpper: {
        g[0] = pryne_KeysOf(B);
        const bool gg = pryne_AnyKey(S.upperPart);
        // The stored mode is just a starting value. It survives when both parts are empty, because
        // the two-set split then returns no bits and f is kBs alone.
        uint8_t detect = S.wDetectMode;
        if (e && !gg) {
            f = kBs | pryne_SplitOffTop(S.lowerPart, kPryneLowerGroup);
            detect = kPryneDmBassChord;
        } else if (gg && !e) {
            f = kBs | pryne_SplitOffTop(S.upperPart, kPryneUpperGroup);
            detect = kPryneDmUpperChord;
        } else {
            // Reached with both parts filled or both empty; a single filled part was handled above
            // by the one-set split.
            f = kBs | pryne_SplitOffTopOfTwo(S.lowerPart, S.upperPart, kPryneLowerGroup, kPryneUpperGroup);
            switch (f) {
            case kBs | kLo | kUp:
            case kPryneAllGroups: detect = kPryneDmFullChord; break;
            case kBs | kLo | kMe: detect = kPryneDmBassChord; break;
            // A part emptied by the split top keeps the chord nibble.
            case kBs | kMe: detect = kPryneDetectMelody | kPryneVoicedChord; break;
            case kBs | kUp | kMe: detect = kPryneDetectMelodyChord | kPryneVoicedChord; break;
            default: break;   // nothing to split: the last detect mode stays
            }
        }
        pryne_SetVoicing(f, B, detect);
        break;
    }
    case kSplitLowerMelody:
        g[0] = pryne_KeysOf(B); g[1] = S.lowerPart; g[3] = S.melodyPart;
        pryne_SetVoicing(kBs | kLo | kMe, B, kPryneDmBassChord);
        break;
    default:
        // pryne_SetVoicing is not called for an unknown code, so no bass note or detect mode is
        // handed over.
        S.wFlags = 0;   // no case: every group stays empty
        break;
    }
}
