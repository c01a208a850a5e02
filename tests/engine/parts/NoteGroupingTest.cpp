#include "engine/parts/adaptChord.h"
#include "engine/parts/groupingNoteArp.h"
#include "engine/parts/groupingNoteChord.h"
#include "engine/parts/groupingNoteGrace.h"
#include "engine/parts/groupingNoteGtrNTT.h"

#include "engine/parts/PartsFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tess {
namespace {

using test::addNote;
using test::newEvent;

struct Note {
    uint32_t on, off;
    uint8_t pitch;
};

// Kinds and sizes of the groups, as "c3 s1 g3 a4" (chord, single, grace, arpeggio).
std::string shapeOf(const tNoteGroups& groups)
{
    static const char kinds[] = {'c', 'g', 'a', 's'};
    std::string out;
    for (const tNoteGroup& g : groups) {
        if (!out.empty())
            out += ' ';
        out += kinds[static_cast<int>(g.kind)];
        out += std::to_string(g.notes.size());
    }
    return out;
}

// The driver's passes at division 480, "8th", hard: chord window 182 around
// each eighth, grace window 96.
// A soft setting gives a chord window of 59 ticks.
std::string groupAll(CTrk& trk, bool chordOnly = false, int32_t width = static_cast<int32_t>(0.4 * 1.9 * 240))
{
    const tNoteIndex index(trk.getEvents());
    tQntWindow w;
    w.step = 240;
    w.early = w.late = width;
    tNoteGroups groups;
    EXPECT_EQ(groupingNoteChord().group(index, w, groups), kOk);
    if (!chordOnly) {
        EXPECT_EQ(groupingNoteGrace().group(index, 96, groups), kOk);
        EXPECT_EQ(groupingNoteArp().group(index, 240, groups), kOk);
    }
    return shapeOf(groups);
}

TEST(NoteGrouping, ChordGraceAndArpeggioCases)
{
    struct Case {
        const char* what;
        std::vector<Note> notes;
        std::vector<CEvnt*> extra; // other events
        std::string shape;
        bool chordOnly = false;
        int32_t width = 182;
    };
    const Case cases[] = {
        {"three notes struck together", {{0, 400, 60}, {5, 400, 64}, {10, 400, 67}}, {}, "c3"},
        {"last chord note still sounds at the next onset",
         {{0, 400, 60}, {5, 400, 64}, {10, 700, 67}, {480, 600, 72}}, {}, "s1 s1 s1 s1", true},
        {"far from every grid point", {{100, 200, 60}, {101, 200, 64}}, {}, "s1 s1", true, 59},
        {"control change with nothing joined ends the walk", {{0, 100, 60}, {130, 300, 64}},
         {newEvent(120, 0xB0, 0, 7, 100)}, "s1 s1"},
        {"grace notes", {{1000, 1020, 60}, {1030, 1050, 62}, {1060, 1080, 64}}, {}, "g3"},
        {"evenly spaced arpeggio", {{0, 200, 60}, {480, 680, 64}, {960, 1160, 67}, {1440, 1640, 72}}, {}, "a4"},
        {"repeated pitch breaks the arpeggio",
         {{0, 200, 60}, {480, 680, 64}, {960, 1160, 64}, {1440, 1640, 72}}, {}, "s1 s1 s1 s1"},
        {"uneven spacing keeps singles", {{0, 200, 60}, {480, 680, 64}, {1920, 2100, 67}}, {}, "s1 s1 s1"},
    };
    for (const Case& c : cases) {
        CTrk trk;
        for (const Note& n : c.notes)
            addNote(trk, n.on, n.off, n.pitch);
        for (CEvnt* e : c.extra)
            EXPECT_EQ(trk.insertEvent(e), kOk);
        EXPECT_EQ(groupAll(trk, c.chordOnly, c.width), c.shape) << c.what;
    }
}

TEST(NoteGrouping, BadListsEndCleanly)
{
    // Notes without a note-off, the same pitch struck again while it sounds,
    // a list that ends inside a group: all grouped, nothing read past the end.
    CTrk trk;
    EXPECT_EQ(trk.insertEvent(newEvent(0, 0x90, 0, 60, 100)), kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(5, 0x90, 0, 60, 100)), kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(8, 0x90, 0, 64, 100)), kOk);
    addNote(trk, 10, 50, 60);
    EXPECT_EQ(trk.insertEvent(newEvent(60, 0x80, 0, 70, 0)), kOk); // stray note-off
    EXPECT_EQ(trk.insertEvent(newEvent(2000, 0x90, 0, 67, 100)), kOk);
    EXPECT_EQ(groupAll(trk), "c4 s1");
}

TEST(NoteGrouping, GuitarStrokes)
{
    // Two strokes of overlapping notes; the strings follow the notes above
    // and below each note.
    CTrk trk;
    const std::vector<Note> notes = {{0, 400, 52}, {10, 400, 55}, {20, 400, 59}, {960, 1200, 64}};
    for (const Note& n : notes)
        addNote(trk, n.on, n.off, n.pitch);
    const tNoteIndex index(trk.getEvents());
    tAdaptGroups groups;
    const groupingNoteGtrNTT gtr;
    ASSERT_EQ(gtr.groupStrokes(index, groups), kOk);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].notes.size(), 3u);
    adaptChord::linkOverlaps(groups, true);
    gtr.assignStrings(40, 90, groups);
    // Lowest of three: two notes above it, so strings 2..5.
    EXPECT_EQ(groups[0].notes[0]->strings, 0b111100);
    EXPECT_EQ(groups[0].notes[2]->strings, 0b001111);
    // Alone: any string.
    EXPECT_EQ(groups[1].notes[0]->strings, 0b111111);
}

TEST(NoteGrouping, DriverBuildsAdaptGroupsWithPortamento)
{
    CTrk trk;
    addNote(trk, 0, 500, 60);
    EXPECT_EQ(trk.insertEvent(newEvent(400, 0xB0, 0, 84, 60)), kOk);
    addNote(trk, 450, 900, 67);
    addNote(trk, 5000, 5100, 72); // beyond the section
    tTrkAssign asgn;
    OrvathConfig config;
    CInfoSmf master;
    master.division = 480;
    tPortamentoLinks links;
    adaptChord::makePortamentoLinks(trk.getEvents(), links);
    ASSERT_EQ(links.size(), 1u);
    tAdaptGroups groups;
    ASSERT_EQ(adaptChord(&config).groupNotes(trk.getEvents(), 0, 1920, master, asgn, groups, links), kOk);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].notes[0]->hasPortamento);
    EXPECT_TRUE(links[0].used);
    EXPECT_EQ(groups[0].notes[0]->crossover.size(), 1u); // the note it glides to
    EXPECT_EQ(groups[1].notes[0]->timeOff, 900);
}

} // namespace
} // namespace tess
