// Entry points, the 64-event input ring and the result derivation.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_MIDIIO.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_PART.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"
#include "ChordFeed.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

namespace {

using namespace tess::test;

// Packs the library's three out values into one tuple, so a test checks root, type and bass in a
// single assertion. Widening them to int makes a failed comparison print numbers instead of
// characters.
std::tuple<int, int, int> chord()
{
    uint8_t r = 0, t = 0, b = 0;
    pryne_GetChord(&r, &t, &b);
    return {r, t, b};
}

// Sends one event per note in list order, as strikes or, with on false, as releases. The events
// only wait in the ring; key state such as keyOnNum shows them after the next pryne_Process.
void press(std::initializer_list<int> notes, bool on = true)
{
    for (int n : notes)
        pryne_PutNote(static_cast<uint8_t>(n), on ? 1 : 0);
}

// Just, Delay and Pre of one eighth note.
void eighth(uint8_t beat, uint8_t up)
{
    pryne_Process(beat, up, 0);
    pryne_Process(beat, up, 1);
    pryne_Process(beat, up, 2);
}

TEST(NoteInput, ResetGivesTheStartChordAndEmptyStepsKeepIt)
{
    pryne_Reset();
    EXPECT_EQ(chord(), std::make_tuple(0, 34, 0));
    // Walks one silent bar of eight eighths: i / 2 % 4 is the beat and i % 2 its half, so i = 5
    // gives beat 2, second half.
    for (int i = 0; i < 8; ++i)
        eighth(static_cast<uint8_t>(i / 2 % 4), static_cast<uint8_t>(i % 2));
    EXPECT_EQ(chord(), std::make_tuple(0, 34, 0));
    EXPECT_EQ(pryne_St.keyOnNum, 0);
    pryne_GetChord(nullptr, nullptr, nullptr);   // tolerated
}

TEST(NoteInput, RingQueuesSixtyThreeEventsAndDropsTheNext)
{
    pryne_Reset();
    // Notes 0 to 62 fill the ring and note 63 is the one refused, which is why the checks below
    // look at both sides of that edge.
    for (int n = 0; n < 64; ++n)
        pryne_PutNote(static_cast<uint8_t>(n), 1);
    pryne_Process(0, 0, 0);
    EXPECT_EQ(pryne_St.keyOnNum, 63);
    EXPECT_TRUE(pryne_IsKeyOn(pryne_St.keyOn, 62));
    EXPECT_FALSE(pryne_IsKeyOn(pryne_St.keyOn, 63));
    // Once consumed the ring takes events again.
    pryne_PutNote(63, 1);
    pryne_Process(0, 0, 1);
    EXPECT_EQ(pryne_St.keyOnNum, 64);
}

TEST(NoteInput, AllNotesOffDiscardsEverythingQueued)
{
    pryne_Reset();
    press({60, 64});
    pryne_Process(0, 0, 0);
    ASSERT_EQ(pryne_St.keyOnNum, 2);
    press({67});
    // Note 0xFF acts as "all notes off" here. It sits between two strikes on purpose: 67 queued
    // before it and 72 queued after it must both vanish, along with the held 60 and 64.
    pryne_PutNote(0xFF, 1);
    press({72});
    pryne_Process(0, 1, 0);
    EXPECT_EQ(pryne_St.keyOnNum, 0);
    EXPECT_FALSE(pryne_AnyKey(pryne_St.keyOn));
    EXPECT_TRUE(pryne_RingEmpty());
}

TEST(NoteInput, RepeatedNoteOnAndStrayNoteOffChangeNothing)
{
    pryne_Reset();
    press({60, 60, 64});
    // 61 was never struck, so its release must not lower the count. The three strikes hold two
    // distinct keys, hence 2 below.
    press({61}, false);
    pryne_Process(0, 0, 0);
    EXPECT_EQ(pryne_St.keyOnNum, 2);
    // Two releases of one key in the same batch may take only one off the count: 2 becomes 1, not
    // 0.
    press({64}, false);
    press({64}, false);
    pryne_Process(0, 0, 1);
    EXPECT_EQ(pryne_St.keyOnNum, 1);
}

TEST(NoteInput, HighNoteNumbersKeepTheirLowSevenBits)
{
    pryne_Reset();
    // 188 & 0x7F is 60, so the event must land on key 60 and count as one key.
    pryne_PutNote(60 + 128, 1);
    pryne_Process(0, 0, 0);
    EXPECT_TRUE(pryne_IsKeyOn(pryne_St.keyOn, 60));
    EXPECT_EQ(pryne_St.keyOnNum, 1);
}

TEST(NoteInput, UnknownTimingKeepsThePreviousKind)
{
    pryne_Reset();
    // Starts from Pre so that a kept value can be told from a fall back to another kind when the
    // unknown 7 arrives. The last step shows that a valid timing still changes it.
    pryne_Process(0, 0, 2);
    EXPECT_EQ(pryne_St.timing, kPrynePre);
    pryne_Process(0, 0, 7);
    EXPECT_EQ(pryne_St.timing, kPrynePre);
    pryne_Process(0, 0, 1);
    EXPECT_EQ(pryne_St.timing, kPryneDelay);
}

TEST(NoteInput, NoteStruckBetweenJustAndDelayRedoesTheDecision)
{
    pryne_Reset();
    // A low C alone, then the C E G triad, settles the chord on C major. The rest of the test
    // needs that starting point, hence the ASSERT.
    press({48});
    eighth(0, 0);
    press({48}, false);
    press({60, 64, 67});
    eighth(0, 1);
    eighth(1, 0);
    ASSERT_EQ(chord(), std::make_tuple(0, 0, 0));   // C major

    // A struck in the gap: the Delay step reads A minor.
    press({60, 64, 67}, false);
    pryne_Process(2, 0, 0);
    // A C E arrives after the Just step of beat 2 has already run, so only a fresh decision in the
    // Delay step can give root 9 with the minor type 8. The bass is left unchecked.
    press({57, 60, 64});
    pryne_Process(2, 0, 1);
    EXPECT_EQ(std::get<0>(chord()), 9);
    EXPECT_EQ(std::get<1>(chord()), 8);
    pryne_Process(2, 0, 2);

    // Released in the gap: the note off waits until after the Delay decision.
    const auto before = chord();
    pryne_Process(2, 1, 0);
    // The same Delay step has to do both things in order: decide while the keys still count as
    // held, which leaves the chord as it was, then apply the releases, which brings keyOnNum to 0.
    press({57, 60, 64}, false);
    pryne_Process(2, 1, 1);
    EXPECT_EQ(chord(), before);
    EXPECT_EQ(pryne_St.keyOnNum, 0);
}

TEST(NoteInput, ReleasedKeysKeepTheChordUntilTwoSilentBarStarts)
{
    pryne_Reset();
    press({48, 60, 64, 67});
    for (int i = 0; i < 8; ++i)
        eighth(static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i % 2));
    const auto held = chord();
    ASSERT_EQ(held, std::make_tuple(0, 0, 0));
    press({48, 60, 64, 67}, false);
    // Three silent bars contain three bar starts, one more than is needed to forget the voicing,
    // so the reported chord is shown to outlive it.
    for (int bar = 0; bar < 3; ++bar)
        for (int i = 0; i < 8; ++i)
            eighth(static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i % 2));
    EXPECT_EQ(chord(), held);
    // The second silent bar start forgot the voicing.
    EXPECT_EQ(pryne_St.voicing.flags, 0);
    EXPECT_EQ(pryne_St.detectMode, 0x10);
}

