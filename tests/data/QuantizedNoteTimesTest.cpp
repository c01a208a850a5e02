// Note times snapped to a bar grid with tolerances.
#include "model/CEvntListAccessor.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

#include <array>

namespace tess::test {
namespace {

const std::vector<uint32_t> kBar = {0, 1920};
const tQntTolerance kTol{0, 60, 60};

struct Track {
    CTrk trk;
    explicit Track(const std::vector<Ev>& events)
    {
        for (const Ev& e : events)
            EXPECT_EQ(trk.insertEvent(newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
    }
    CEvntList& list() { return trk.getEvents(); }
    CEvntList::iterator at(size_t i) { return std::next(list().begin(), long(i)); }
};

TEST(QuantizedNoteTimes, SnapToGrid)
{
    struct Case {
        std::vector<uint32_t> bars;
        uint32_t time, step, offset;
        tQntTolerance tol;
        uint32_t expected;
    };
    const Case cases[] = {
        {kBar, 30, 480, 0, kTol, 0},
        {kBar, 100, 480, 0, kTol, 100},
        {kBar, 430, 480, 0, kTol, 480},
        {kBar, 420, 480, 0, kTol, 480},
        {kBar, 419, 480, 0, kTol, 419},
        {kBar, 540, 480, 0, kTol, 480},
        {kBar, 541, 480, 0, kTol, 541},
        {kBar, 1900, 480, 0, kTol, 1920},
        {kBar, 2000, 480, 0, kTol, 2000}, // beyond the last bar line: the last bar's grid
        {kBar, 2390, 480, 0, kTol, 2400},
        // A bar of 1800 with step 480: the last step is 360 long and its
        // after-tolerance shrinks to 60 * 360 / 480 = 45.
        {{0, 1800, 3600}, 1485, 480, 0, kTol, 1440},
        {{0, 1800, 3600}, 1486, 480, 0, kTol, 1486},
        {{0, 1800, 3600}, 1755, 480, 0, kTol, 1800},
        {{0, 1800, 3600}, 1754, 480, 0, kTol, 1754},
        // The grid starts at the bar line shifted back by the offset.
        {kBar, 450, 480, 30, kTol, 450},
        {kBar, 500, 480, 30, kTol, 450},
        // No grid: a zero step or a bar of no length leaves the time.
        {kBar, 30, 0, 0, kTol, 30},
        {{100, 100}, 30, 480, 0, kTol, 30},
        {kBar, 0xFFFFFFF0u, 480, 100, kTol, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        uint32_t out = 12345;
        EXPECT_EQ(CEvntListAccessor::snapToGrid(c.time, c.tol, c.bars, c.step, c.offset, &out), kOk) << c.time;
        EXPECT_EQ(out, c.expected) << c.time << " step " << c.step;
    }
    uint32_t out = 7;
    EXPECT_EQ(CEvntListAccessor::snapToGrid(30, kTol, {0}, 480, 0, &out), 0x80000001u);
    EXPECT_EQ(CEvntListAccessor::snapToGrid(10, kTol, kBar, 480, 30, &out), 0x80000003u);
    EXPECT_EQ(out, 7u);
}

TEST(QuantizedNoteTimes, ShortNoteKeepsItsLength)
{
    // A note from 10 to 50: both ends snap to 0.
    Track alone({note(10, 0x90, 0, 60, 100), note(50, 0x80, 0, 60, 0)});
    CEvntListAccessor acc(&alone.list());
    uint32_t t = 0;
    EXPECT_EQ(acc.getQuantizedOnTime(alone.at(0), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(acc.getQuantizedOffTime(alone.at(1), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 40u);

    // Another note of the same number within 0..60: nothing moves.
    Track crowded({note(10, 0x90, 0, 60, 100), note(50, 0x80, 0, 60, 0), note(55, 0x90, 0, 60, 100),
                   note(400, 0x80, 0, 60, 0)});
    CEvntListAccessor acc2(&crowded.list());
    EXPECT_EQ(acc2.getQuantizedOnTime(crowded.at(0), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 10u);
    EXPECT_EQ(acc2.getQuantizedOffTime(crowded.at(1), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 50u);
    // An ordinary note snaps at both ends.
    Track plain({note(470, 0x90, 0, 64, 100), note(950, 0x80, 0, 64, 0)});
    CEvntListAccessor acc3(&plain.list());
    EXPECT_EQ(acc3.getQuantizedOnTime(plain.at(0), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 480u);
    EXPECT_EQ(acc3.getQuantizedOffTime(plain.at(1), kTol, kBar, 480, 0, &t), kOk);
    EXPECT_EQ(t, 960u);
}

TEST(QuantizedNoteTimes, SameNoteWindowAndFailures)
{
    Track f({note(0, 0x90, 0, 62, 100), note(100, 0x90, 0, 60, 100), note(130, 0x80, 0, 60, 0),
             note(200, 0x90, 0, 60, 0), note(300, 0x90, 0, 61, 100)});
    CEvntListAccessor acc(&f.list());
    bool found = true;
    EXPECT_EQ(acc.hasSameNoteInWindow(f.at(1), 50, 199, &found), kOk);
    EXPECT_FALSE(found); // its own note-off is passed over
    EXPECT_EQ(acc.hasSameNoteInWindow(f.at(1), 50, 200, &found), kOk);
    EXPECT_TRUE(found); // a further note-off of 60
    EXPECT_EQ(acc.hasSameNoteInWindow(f.at(2), 0, 500, &found), 0x80000003u);

    uint32_t t = 99;
    EXPECT_EQ(acc.getQuantizedOnTime(f.at(3), kTol, kBar, 480, 0, &t), 0x80000022u); // velocity 0
    EXPECT_EQ(acc.getQuantizedOnTime(f.at(4), kTol, kBar, 480, 0, &t), 0x80000052u); // no note-off
    EXPECT_EQ(acc.getQuantizedOffTime(f.at(0), kTol, kBar, 480, 0, &t), 0x80000022u); // first entry
    Track lone({note(0, 0x90, 0, 50, 100), note(10, 0x80, 0, 51, 0)});
    CEvntListAccessor acc2(&lone.list());
    EXPECT_EQ(acc2.getQuantizedOffTime(lone.at(1), kTol, kBar, 480, 0, &t), 0x80000052u);
    EXPECT_EQ(acc2.getQuantizedOnTime(lone.list().end(), kTol, kBar, 480, 0, &t), 0x80000011u);
    Track one({note(0, 0x90, 0, 50, 100), note(10, 0x80, 0, 50, 0)});
    CEvntListAccessor acc3(&one.list());
    EXPECT_EQ(acc3.getQuantizedOnTime(one.at(0), kTol, {0}, 480, 0, &t), 0x80000014u);
    EXPECT_EQ(t, 99u);
}

TEST(QuantizedNoteTimes, KnownNoteOnGivesTheNoteOffTheSearchGives)
{
    // Short notes whose ends meet, a crowded note number, a re-struck note,
    // notes far off the grid and a note-off before any note-on of its number.
    Track t({note(5, 0x80, 0, 70, 0), note(10, 0x90, 0, 60, 100), note(50, 0x80, 0, 60, 0),
             note(55, 0x90, 0, 60, 100), note(400, 0x80, 0, 60, 0), note(470, 0x90, 0, 64, 100),
             note(500, 0x90, 0, 64, 90), note(700, 0x90, 0, 67, 100), note(720, 0x80, 0, 67, 0),
             note(950, 0x80, 0, 64, 0), note(1000, 0x90, 0, 64, 0), note(1430, 0x90, 0, 72, 100),
             note(1450, 0x80, 0, 72, 0), note(1900, 0x90, 0, 48, 100), note(2390, 0x90, 0, 48, 0)});
    CEvntListAccessor acc(&t.list());
    std::array<CEvntListAccessor::tQuantizedOn, 128> on{};
    std::array<bool, 128> known{};
    int offs = 0;
    for (auto it = t.list().begin(); it != t.list().end(); ++it) {
        const CEvnt* e = *it;
        if (e->status() == 0x90 && e->data2() > 0) {
            uint32_t plain = 0;
            ASSERT_EQ(acc.getQuantizedOnTime(it, kTol, kBar, 480, 0, &on[e->data1()]), kOk);
            ASSERT_EQ(acc.getQuantizedOnTime(it, kTol, kBar, 480, 0, &plain), kOk);
            EXPECT_EQ(on[e->data1()].quantized, plain) << e->time();
            known[e->data1()] = true;
            continue;
        }
        if (!known[e->data1()])
            continue;
        uint32_t searched = 0, given = 1;
        ASSERT_EQ(acc.getQuantizedOffTime(it, kTol, kBar, 480, 0, &searched), kOk);
        ASSERT_EQ(acc.getQuantizedOffTime(it, on[e->data1()], kTol, kBar, 480, 0, &given), kOk);
        EXPECT_EQ(given, searched) << e->time();
        ++offs;
    }
    EXPECT_EQ(offs, 7);
}

} // namespace
} // namespace tess::test
