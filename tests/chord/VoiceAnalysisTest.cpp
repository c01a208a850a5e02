// Voice analyses: which held note goes into which voice group.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_2VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_3VCESET.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_4VCE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_LEGATO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_UNIT.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Starts from a zeroed set and adds the listed notes, so tests can compare voice groups by value.
// Each int is narrowed to uint8_t without a check, so keep the arguments valid note numbers.
PryneKeys keys(std::initializer_list<int> notes)
{
    PryneKeys k{};
    for (int n : notes)
        pryne_SetKey(k, static_cast<uint8_t>(n));
    return k;
}

// The analyses take their input from the global recogniser state and leave their results there, so
// the reset in SetUp is what keeps one test from seeing another's notes.
class VoiceAnalysis : public ::testing::Test {
protected:
    PryneState& S = pryne_St;
    void SetUp() override { pryne_Reset(); }
    // The step context and the held notes as a Just step would see them.
    void hold(std::initializer_list<int> notes, uint8_t beat, uint8_t up, uint8_t bass)
    {
        // Nothing here resets the state. A second call in one test replaces the step context and
        // held notes but leaves detectMode and last8 as they were.
        S.timing = kPryneJust;
        S.beat = beat;
        S.upBeat = up;
        // Only beats 0 and 2 count as strong, and only on the beat: beat 2 with up 0 gives 1,
        // while beat 1, or beat 0 with up 1, gives 0.
        S.strong = (up == 0 && beat % 2 == 0) ? 1 : 0;
        S.keyOn = keys(notes);
        S.keyOnNum = pryne_CountKeys(S.keyOn);
        pryne_FillNoteSlots();
        S.bassNote = S.vB = bass;
    }
    void last8(int g, std::initializer_list<int> notes)
    {
        // ORs the group's bit in, so calls add up: groups 0 and 1 together leave flags at 3.
        pryne_SetGroup(S.last8.group[g], keys(notes));
        S.last8.flags |= static_cast<uint8_t>(1u << g);
    }
};

TEST_F(VoiceAnalysis, FirstNoteIsBassAtOrBelowMiddleCElseMelody)
{
    hold({60}, 0, 0, kNoNote);
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 2);
    EXPECT_EQ(S.mode, 1);

    // The second half goes through the note and step entry points instead of hold, so it needs its
    // own reset to drop the first half's bass.
    pryne_Reset();
    pryne_PutNote(72, 1);
    pryne_Process(0, 0, 0);
    EXPECT_EQ(S.vcePat, 0);
    EXPECT_EQ(S.voicing.flags, 8);   // group 3: melody
}

TEST_F(VoiceAnalysis, SameNoteAsTheBass)
{
    S.detectMode = 0x2F;
    hold({48}, 1, 1, 48);
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 11);   // off the beat
    hold({48}, 0, 0, 48);
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 2);    // bar start
}

TEST_F(VoiceAnalysis, FourthBelowTheBassKeepsTheBass)
{
    S.detectMode = 0x10;
    hold({48}, 1, 0, 53);   // C a fourth below F, nothing above it
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 2);
    EXPECT_EQ(S.bassNoteFlag, 1);
    EXPECT_EQ(S.mode, 4);
    // The analysis above only chose the case; this call fills the groups. Group 0 then holds the
    // kept bass 53, although only 48 is held.
    pryne_AssignOneVoice();
    EXPECT_TRUE(pryne_KeysEqual(S.wg[0], keys({53})));

    // With its third held the low note is a new bass.
    hold({48, 64}, 1, 0, 53);
    // There is no reset since the flag was 1, so the 0 expected below also shows that an old flag
    // does not linger.
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 2);
    EXPECT_EQ(S.bassNoteFlag, 0);

    // At a bar start the bar-start rule takes the low note as the bass.
    hold({48}, 0, 0, 53);
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 2);
    EXPECT_EQ(S.bassNoteFlag, 0);
}

TEST_F(VoiceAnalysis, FarAboveThePreviousChordVoiceIsMelody)
{
    S.detectMode = 0x2F;
    S.lastChord = PryneChordData{0x091, 1, 1, 0};
    last8(0, {48});
    last8(1, {52, 55});
    // The new note 76 lies 21 semitones above 55, the top of the previous chord voice.
    hold({76}, 2, 0, 48);
    pryne_OneVoice();
    EXPECT_EQ(S.vcePat, 10);
    pryne_AssignOneVoice();
    EXPECT_EQ(S.wFlags, 11);   // bass kept, old chord voice below, note as melody
}

