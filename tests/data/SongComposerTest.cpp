// The test composer's songs are valid files with the sections and notes it says it wrote.
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Each chord fills one bar, so the song has 2 + 4 x 2 + 1 + 4 x 2 + 1 = 20 bars. The section and
// bar checks below depend on these lists.
SongComposer popSong()
{
    SongComposer c;
    c.tempo(120).timeSignature(4, 4).keySignature(0, false);
    c.section("Intro A", {"C", "G"}, Groove::Sparse)
        .repeat("Main A", {"C", "Am", "F", "G7"}, 2)
        .section("Fill In AA", {"G7"}, Groove::Fill)
        .repeat("Main B", {"F", "G", "Em", "Am"}, 2, Groove::Busy)
        .section("Ending A", {"C"}, Groove::Sparse);
    return c;
}

TEST(SongComposer, SongsReadBackWithEveryChannelAndSection)
{
    // Both settings of the note-off style must give readable files, in the multi-track form as
    // well as in the one from smf0().
    for (bool zeroVelocity : {true, false}) {
        SongComposer c = popSong();
        c.zeroVelocityNoteOffs(zeroVelocity);
        for (const Bytes& bytes : {c.smf(), c.smf0()}) {
            CSmf smf;
            ASSERT_EQ(smf.readFromBytes(bytes), kOk);
            EXPECT_GE(smf.getTrackCount(), 1u);
        }
        CSmf smf;
        ASSERT_EQ(smf.readFromBytes(c.smf()), kOk);
        EXPECT_EQ(smf.getTrackCount(), 6u); // conductor + melody, bass, chords, arpeggio, drums
    }
    const SongComposer c = popSong();
    ASSERT_EQ(c.sections().size(), 5u);
    EXPECT_EQ(c.sections()[1].name, "Main A");
    // Bars count from 0: the intro takes bars 0 and 1, so "Main A" starts at 2. Its two passes
    // count as one section of 8 bars.
    EXPECT_EQ(c.sections()[1].firstBar, 2u);
    EXPECT_EQ(c.sections()[1].bars, 8u);
    EXPECT_EQ(c.sections()[1].chords[1].root, 9u); // Am
    EXPECT_EQ(c.bars(), 20u);
    // A 4/4 bar is 1920 ticks long, which makes 480 per quarter note.
    EXPECT_EQ(c.endTick(), 20u * 1920u);
}

TEST(SongComposer, ChordNamesAndDeterminism)
{
    struct Case { const char* name; uint8_t root; std::vector<uint8_t> intervals; };
    // Roots are semitones above C from 0 to 11, so "Cb" wraps round to 11; intervals are semitones
    // above the root.
    const Case cases[] = {
        {"C", 0, {0, 4, 7}},      {"Am", 9, {0, 3, 7}},      {"G7", 7, {0, 4, 7, 10}},
        {"Fmaj7", 5, {0, 4, 7, 11}}, {"Bb", 10, {0, 4, 7}}, {"F#m7", 6, {0, 3, 7, 10}},
        {"Cb", 11, {0, 4, 7}},    {"Bdim", 11, {0, 3, 6}},   {"Esus4", 4, {0, 5, 7}},
    };
    for (const Case& k : cases) {
        const ComposedChord chord = parseChord(k.name);
        EXPECT_EQ(chord.root, k.root) << k.name;
        EXPECT_EQ(chord.intervals, k.intervals) << k.name;
    }
    // Two composers built separately must give the same bytes, so nothing random or left over from
    // an earlier song may enter the output.
    EXPECT_EQ(popSong().smf(), popSong().smf());
}

} // namespace
} // namespace tess::test