TEST(NoteInput, ResultDerivation)
{
    struct Case {
        // intervals has one bit per semitone above the root, while root and bass each carry a
        // single pitch-class bit. 0x091 sets bits 0, 4 and 7, a major triad; with root 1 << 7 the
        // expected root is the bit's index, 7.
        uint16_t intervals, root, bass;
        int wantRoot, wantType, wantBass, wantPartial;
    };
    const Case cases[] = {
        {0x091, 1 << 7, 1 << 7, 7, 0, 7, 0},     // G major
        {0x081, 1 << 2, 1 << 2, 2, 31, 2, 1},    // "1+5", partial
        {0x401, 1 << 2, 1 << 5, 2, 49, 5, 1},    // "1+b7", partial
        {0x003, 1 << 4, 1 << 4, 4, 88, 4, 0},    // no table entry
        {0x000, 1 << 4, 1 << 9, 9, 88, 9, -1},   // no chord: root = bass, partial kept
    };
    for (const auto& c : cases) {
        pryne_Reset();
        // Presetting 1 gives the expectations meaning: a wanted 0 proves the flag was cleared, and
        // a wanted -1 stands for "must still be the 1 set here".
        pryne_St.partial = 1;
        pryne_St.chord = PryneChordData{c.intervals, c.root, c.bass, 0};
        pryne_DeriveResult();
        EXPECT_EQ(chord(), std::make_tuple(c.wantRoot, c.wantType, c.wantBass)) << std::hex << c.intervals;
        if (c.wantPartial >= 0)
            EXPECT_EQ(pryne_St.partial, c.wantPartial) << std::hex << c.intervals;
        else
            EXPECT_EQ(pryne_St.partial, 1);
    }
}

