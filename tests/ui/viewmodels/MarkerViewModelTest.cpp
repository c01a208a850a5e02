// The marker strip: texts of the four song lists, x positions, label
// lengths and the three overlap flags.
#include "viewmodels/MarkerViewModel.h"

#include "document/CInfoSmf.h"
#include "viewmodels/PositionConverter.h"
#include "ui/viewmodels/ViewModelTestSupport.h"

#include <gtest/gtest.h>

namespace tess {
namespace {

// A core, a converter and a strip on a song at ten ticks per pixel, so expected x values are ticks
// divided by ten. The converter is declared before the strip that points at it, and the tests fill
// the song lists afterwards.
struct Strip {
    VelbrookCore core;
    PositionConverter conv{&core};
    MarkerViewModel vm{&core, &conv};
    Strip()
    {
        core.getSmfInfo()->SongLength = 12000; // ten ticks per pixel
        conv.updateForSmf();
    }
};

TEST(MarkerViewModel, TextsOfEachList)
{
    struct TempoCase {
        uint32_t micros;
        const char* text;
    };
    // The text is 60,000,000 divided by the microseconds per quarter, rounded to a whole number:
    // 631579 gives 94.99999 and must read 95, not 94. Zero must not be used as a divisor and reads
    // "0".
    for (const TempoCase c : {TempoCase{500000, "120"}, TempoCase{468750, "128"}, TempoCase{0, "0"},
                              TempoCase{600000, "100"}, TempoCase{631579, "95"}})
        EXPECT_EQ(MarkerViewModel::tempoText(c.micros), QString::fromLatin1(c.text)) << c.micros;

    struct ChordCase {
        uint8_t root, type, bass;
        const char* text;
    };
    // The low half of a root or bass byte picks the letter and the high half the accidental: 0x31
    // is C, 0x46 is A# and 0x27 is Bb. A bass equal to the root, or one that names no note such as
    // 0x7F, adds no slash. A root without a letter, 0x38, leaves the type text alone.
    for (const ChordCase c : {ChordCase{0x31, 0, 0x31, "CMaj"}, ChordCase{0x31, 10, 0x35, "Cmin7/G"},
                              ChordCase{0x31, 59, 0x31, "C"}, ChordCase{0x46, 8, 0x27, "A#min/Bb"},
                              ChordCase{0x25, 19, 0x7F, "Gb7"}, ChordCase{0x07, 58, 0x67, "Bbbb1+5+7/B###"},
                              ChordCase{0x38, 0, 0x71, "Maj"}})
        EXPECT_EQ(MarkerViewModel::chordText(c.root, c.type, c.bass), QString::fromLatin1(c.text)) << c.text;

    Strip s;
    CInfoSmf& info = *s.core.getSmfInfo();
    // The accented bytes are UTF-8, so a conversion through Latin-1 would give the wrong text in
    // the comparison below.
    info.marker = {{0, "Intro"}, {3840, "Verse \xC3\xA9t\xC3\xA9"}};
    info.TS = {{0, 4, 4}, {1920, 12, 8}};
    info.tempo = {{0, 500000}, {960, 468750}};
    info.chord = {{0, 0x31, 10, 0x35, 10}};
    struct ModeCase {
        int mode;
        QStringList texts;
        QList<int> xs;
    };
    // One song fills the four lists at once, so each mode must pick its own: 1 markers, 2 time
    // signatures, 3 tempo, 4 chords, and 0 none. Positions are ticks over ten, such as 3840 to 384
    // and 960 to 96.
    for (const ModeCase& c : {ModeCase{1, {"Intro", QString::fromUtf8("Verse \xC3\xA9t\xC3\xA9")}, {0, 384}},
                              ModeCase{2, {"4/4", "12/8"}, {0, 192}}, ModeCase{3, {"120", "128"}, {0, 96}},
                              ModeCase{4, {"Cmin7/G"}, {0}}, ModeCase{0, {}, {}}}) {
        ASSERT_TRUE(s.vm.setDisplayMode(c.mode));
        // Setting the mode alone is not relied on to rebuild the lists; the update that follows
        // does that for the chosen mode.
        s.vm.updateMarkers();
        EXPECT_EQ(s.vm.markerTextList(), c.texts) << c.mode;
        EXPECT_EQ(s.vm.markerPositionList(), c.xs) << c.mode;
        // The lists run in parallel, one entry per marker, so an index into one has to be valid in
        // the others.
        EXPECT_EQ(s.vm.markerLengthList().size(), c.texts.size());
        EXPECT_EQ(s.vm.markerVisibleList().size(), c.texts.size());
    }
}

TEST(MarkerViewModel, OverlapFlags)
{
    Strip s;
    CInfoSmf& info = *s.core.getSmfInfo();
    ASSERT_TRUE(s.vm.setDisplayMode(MarkerViewModel::kMarker));
    // Three at one tick.
    info.marker = {{960, "A"}, {960, "B"}, {960, "C"}};
    s.vm.updateMarkers();
    // Markers on one x would be drawn over each other, so the last of the run is the visible one.
    // The same-visible flag marks that last one as standing for several, and the covered flag
    // marks the ones that run into a successor.
    EXPECT_EQ(s.vm.markerVisibleList(), (QList<bool>{false, false, true}));
    EXPECT_EQ(s.vm.markerSameVisibleList(), (QList<bool>{false, false, true}));
    EXPECT_EQ(s.vm.markerCoveredList(), (QList<bool>{true, true, false}));

    // Ten pixels apart: the first runs into the second; a far third is free.
    info.marker = {{0, "Verse"}, {100, "Chorus"}, {9000, "Bridge"}};
    s.vm.updateMarkers();
    // Ticks 0 and 100 lie at x 0 and 10. The first label is longer than 25 pixels, so it reaches
    // past 10 and is covered, while the second has until x 900.
    EXPECT_GT(s.vm.markerLengthList()[0], 25) << "text advance plus 25";
    EXPECT_EQ(s.vm.markerCoveredList(), (QList<bool>{true, false, false}));
    EXPECT_EQ(s.vm.markerVisibleList(), (QList<bool>{true, true, true}));
    // An overlap between labels at different x positions does not make a run; that takes equal
    // positions.
    EXPECT_EQ(s.vm.markerSameVisibleList(), (QList<bool>{false, false, false}));

    // A run of two at one x, then a single one.
    info.marker = {{0, "a"}, {0, "b"}, {5000, "c"}};
    s.vm.updateMarkers();
    EXPECT_EQ(s.vm.markerVisibleList(), (QList<bool>{false, true, true}));
    // The single marker at 5000 is visible without the same-visible flag, which shows that a run
    // ends where x changes.
    EXPECT_EQ(s.vm.markerSameVisibleList(), (QList<bool>{false, true, false}));
}

TEST(MarkerViewModel, NoneEmptiesAndStillSignalsAndBadModesAreIgnored)
{
    Strip s;
    s.core.getSmfInfo()->marker = {{0, "Intro"}};
    ASSERT_TRUE(s.vm.setDisplayMode(MarkerViewModel::kMarker));
    s.vm.updateMarkers();
    ASSERT_EQ(s.vm.markerTextList().size(), 1);
    // A refused mode returns false and leaves the stored one as it was, here kMarker.
    EXPECT_FALSE(s.vm.setDisplayMode(7));
    EXPECT_FALSE(s.vm.setDisplayMode(-1));
    EXPECT_EQ(s.vm.displayMode(), MarkerViewModel::kMarker);
    ASSERT_TRUE(s.vm.setDisplayMode(MarkerViewModel::kNone));
    // Attached after the mode change, so the record holds just the signals of the update below.
    test::SignalRecorder rec(&s.vm);
    s.vm.updateForSmf();
    EXPECT_TRUE(s.vm.markerTextList().isEmpty());
    EXPECT_TRUE(s.vm.markerSameVisibleList().isEmpty());
    // The six signals come in this order even though the lists are now empty, so that a page
    // showing the old markers drops them.
    EXPECT_EQ(rec.names, (QStringList{"markerTextListChanged", "markerPositionListChanged",
                                      "markerLengthListChanged", "markerCoveredListChanged",
                                      "markerVisibleListChanged", "markerSameVisibleListChanged"}));
}

} // namespace
} // namespace tess
