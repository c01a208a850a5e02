/*
 * Decides whether the current notes keep the last chord, clear it or call for a new match. The
 * keep functions answer 0 for no decision, 1 for a blank chord and 2 for the last chord, and
 * pryne_ApplyKeep turns that answer into the result chord. The functions for one, two and three
 * notes weigh these answers against the pattern matchers, and their order of attempts depends on
 * bar start, S.strong and the bass. Their compete check reads S.competeGroups, which must already
 * match the groups in info.
 */
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHRD.h"

#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PATTERN_MATCHING.h"

namespace {

PryneState& S = pryne_St;

bool fitsOnLastRoot(uint16_t m, uint16_t intervals)
{
    return pryne_IsPcSubset(m, pryne_Transpose(intervals, S.lastChord.root));
}

bool fits(uint16_t m)
{
    return fitsOnLastRoot(m, S.lastChord.intervals);
}

int group2Notes()
{
    return pryne_CountKeys(S.voicing.group[2].notes);
}

// The general rule; threeVoice adds the previous-mode conditions of KeepOrClear3.
uint8_t general(uint16_t m, bool t7, bool t69, bool t6b9, bool threeVoice)
{
    if ((m & 0xFFF) == 0)
        return 1;
    if (fits(m))
        return 2;
    // Guards the looser fits below: no mode change, at most one key in the upper group and, for
    // three voices, no close mode just before. An exact fit, tested above, needs none of this.
    const bool quiet =
        !(S.mode & kPryneModeChange) && group2Notes() < 2 && !(threeVoice && (S.prevMode & kPryneModeClose));
    if (t7 && pryne_FitsLastSeventh(m) && quiet)
        return 2;
    if (t69 && pryne_FitsLastSixth(m, 14) && quiet)
        return 2;
    if (t6b9 && pryne_FitsLastSixth(m, 13)) {
        // For three voices the full quiet test applies; otherwise only a mode change refuses the
        // keep, however many upper keys are held.
        if (threeVoice)
            return quiet ? 2 : 0;
        return !(S.mode & kPryneModeChange) ? 2 : 0;
    }
    return 0;
}

uint8_t keepOrClear(uint16_t m, bool threeVoice)
{
    // Tolerance grows in three stages: a bar start accepts only a plain fit, S.strong adds the
    // seventh and, for three voices, the sixth with variant 14, and any other moment allows every
    // extension.
    if (pryne_IsBarStart()) {
        if (pryne_IsAmbiguousLastChord())
            return 0;
        return fits(m) ? 2 : 0;
    }
    if (S.strong) {
        if (pryne_IsAmbiguousLastChord())
            return 0;
        return general(m, true, threeVoice, false, threeVoice);
    }
    return general(m, true, true, true, threeVoice);
}

void singleNoteOnBass(PryneChordDetectInfo& info, uint8_t kind)
{
    info.result.chord = PryneChordData{0x001, info.bass, info.bass, 0};
    info.result.kind = kind;
}

// A keep answer on m, applied and put through the compete check.
bool keepWithCompete(PryneChordDetectInfo& info, uint16_t m, uint8_t variant, uint8_t kind)
{
    const uint8_t a = pryne_KeepOrClear(m);
    if (!a)
        return false;
    pryne_ApplyKeep(a, info);
    // On a clash the result chord has already been replaced, but kind has not; callers move on to
    // an attempt of their own.
    if (pryne_CheckResultCompete(variant, info))
        return false;
    info.result.kind = kind;
    return true;
}

bool tryDyad(PryneChordDetectInfo& info, uint8_t kind)
{
    if (!pryne_ChrdDyad(info))
        return false;
    info.result.kind = kind;
    return true;
}

}  // namespace

bool pryne_IsAmbiguousLastChord()
{
    // The keep functions refuse these chords at a bar start or while S.strong is set, so the notes
    // have to be matched afresh.
    switch (S.lastChord.intervals) {
    case 0x289: case 0x889: case 0x451: case 0x249: case 0x449: case 0x4A1:
        return true;
    default:
        return false;
    }
}

bool pryne_FitsLastSeventh(uint16_t m)
{
    const uint16_t iv = S.lastChord.intervals;
    // Each seventh is tried separately: over a major triad, notes may add interval 10 or 11, but a
    // set with both fits neither mask.
    if (iv == 0x091)
        return fitsOnLastRoot(m, 0x491) || fitsOnLastRoot(m, 0x891);
    if (iv == 0x089)
        return fitsOnLastRoot(m, 0x489);
    return false;
}

