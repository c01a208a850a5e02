// Detectors, bass rules and legato handling.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_BASSCHORDDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_LEGATO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MELODYDETECT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_UNIT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"
#include "ChordFeed.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace tess::test;

PryneKeys keys(std::initializer_list<int> notes)
{
    PryneKeys k{};
    for (int n : notes)
        pryne_SetKey(k, static_cast<uint8_t>(n));
    return k;
}

class Detectors : public ::testing::Test {
protected:
    PryneState& S = pryne_St;
    void SetUp() override { pryne_Reset(); }
    void voiced(int g, std::initializer_list<int> notes)
    {
        pryne_SetGroup(S.voicing.group[g], keys(notes));
        S.voicing.flags |= static_cast<uint8_t>(1u << g);
        S.keyOn = pryne_KeysUnion(S.keyOn, keys(notes));
        S.keyOnNum = pryne_CountKeys(S.keyOn);
    }
    void barStart()
    {
        S.timing = kPryneJust;
        S.beat = 0;
        S.upBeat = 0;
        S.strong = 1;
    }
};

TEST_F(Detectors, GroupOneDoublingTheBassReadsTheUpperGroups)
{
    barStart();
    voiced(0, {45});
    voiced(1, {57});
    voiced(2, {60, 64});
    voiced(3, {67});
    PryneChordDetectResult r{};
    pryne_BassChordDetect(r);
    EXPECT_EQ(r.chord.intervals, 0x091);
    EXPECT_EQ(r.chord.root, 1 << 0);
    EXPECT_EQ(r.kind, 6);   // the bass stays the lowest voiced note, A
}

TEST_F(Detectors, MelodyThirdAFifthAboveTheBassIsATriad)
{
    barStart();
    voiced(0, {48});
    voiced(3, {64, 67});
    PryneChordDetectResult r{};
    pryne_MelodyDetect(r);
    EXPECT_EQ(r.chord.intervals, 0x091);
    EXPECT_EQ(r.chord.root, 1 << 0);
    EXPECT_EQ(r.kind, 3);
}

TEST_F(Detectors, MelodyDetectorKeepsWhenNothingNew)
{
    // Off the beat, same bass as before, lower groups used before: keep.
    S.timing = kPryneJust;
    S.beat = 1;
    S.upBeat = 1;
    S.strong = 0;
    voiced(0, {48});
    pryne_SetGroup(S.last8.group[0], keys({48}));
    S.last8.flags = 1;
    PryneChordDetectResult r{};
    r.kind = 9;
    pryne_MelodyDetect(r);
    EXPECT_EQ(r.kind, 0);
    // On a strong beat it decides: a single note on the bass.
    barStart();
    pryne_MelodyDetect(r);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.chord.intervals, 0x001);
}

TEST_F(Detectors, BassRules)
{
    S.chord = PryneChordData{0x091, 1 << 7, 0, 0};
    S.bassNote = 47;
    pryne_SetBass(1);
    EXPECT_EQ(S.chord.bass, 1 << 11);
    S.bassNote = kNoNote;
    S.lastChord.bass = 1 << 2;
    pryne_SetBass(1);
    EXPECT_EQ(S.chord.bass, 1 << 2);
    pryne_SetBass(3);
    EXPECT_EQ(S.chord.bass, 1 << 7);
    voiced(1, {62});
    voiced(3, {59});
    pryne_SetBass(4);
    EXPECT_EQ(S.chord.bass, 1 << 11);
}

TEST_F(Detectors, OldBassHeldUnderANewChordFarAboveStays)
{
    // C2 held throughout; C E G on beats 0-1, then F A C from the strong beat 2.
    std::vector<NoteEvent> ev;
    addChord(ev, 0, 1920, {36});
    addChord(ev, 0, 960, {60, 64, 67});
    addChord(ev, 960, 1920, {65, 69, 72});
    const auto readings = runSection(ev);
    const auto r = chordAt(readings, 1100);
    EXPECT_EQ(r.bass, 0);   // the held C is still the bass
    EXPECT_EQ(r.root, 5);
}

TEST_F(Detectors, NewBassAnOctaveBelowAtABarStartDropsTheOldBass)
{
    // Previous bass G2 still held when G1 and the chord are struck at the bar start.
    S.preKeys = keys({43, 59, 62});
    S.preKeyNum = 3;
    S.keyOn = keys({31, 43, 55, 59, 62});
    S.keyOnNum = 5;
    barStart();
    pryne_LegatoHandling();
    EXPECT_EQ(S.legatoNote, 43);
    EXPECT_EQ(S.legatoFlag & 0x0F, 1);
    EXPECT_FALSE(pryne_IsKeyOn(S.keyOn, 43));
    EXPECT_EQ(S.keyOnNum, 4);
    EXPECT_EQ(S.slot[0], 31);
}

TEST_F(Detectors, RepeatFlagAfterAnUnchangedPreStep)
{
    S.delayKeys = keys({48, 52, 55});
    S.keyOn = keys({48, 52, 55});
    S.keyOnNum = 3;
    S.preFlag = 1;
    S.timing = kPrynePre;
    pryne_LegatoHandling();
    EXPECT_EQ(S.repeatFlag, 1);
    EXPECT_EQ(S.holdOff, 2);
    EXPECT_EQ(S.slot[3], 55);
}

}  // namespace
