#include "model/CNoteOnsetGroups.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using tess::CNoteOnsetGroups;
using Notes = std::vector<uint8_t>;

struct Ev {
    bool on;
    uint8_t note;
    uint32_t time;
};

struct Stats {
    int32_t noteOns, multiMelo, mono, meloSeq;
    bool operator==(const Stats&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Stats& s)
{
    return os << s.noteOns << "," << s.multiMelo << "," << s.mono << "," << s.meloSeq;
}

void feed(CNoteOnsetGroups& g, const std::vector<Ev>& events)
{
    for (const auto& e : events) {
        if (e.on) {
            g.noteOn(e.note, e.time);
        } else {
            g.noteOff(e.note, e.time);
        }
    }
}

Stats statsOf(const CNoteOnsetGroups& g)
{
    Stats s{};
    g.getStats(s.noteOns, s.multiMelo, s.mono, s.meloSeq);
    return s;
}

Ev on(uint8_t n, uint32_t t) { return {true, n, t}; }
Ev off(uint8_t n, uint32_t t) { return {false, n, t}; }

TEST(NoteOnsetGroups, StartsEmpty)
{
    CNoteOnsetGroups g;
    EXPECT_EQ(statsOf(g), (Stats{0, 0, 0, 0}));
    EXPECT_EQ(g.countSounding(), 0);
    EXPECT_TRUE(g.isBeforeFirstNote());
    EXPECT_EQ(g.getWindow(), 80);
    EXPECT_EQ(g.getGroupStart(), CNoteOnsetGroups::kNoGroup);
}

TEST(NoteOnsetGroups, SingleNotesAndAStepToThePreviousGroup)
{
    CNoteOnsetGroups g;
    feed(g, {on(60, 0), off(60, 100)});
    EXPECT_EQ(statsOf(g), (Stats{1, 0, 1, 0}));
    EXPECT_EQ(g.getReleasedNotes(), Notes{60});
    EXPECT_TRUE(g.getPrevReleasedNotes().empty());
    EXPECT_FALSE(g.isBeforeFirstNote());

    // The new group's previous-group list is {60}; 62 lies two semitones off.
    feed(g, {on(62, 200)});
    EXPECT_EQ(g.getPrevReleasedNotes(), Notes{60});
    feed(g, {off(62, 300)});
    EXPECT_EQ(statsOf(g), (Stats{2, 0, 2, 1}));
}

TEST(NoteOnsetGroups, ChordIsOneGroupAndItsRestIsHeld)
{
    CNoteOnsetGroups g;
    feed(g, {on(60, 0), on(64, 10), on(67, 20)});
    EXPECT_EQ(g.getStruckNotes(), (Notes{60, 64, 67}));
    EXPECT_EQ(g.getGroupStart(), 0u);
    feed(g, {off(60, 480)});
    EXPECT_EQ(statsOf(g), (Stats{3, 3, 0, 0}));
    EXPECT_EQ(g.getGroupStart(), 480u);
    EXPECT_EQ(g.getHeldNotes(), (Notes{64, 67}));
    EXPECT_EQ(g.getReleasedNotes(), Notes{60});
}

TEST(NoteOnsetGroups, NotesStillHeldMakeTheNextGroupPolyphonic)
{
    struct Case {
        const char* name;
        std::vector<Ev> events;
        Stats expected;
    };
    const Case cases[] = {
        // 60 still sounds while the group at 200 is judged: its 64 counts as
        // struck against other notes.
        {"held", {on(60, 0), on(64, 200), on(67, 400)}, {3, 1, 1, 0}},
        // Releasing 60 inside that group leaves 64 a single note.
        {"released", {on(60, 0), on(64, 200), off(60, 220), on(67, 400)}, {3, 0, 2, 0}},
        // Two notes against two releases is a plain change of notes.
        {"two for two",
         {on(40, 0), on(50, 0), on(60, 200), on(70, 200), off(40, 210), off(50, 210), on(90, 400)},
         {5, 0, 0, 0}},
        // Two notes against one release counts both notes.
        {"two for one",
         {on(40, 0), on(50, 0), on(60, 200), on(70, 200), off(40, 210), on(90, 400)},
         {5, 2, 0, 0}},
        // One note against two releases.
        {"one for two", {on(40, 0), on(50, 0), on(60, 200), off(40, 210), off(50, 210), on(90, 400)},
         {4, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        CNoteOnsetGroups g;
        feed(g, c.events);
        EXPECT_EQ(statsOf(g), c.expected) << c.name;
    }
}

// Group 0 strikes 60 `q` times; a note-on at 200 opens a group in which every
// 60 is released and then struck `p` times; a note-on at 400 judges it.
std::vector<Ev> restrike(unsigned p, unsigned q)
{
    std::vector<Ev> ev;
    for (unsigned i = 0; i < q; ++i) {
        ev.push_back(on(60, i));
    }
    ev.push_back(on(50, 200));
    for (unsigned i = 0; i < q; ++i) {
        ev.push_back(off(60, 210 + i));
    }
    for (unsigned i = 0; i < p; ++i) {
        ev.push_back(on(60, 230 + i));
    }
    ev.push_back(on(90, 400));
    return ev;
}

TEST(NoteOnsetGroups, RestrikesCancelInPairsButKeepOne)
{
    struct Case {
        unsigned p, q;
        Stats expected;
    };
    const Case cases[] = {
        // One each: nothing cancelled, {50, 60} against {60}.
        {1, 1, {4, 2, 1, 1}},
        // Two each: one pair goes, leaving the same {50, 60} against {60}.
        {2, 2, {6, 2, 0, 1}},
        // Three strikes, one release: one pair goes, {50, 60, 60} against {}.
        {3, 1, {6, 3, 1, 0}},
        // One strike, three releases: {50} against {60, 60}.
        {1, 3, {6, 4, 0, 0}},
    };
    for (const auto& c : cases) {
        CNoteOnsetGroups g;
        feed(g, restrike(c.p, c.q));
        EXPECT_EQ(statsOf(g), c.expected) << "p=" << c.p << " q=" << c.q;
    }
}

TEST(NoteOnsetGroups, MelodicStepPartnersLieWithinTwoSemitonesAndInRange)
{
    struct Case {
        uint8_t first, second;
        int32_t meloSeq;
    };
    const Case cases[] = {
        {60, 62, 1}, {60, 58, 1}, {60, 60, 1}, {60, 63, 0}, {2, 4, 0}, {3, 5, 1},
        {125, 123, 0}, {124, 126, 1}, {0, 1, 0},
    };
    for (const auto& c : cases) {
        CNoteOnsetGroups g;
        feed(g, {on(c.first, 0), off(c.first, 100), on(c.second, 200), off(c.second, 300)});
        EXPECT_EQ(statsOf(g).meloSeq, c.meloSeq) << int(c.first) << " -> " << int(c.second);
    }
}

TEST(NoteOnsetGroups, EachReleasedNotePartnersOnce)
{
    CNoteOnsetGroups g;
    // 61 takes 60 as its partner; 62 finds it used.
    feed(g, {on(60, 0), off(60, 100), on(61, 200), on(62, 210), off(61, 300), off(62, 310)});
    EXPECT_EQ(statsOf(g), (Stats{3, 0, 1, 1}));
}

TEST(NoteOnsetGroups, WindowDecidesWhatSharesAGroup)
{
    struct Case {
        int32_t window;
        uint32_t secondOn;
        bool sameGroup;
    };
    const Case cases[] = {
        {80, 80, true},   {80, 81, false}, {200, 150, true}, {0, 0, true},
        {0, 1, false},    {-5, 0, true},   {-5, 1, false},   {40, 41, false},
    };
    for (const auto& c : cases) {
        CNoteOnsetGroups g;
        g.setWindow(c.window);
        feed(g, {on(60, 0), on(64, c.secondOn)});
        EXPECT_EQ(g.getGroupStart(), c.sameGroup ? 0u : c.secondOn)
            << "window " << c.window << " at " << c.secondOn;
        EXPECT_EQ(g.getStruckNotes().size(), c.sameGroup ? 2u : 1u);
    }
}

TEST(NoteOnsetGroups, WindowDoesNotWrapAtTheTopOfTheTickRange)
{
    constexpr uint32_t top = 0xFFFFFFFFu;
    CNoteOnsetGroups g;
    feed(g, {on(60, top - 10), on(64, top - 5), on(67, top)});
    EXPECT_EQ(g.getGroupStart(), top - 10);
    EXPECT_EQ(g.getStruckNotes(), (Notes{60, 64, 67}));
    EXPECT_EQ(statsOf(g), (Stats{3, 0, 0, 0}));

    // A group may start at the very last tick and still be open.
    CNoteOnsetGroups h;
    feed(h, {on(60, 0), on(64, top), on(67, top)});
    EXPECT_EQ(h.getGroupStart(), top);
    EXPECT_EQ(h.getStruckNotes(), (Notes{64, 67}));
    EXPECT_EQ(h.getHeldNotes(), Notes{60});
}

TEST(NoteOnsetGroups, SoundingNotesAreCountedPerNoteOn)
{
    CNoteOnsetGroups g;
    feed(g, {on(60, 0), on(60, 10), on(64, 20)});
    EXPECT_EQ(g.countSounding(), 3);
    EXPECT_TRUE(g.isSounding(60));
    EXPECT_FALSE(g.isSounding(61));
    feed(g, {off(60, 30)});
    EXPECT_EQ(g.countSounding(), 2);
    EXPECT_TRUE(g.isSounding(60));
    feed(g, {off(60, 40)});
    EXPECT_FALSE(g.isSounding(60));
    EXPECT_EQ(g.countSounding(), 1);
}

TEST(NoteOnsetGroups, StrayInputIsHarmless)
{
    CNoteOnsetGroups g;
    // A note-off without its note-on only lands in the released list.
    feed(g, {off(60, 0)});
    EXPECT_EQ(statsOf(g), (Stats{0, 0, 0, 0}));
    EXPECT_EQ(g.countSounding(), 0);
    EXPECT_TRUE(g.isBeforeFirstNote());

    // Note numbers above 127 are outside MIDI and ignored.
    feed(g, {on(128, 10), on(255, 10), off(200, 20)});
    EXPECT_EQ(g.countSounding(), 0);
    EXPECT_FALSE(g.isSounding(128));
    EXPECT_FALSE(g.isSounding(255));
    EXPECT_EQ(statsOf(g).noteOns, 0);
}

TEST(NoteOnsetGroups, ManyUnreleasedNotesStayCheap)
{
    // A track without note-offs: every group after the first holds all the
    // notes before it. This must not take time quadratic in the notes.
    constexpr int32_t count = 200000;
    CNoteOnsetGroups g;
    for (int32_t i = 0; i < count; ++i) {
        g.noteOn(static_cast<uint8_t>(i % 128), static_cast<uint32_t>(i) * 100u);
    }
    EXPECT_EQ(statsOf(g), (Stats{count, count - 2, 1, 0}));
    EXPECT_EQ(g.countSounding(), count);
    EXPECT_EQ(g.getHeldNotes().size(), static_cast<size_t>(count - 1));
}

} // namespace