TEST_F(VoiceAnalysis, FifthOverTheBassAfterABassOnlyVoicing)
{
    S.detectMode = 0x10;
    hold({48, 55}, 2, 0, 48);
    // Unlike the one-voice case, no separate assign call follows: the groups and flags are already
    // filled when this returns.
    pryne_TwoVoices();
    EXPECT_TRUE(pryne_KeysEqual(S.wg[0], keys({48})));
    EXPECT_TRUE(pryne_KeysEqual(S.wg[1], keys({55})));
    EXPECT_EQ(S.wFlags, 3);
    EXPECT_EQ(S.wDetectMode, 0x2F);
}

TEST_F(VoiceAnalysis, NewBassATenthBelowSplitsTheUpperNotes)
{
    hold({45, 55, 60}, 0, 0, kNoNote);
    pryne_ThreeVoices();
    EXPECT_EQ(S.vB, 45);
    EXPECT_EQ(S.wBass, 45);
    EXPECT_TRUE(pryne_KeysEqual(S.wg[0], keys({45})));
    // Joins groups 1 to 3, so the test requires both upper notes to be placed above the bass
    // without fixing which group gets which.
    const PryneKeys upper = pryne_KeysUnion(pryne_KeysUnion(S.wg[1], S.wg[2]), S.wg[3]);
    EXPECT_TRUE(pryne_KeysEqual(upper, keys({55, 60})));
}

TEST_F(VoiceAnalysis, OctaveAboveAWideBassIsMelodyLikeBefore)
{
    last8(3, {67, 72});
    hold({36, 60, 72}, 1, 0, kNoNote);
    pryne_ThreeVoices();
    EXPECT_TRUE(pryne_KeysEqual(S.wg[0], keys({36})));
    EXPECT_TRUE(pryne_KeysEqual(S.wg[3], keys({60, 72})));
    // 9 is 1 + 8: the bass and melody groups are set, and both chord voices stay empty.
    EXPECT_EQ(S.wFlags, 9);
}

TEST_F(VoiceAnalysis, SplitPair)
{
    EXPECT_EQ(pryne_SplitPair(67, 64, true), 0);   // a minor third, new notes: both melody
    EXPECT_TRUE(pryne_KeysEqual(S.melodyPart, keys({64, 67})));
    last8(2, {64});
    // With 64 in the last eighth's group 2, the same pair now splits. The checks below need the
    // earlier {64, 67} gone from melodyPart, so the parts must be replaced, not added to.
    EXPECT_EQ(pryne_SplitPair(67, 64, true), 1);
    EXPECT_TRUE(pryne_KeysEqual(S.melodyPart, keys({67})));
    EXPECT_TRUE(pryne_KeysEqual(S.upperPart, keys({64})));
}

TEST_F(VoiceAnalysis, FourVoicesCloseClusterAndFarTop)
{
    hold({48, 52, 55, 60, 79}, 0, 0, kNoNote);
    pryne_FourVoices();
    // The gaps are 4, 3 and 5 semitones, then 19 up to 79, which cuts the top note off. The
    // cluster still includes the bass 48; group 1 below is the cluster without it.
    EXPECT_TRUE(pryne_KeysEqual(S.lowCluster, keys({48, 52, 55, 60})));
    EXPECT_TRUE(pryne_KeysEqual(S.topSet, keys({79})));
    EXPECT_TRUE(pryne_KeysEqual(S.wg[0], keys({48})));
    EXPECT_TRUE(pryne_KeysEqual(S.wg[1], keys({52, 55, 60})));
    EXPECT_TRUE(pryne_KeysEqual(S.wg[3], keys({79})));
}

TEST_F(VoiceAnalysis, TopPairKind)
{
    S.topSet = keys({60, 72});
    EXPECT_EQ(pryne_TopPairKind(), 2);   // octave, not held at the last Delay step
    S.delayKeys = keys({72});
    EXPECT_EQ(pryne_TopPairKind(), 3);
    // delayKeys still holds 72 from the step above, so this 3 is reached with the top note already
    // held.
    S.topSet = keys({67, 72});
    EXPECT_EQ(pryne_TopPairKind(), 3);   // a fourth
    S.topSet = keys({72});
    EXPECT_EQ(pryne_TopPairKind(), 1);
    S.topSet = PryneKeys{};
    EXPECT_EQ(pryne_TopPairKind(), 0);
}

TEST_F(VoiceAnalysis, BassNoteFlagLeavesTheSecondNoteOut)
{
    S.detectMode = 0x10;
    hold({48, 60, 65, 70}, 1, 0, 53);
    pryne_FourVoices();
    // An ASSERT, because the checks below mean nothing unless the bass was kept. The held 48 is a
    // fourth below 53, and 60 is the second note that must be left out.
    ASSERT_EQ(S.bassNoteFlag, 1);
    EXPECT_FALSE(pryne_IsKeyOn(S.upperNotes, 60));
    EXPECT_TRUE(pryne_IsKeyOn(S.wg[0], 53));
}

}  // namespace
