// Section chord detection on composed band songs whose chord charts are
// known: the detected chord at every change, legato and overlapping
// playing alike, and the share of beats right.
#include "ChordDetect/ChordDetect.h"
#include "SectionImages.h"
#include "document/CodeMaps.h"
#include "support/SongComposer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tess;
using namespace tess::test;

// The chord in force at `time`, or null.
const tChordInfo* chordAt(const std::vector<tChordInfo>& list, uint32_t time)
{
    const tChordInfo* at = nullptr;
    for (const auto& c : list)
        if (c.time <= time)
            at = &c;
    return at;
}

// Every bar's chart chord must be the chord in force at the bar's start.
void expectEveryChange(const SongComposer& song, const ComposedSection& s, const std::vector<tChordInfo>& list,
                       const std::string& what)
{
    for (size_t b = 0; b < s.chords.size(); ++b) {
        const uint32_t t = uint32_t(b) * song.barTicks();
        const tChordInfo* c = chordAt(list, t);
        ASSERT_NE(c, nullptr) << what << " bar " << b;
        EXPECT_EQ(rootCodeToPitchClass(c->root), s.chords[b].root)
            << what << " bar " << b << ": " << showChords(list);
        EXPECT_EQ(c->type, chartType(s.chords[b])) << what << " bar " << b << ": " << showChords(list);
    }
}

struct Chart {
    const char* name;
    std::vector<std::string> chords;
};

const std::vector<Chart>& charts()
{
    static const std::vector<Chart> kCharts = {
        {"I vi ii V I in C", {"C", "Am", "Dm", "G", "C"}},
        {"I vi ii V I in A", {"A", "F#m", "Bm", "E", "A"}},
        {"I vi ii V I in Eb", {"Eb", "Cm", "Fm", "Bb", "Eb"}},
        {"sevenths in F", {"Fmaj7", "Dm7", "Gm7", "C7", "F"}},
        {"minor in A", {"Am", "Dm", "E7", "Am"}},
        {"colours in D", {"D", "Bdim", "Gsus4", "G", "Daug", "D6"}},
    };
    return kCharts;
}

TEST(SectionChordDetectSong, EveryChangeOfTheProgressionInTwoKeys)
{
    for (const Chart& chart : {charts()[0], charts()[1], charts()[2]}) {
        SongComposer song;
        song.keySignature(0, false).section("Main A", chart.chords);
        const auto& s = song.sections()[0];
        expectEveryChange(song, s, detectSection(song, s), chart.name);
    }
}

TEST(SectionChordDetectSong, LegatoWithASmallGapKeepsEveryChord)
{
    // Old notes end 20 ticks before the new ones, or overlap them by 30.
    // A release just before a change falls in the batch of the change's
    // onset; it must not take the new chord's place.
    SongComposer::Band chordsAndBass;
    chordsAndBass.melody = chordsAndBass.arpeggio = chordsAndBass.drums = 255;
    for (int gap : {20, -30, 0}) {
        for (const Chart& chart : {charts()[0], charts()[3]}) {
            SongComposer song;
            song.band(chordsAndBass).releaseGap(gap).section("Main A", chart.chords, Groove::Sparse);
            const auto& s = song.sections()[0];
            const auto list = detectSection(song, s);
            const std::string what = std::string(chart.name) + " gap " + std::to_string(gap);
            ASSERT_EQ(list.size(), s.chords.size()) << what << ": " << showChords(list);
            for (size_t b = 0; b < list.size(); ++b) {
                EXPECT_EQ(list[b].time, b * song.barTicks()) << what;
                EXPECT_EQ(rootCodeToPitchClass(list[b].root), s.chords[b].root)
                    << what << ": " << showChords(list);
            }
            // Overlapping notes are heard with the new chord (A C E held into
            // D F A reads D min7); a gap leaves the chart's own chords.
            if (gap >= 0)
                expectEveryChange(song, s, list, what);
        }
    }
}

TEST(SectionChordDetectSong, ShareOfBeatsRight)
{
    uint32_t right = 0;
    uint32_t total = 0;
    for (Groove g : {Groove::Normal, Groove::Busy, Groove::Sparse}) {
        for (const Chart& chart : charts()) {
            SongComposer song;
            song.section("Main A", chart.chords, g);
            const auto& s = song.sections()[0];
            const auto score = scoreBeats(song, s, detectSection(song, s));
            right += score.right;
            total += score.total;
        }
    }
    const double share = double(right) / double(total);
    std::printf("chord detection: %u of %u beats right (%.1f %%)\n", right, total, 100.0 * share);
    ::testing::Test::RecordProperty("beatsRight", int(right));
    ::testing::Test::RecordProperty("beats", int(total));
    EXPECT_GE(share, 0.9);
}

} // namespace