TEST(NoteInput, SecondResetFullyRestarts)
{
    std::vector<NoteEvent> song;
    addChord(song, 0, 960, {48, 60, 64, 67});
    addChord(song, 960, 1920, {45, 57, 60, 64});
    addChord(song, 1920, 3840, {43, 59, 62, 65});
    std::vector<NoteEvent> other;
    // An unrelated cluster with overlapping notes and an "all notes off" runs between the two
    // passes, so any key or chord history surviving the restart could show up as a difference in
    // the second reading of song.
    addChord(other, 0, 1000, {40, 70, 71, 73, 80});
    addChord(other, 500, 3000, {30, 31});
    other.push_back({100, 0xFF, true});

    const auto first = runSection(song);
    runSection(other);
    const auto second = runSection(song);
    // Must stop the test on a mismatch, because the loop indexes both lists by the first one's
    // size.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].root, second[i].root) << i;
        EXPECT_EQ(first[i].type, second[i].type) << i;
        EXPECT_EQ(first[i].bass, second[i].bass) << i;
    }
    pryne_Reset();
    EXPECT_EQ(chord(), std::make_tuple(0, 34, 0));
    // Tick 3000 falls in the last chord, whose notes 43, 59, 62 and 65 are G B D F.
    EXPECT_EQ(chordAt(first, 3000).root, 7);
    EXPECT_EQ(chordAt(first, 3000).type, 19);   // B dim over G absorbs into G7
}

}  // namespace

#include "ChordDetect/PryneChordRecognizer.h"

namespace {

TEST(NoteInput, RecognizerHandleForwardsToTheLibrary)
{
    PryneChordRecognizer rec;
    rec.reset();
    // The start values differ from all three expected results, so a getChord that wrote nothing
    // would fail.
    uint8_t r = 9, t = 9, b = 9;
    rec.getChord(r, t, b);
    EXPECT_EQ(std::make_tuple(r, t, b), std::make_tuple(0, 34, 0));
    for (int n : {45, 57, 60, 64})
        rec.putNote(static_cast<uint8_t>(n), 1);
    rec.process(0, 0, 0);
    rec.process(0, 0, 1);
    rec.getChord(r, t, b);
    EXPECT_EQ(std::make_tuple(r, t, b), std::make_tuple(9, 8, 9));   // A min
}

}  // namespace