bool pryne_FitsLastSixth(uint16_t m, uint8_t variant)
{
    uint16_t iv = static_cast<uint16_t>(S.lastChord.intervals | (1u << 9));
    // Variant 13 allows interval 1 besides the sixth, variant 14 allows interval 2, and any other
    // value the sixth alone.
    iv |= variant == 13 ? (1u << 1) : variant == 14 ? (1u << 2) : 0;
    return fitsOnLastRoot(m, iv);
}

uint8_t pryne_KeepOrClear(uint16_t m)
{
    return keepOrClear(m, false);
}

uint8_t pryne_KeepOrClear3(uint16_t m)
{
    return keepOrClear(m, true);
}

uint8_t pryne_KeepForUpper(uint16_t upper, uint16_t notes)
{
    if (!pryne_IsBarStart()) {
        if (S.strong && pryne_IsAmbiguousLastChord())
            return 0;
        if (upper)
            return fits(upper) ? 2 : 0;
        return 1;
    }
    // At a bar start upper is not looked at: the answer is to clear, and only when notes is empty
    // and the last chord is not ambiguous.
    if (pryne_IsAmbiguousLastChord() || notes)
        return 0;
    return 1;
}

uint8_t pryne_KeepForBassChord(uint16_t m)
{
    if (pryne_IsBarStart() || (S.strong && pryne_IsAmbiguousLastChord()))
        return 0;
    uint16_t reduced = 0;
    // A simpler form of the last chord is enough to keep it: 0x4A1 loses interval 5, 0x291 and
    // 0x289 lose 9, and 0x451 has 6 replaced by 7.
    switch (S.lastChord.intervals) {
    case 0x4A1: reduced = 0x481; break;
    case 0x291: reduced = 0x091; break;
    case 0x289: reduced = 0x089; break;
    case 0x451: reduced = 0x491; break;
    default: break;
    }
    if (reduced && fitsOnLastRoot(m, reduced))
        return 2;
    // Equality is required here, not a subset; the test on intervals stops an empty last chord
    // from matching an empty m.
    if (S.lastChord.intervals && (m & 0xFFF) == pryne_LastChordPcs())
        return 2;
    return 0;
}

void pryne_ApplyKeep(uint8_t answer, PryneChordDetectInfo& info)
{
    // Answer 0 leaves the chord untouched, and kind is left to the caller in each case.
    if (answer == 1)
        info.result.chord = PryneChordData{};
    else if (answer == 2)
        info.result.chord = S.lastChord;
}

uint8_t pryne_ChrdDyad(PryneChordDetectInfo& info)
{
    if (pryne_MatchDyadAddA(info))
        return 1;
    const PryneChordDetectInfo saved = info;
    uint16_t iv = info.intervals;
    const uint8_t s = pryne_NextChordTone(iv, 1);
    // Reads the same two notes from the other tone. With s = 3, intervals 0x009 become 0x201 and a
    // bass of pitch class 2 becomes 5; notes stays as it is because it does not count from the
    // bass.
    PryneChordDetectInfo reread{};
    reread.groups = info.groups;
    reread.notes = info.notes;
    reread.intervals = pryne_RotateDown(info.intervals, s);
    reread.bass = pryne_RotateUp(info.bass, s);
    reread.others = pryne_RotateDown(info.others, s);
    if (pryne_MatchDyadAddB(reread)) {
        info = reread;
        return 1;
    }
    info = saved;
    return pryne_MatchDyad(info);
}

uint8_t pryne_Chrd1(PryneChordDetectInfo& info)
{
    if ((info.notes & 0xFFF) == 0) {
        info.result.kind = 0;   // no note to read
        return 0;
    }
    // A lone note keeps the last chord only when it is that chord's root. If the kept chord
    // clashes, the single-note result below replaces it.
    if (!S.strong && info.bass == S.lastChord.root) {
        const uint8_t a = pryne_KeepOrClear(info.notes);
        if (a) {
            pryne_ApplyKeep(a, info);
            if (!pryne_CheckResultCompete(2, info)) {
                info.result.kind = 5;
                return 1;
            }
        }
    }
    singleNoteOnBass(info, 1);
    return 1;
}

uint8_t pryne_Chrd2(PryneChordDetectInfo& info)
{
    const uint8_t keepKind = S.voicing.group[0].lo == S.bassNote1 ? 0 : 5;
    // On a bar start or with S.strong set, a changed bass suggests a new chord, so the dyad goes
    // first; otherwise the last chord does. The bass alone is the last keep attempt, and the
    // single-note fallback means this function always returns 1.
    if ((pryne_IsBarStart() || S.strong) && info.bass != S.lastChord.bass) {
        if (tryDyad(info, 7))
            return 1;
        if (keepWithCompete(info, info.notes, 1, keepKind))
            return 1;
        if (keepWithCompete(info, info.bass, 1, keepKind))
            return 1;
    } else {
        if (keepWithCompete(info, info.notes, 1, keepKind))
            return 1;
        if (tryDyad(info, 7))
            return 1;
        if (keepWithCompete(info, info.bass, 1, keepKind))
            return 1;
    }
    singleNoteOnBass(info, 7);
    return 1;
}

