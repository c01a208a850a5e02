// Chord decision: pattern matchers, the compete check and the keep rules.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHORD_DETECT_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_CHRD.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PATTERN_MATCHING.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_VOICING_INFO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"
#include "ChordFeed.h"

#include <gtest/gtest.h>

namespace {

using namespace tess::test;

constexpr uint16_t bit(int pc)
{
    return static_cast<uint16_t>(1u << pc);
}

// An info over notes given as intervals above a bass pitch class.
PryneChordDetectInfo info(uint16_t intervals, int bassPc, uint16_t others = 0)
{
    PryneChordDetectInfo i{};
    i.bass = bit(bassPc);
    i.intervals = intervals;
    i.notes = pryne_RotateUp(intervals, static_cast<uint8_t>(bassPc));
    i.others = others;
    return i;
}

class PatternMatching : public ::testing::Test {
protected:
    void SetUp() override
    {
        pryne_Reset();
        pryne_St.competeGroups = 0x0F;
    }
};

TEST_F(PatternMatching, NinthAndSeventhAreColourInRootPosition)
{
    auto i = info(pryne_Mask({0, 2, 4, 7, 11}), 0);
    ASSERT_TRUE(pryne_MatchRootA(i));
    EXPECT_EQ(i.result.chord.intervals, 0x091);
    EXPECT_EQ(i.result.chord.root, bit(0));
    EXPECT_EQ(i.result.kind, 6);

    // Through the library: C E G B D held from the bar start reads C "Maj".
    std::vector<NoteEvent> ev;
    addChord(ev, 0, 1920, {60, 64, 67, 71, 74});
    const auto r = chordAt(runSection(ev), 40);
    EXPECT_EQ(chordName(r.root, r.type), "C Maj");
}

TEST_F(PatternMatching, FirstInversionReadInRootPosition)
{
    auto i = info(pryne_Mask({0, 3, 8}), 4);   // E G C
    ASSERT_TRUE(pryne_MatchInversion(i));
    EXPECT_EQ(i.result.chord.intervals, 0x091);
    EXPECT_EQ(i.result.chord.root, bit(0));
    EXPECT_EQ(i.result.chord.bass, bit(4));
    EXPECT_EQ(i.result.kind, 4);

    // A bass walking down a whole step from the previous bass keeps E as the bass.
    pryne_St.last8.group[0].lo = 66;
    pryne_St.voicing.group[0].lo = 64;
    pryne_St.lastChord.bass = bit(6);
    auto walk = info(pryne_Mask({0, 3, 8}), 4);
    ASSERT_TRUE(pryne_MatchInversion(walk));
    EXPECT_EQ(walk.result.kind, 6);

    // A voicing spanning more than 35 semitones above group 0 keeps the bass too.
    pryne_Reset();
    pryne_St.voicing.flags = 1;
    pryne_St.voicing.group[0].lo = 28;
    pryne_St.slot[3] = 64;
    auto wide = info(pryne_Mask({0, 3, 8}), 4);
    ASSERT_TRUE(pryne_MatchInversion(wide));
    EXPECT_EQ(wide.result.kind, 6);
}

TEST_F(PatternMatching, UpperStructureOverTheBass)
{
    auto i = info(pryne_Mask({0, 2, 5, 10}), 0);   // C D F Bb
    ASSERT_TRUE(pryne_MatchUpper(i));
    EXPECT_EQ(i.result.chord.intervals, 0x091);
    EXPECT_EQ(i.result.chord.root, bit(10));
    EXPECT_EQ(i.result.chord.bass, bit(0));

    // A clashing note outside the chosen groups makes the matcher fail.
    pryne_St.competeGroups = 0x01;
    pryne_SetGroup(pryne_St.voicing.group[3], pryne_KeysOf(71));   // B: a minor second above Bb
    auto clash = info(pryne_Mask({0, 2, 5, 10}), 0);
    EXPECT_FALSE(pryne_MatchUpper(clash));
}

TEST_F(PatternMatching, CompeteCheck)
{
    struct Case {
        uint16_t chord, others;
        uint8_t variant, clash;
    };
    const Case cases[] = {
        {0x091, bit(1), 1, 1},              // major triad with its minor second
        {0x091, bit(2), 1, 0},              // with its ninth
        {0x091, bit(5), 1, 1},              // the fourth clashes in variant 1 ...
        {0x091, bit(5), 2, 0},              // ... not in variant 2
        {0x089, bit(4), 1, 1},              // minor triad with the major third
        {0x001, 0xFFE, 1, 0},               // a single note never clashes
        {0x009, bit(7), 1, 0},
        {0x021, bit(10), 1, 1},
        {0x491, bit(2) | bit(9), 1, 0},     // dominant seventh with 9 and 13
        {0x491, bit(11), 1, 1},
        {0x489, bit(9), 1, 1},              // minor seventh with the sixth
        {0x289, bit(2), 1, 0},
        {0x111, bit(10), 1, 0},
        {0x111, bit(7), 1, 1},
        {0x0A1, bit(10), 1, 1},             // any other chord clashes with anything
        {0x0A1, 0, 1, 0},                   // ... unless there is nothing else
    };
    for (const auto& c : cases)
        EXPECT_EQ(pryne_CompeteCheck(c.chord, c.others, c.variant), c.clash)
            << std::hex << c.chord << " " << c.others << " v" << int(c.variant);
}

TEST_F(PatternMatching, KeepRules)
{
    // Previous C "Maj"; C E G Bb off the strong beat, group 2 thin, mode bit 2 clear.
    pryne_St.lastChord = PryneChordData{0x091, bit(0), bit(0), 0};
    pryne_St.timing = kPryneJust;
    pryne_St.beat = 1;
    pryne_St.upBeat = 1;
    pryne_St.strong = 0;
    pryne_St.mode = 2;
    const uint16_t c7 = bit(0) | bit(4) | bit(7) | bit(10);
    EXPECT_EQ(pryne_KeepOrClear(c7), 2);
    EXPECT_EQ(pryne_KeepOrClear(0), 1);
    EXPECT_EQ(pryne_KeepOrClear(bit(1)), 2);   // a flat ninth over the sixth still fits
    EXPECT_EQ(pryne_KeepOrClear(bit(6)), 0);
    pryne_St.mode = 4;
    EXPECT_EQ(pryne_KeepOrClear(c7), 0);

    // A previous "dim7" is ambiguous: at a bar start nothing is kept.
    pryne_St.lastChord = PryneChordData{0x249, bit(0), bit(0), 0};
    pryne_St.beat = 0;
    pryne_St.upBeat = 0;
    pryne_St.strong = 1;
    EXPECT_TRUE(pryne_IsAmbiguousLastChord());
    EXPECT_EQ(pryne_KeepOrClear(bit(0) | bit(3)), 0);
    EXPECT_EQ(pryne_KeepOrClear3(bit(0) | bit(3)), 0);
    EXPECT_EQ(pryne_KeepForBassChord(bit(0)), 0);

    // Reduced sets: a previous "Maj6" keeps its plain triad.
    pryne_St.lastChord = PryneChordData{0x291, bit(0), bit(0), 0};
    pryne_St.beat = 1;
    pryne_St.strong = 0;
    EXPECT_EQ(pryne_KeepForBassChord(bit(0) | bit(4) | bit(7)), 2);
    EXPECT_EQ(pryne_KeepForBassChord(bit(0) | bit(2)), 0);
}

TEST_F(PatternMatching, Dyads)
{
    auto sixth = info(pryne_Mask({0, 8}), 0);
    ASSERT_TRUE(pryne_MatchDyad(sixth));
    EXPECT_EQ(sixth.result.chord.intervals, 0x001);   // "1+8"

    // {0 3} with the fifth among the other notes is a minor triad.
    auto third = info(pryne_Mask({0, 3}), 9, bit(7));
    ASSERT_TRUE(pryne_ChrdDyad(third));
    EXPECT_EQ(third.result.chord.intervals, 0x089);
    EXPECT_EQ(third.result.chord.root, bit(9));

    // C A with E elsewhere: re-read from the next chord tone as A minor.
    auto reread = info(pryne_Mask({0, 9}), 0, bit(4));
    ASSERT_TRUE(pryne_ChrdDyad(reread));
    EXPECT_EQ(reread.result.chord.intervals, 0x089);
    EXPECT_EQ(reread.result.chord.root, bit(9));
}

TEST_F(PatternMatching, TriadAddAndSus)
{
    // E G D over E with B elsewhere: E minor seventh.
    auto m7 = info(pryne_Mask({0, 3, 10}), 4, bit(7));
    ASSERT_TRUE(pryne_MatchTriadAdd(m7));
    EXPECT_EQ(m7.result.chord.intervals, 0x489);
    EXPECT_EQ(m7.result.chord.root, bit(4));

    auto sus = info(pryne_Mask({0, 5, 10}), 7);
    ASSERT_TRUE(pryne_MatchSus(sus, false));
    EXPECT_EQ(sus.result.chord.intervals, 0x4A1);   // "7sus4"

    // E F# Bb C: a 7b5 chord, which is symmetric; the smallest rotation names F#.
    auto b5 = info(pryne_Mask({0, 2, 6, 8}), 4);
    ASSERT_TRUE(pryne_MatchSus(b5, false));
    EXPECT_EQ(b5.result.chord.intervals, 0x451);
    EXPECT_EQ(b5.result.chord.root, bit(6));
}

}  // namespace