uint8_t pryne_Chrd2Weak(PryneChordDetectInfo& info)
{
    if (keepWithCompete(info, info.notes, 1, 0))
        return 1;
    if (tryDyad(info, 6))
        return 1;
    // Unlike pryne_Chrd2 there is no single-note fallback, so the caller can see a failure.
    info.result.kind = 2;
    return 0;
}

uint8_t pryne_Chrd2Main(PryneChordDetectInfo& info)
{
    const int L = S.last8.group[0].lo;   // 255 when none
    const int C = S.voicing.group[0].lo;
    const bool bar = pryne_IsBarStart();
    // An absent previous bass reads as 255, so L > C holds for any real key and the dyad is
    // matched first.
    bool matchFirst = (bar && !S.repeatFlag && info.bass != S.lastChord.bass) ||
                      (L != C && (S.strong || bar) && pryne_NewChordSet()) || L > C;
    // A repeat at a bar start overrides all three reasons above.
    if (bar && S.repeatFlag)
        matchFirst = false;
    const bool sameBass = info.bass == S.lastChord.bass;
    if (matchFirst) {
        if (tryDyad(info, 7))
            return 1;
        if (keepWithCompete(info, info.notes, 1, 0))
            return 1;
        if (sameBass && pryne_KeepOrClear(info.bass)) {
            info.result.kind = 0;
            return 1;
        }
        return 0;
    }
    // Keep answers in this branch are applied without a compete check, unlike the one for all
    // notes in the match-first branch.
    if (const uint8_t a = pryne_KeepOrClear(info.notes)) {
        pryne_ApplyKeep(a, info);
        info.result.kind = 0;
        return 1;
    }
    if (tryDyad(info, 7))
        return 1;
    if (sameBass) {
        if (const uint8_t a = pryne_KeepOrClear(info.bass)) {
            pryne_ApplyKeep(a, info);
            info.result.kind = 0;
            return 1;
        }
    }
    return 0;
}

uint8_t pryne_Chrd3(PryneChordDetectInfo& info)
{
    // The first matcher to succeed ends the chain, so the order is the priority. The last two
    // matchers run twice, and both get their pass with true before either runs with false.
    return pryne_MatchRootA(info) || pryne_MatchAdd(info) || pryne_MatchInversion(info) ||
           pryne_MatchTriadAdd(info) || pryne_MatchUpper(info) || pryne_MatchUpperAdd(info) ||
           pryne_MatchRootB(info) || pryne_MatchInversionB(info, true) || pryne_MatchSus(info, true) ||
           pryne_MatchInversionB(info, false) || pryne_MatchSus(info, false);
}

uint8_t pryne_Chrd3Upper(PryneChordDetectInfo& info)
{
    if (!(pryne_MatchRootC(info) || pryne_MatchInversion(info) || pryne_MatchInversionB(info, false) ||
          pryne_MatchSus(info, false)))
        return 0;
    const auto& g = S.voicing.group;
    const int lo0 = g[0].lo;
    // Kind 7 marks a wide layout: bass 40, lower voice from 48 and S.slot[3] at 57 give 8 and 17,
    // just enough. An empty lower group counts as far enough away.
    const bool g1Above = g[1].lo == kNoNote || (lo0 != kNoNote && g[1].lo - lo0 >= 8);
    if (lo0 != kNoNote && g1Above && S.slot[3] != kNoNote && S.slot[3] - lo0 >= 17)
        info.result.kind = 7;
    return 1;
}

uint8_t pryne_Chrd3Split(PryneChordDetectInfo& info)
{
    if (pryne_MatchInversion(info)) {
        info.result.kind = 6;
        return 1;
    }
    const PryneChordDetectInfo saved = info;
    // The second try adds the bass pitch class to the notes and counts from it, leaving others at
    // zero; without a bass bit there is nothing to add and it is skipped.
    PryneChordDetectInfo alt{};
    alt.groups = info.groups;
    alt.bass = S.voicing.group[0].loBit;
    alt.notes = static_cast<uint16_t>(info.notes | alt.bass);
    alt.intervals = pryne_RotateDown(alt.notes, pryne_LowestPc(alt.bass));
    if (alt.bass && pryne_MatchUpper(alt)) {
        info = alt;
        info.result.kind = 6;
        return 1;
    }
    info = saved;
    return 0;
}
