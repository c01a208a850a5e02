// Events own their long data; tracks keep events in time order and own them.
#include "model/CEvnt.h"
#include "model/CTrk.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Follows one buffer through copy, compare, read, clear and self-overlap. The events live on the
// stack, so no track owns them here.
TEST(Event, LongDataIsCopiedComparedAndCleared)
{
    const uint8_t bytes[] = {0x43, 0x10, 0x4C, 0xF7};
    CEvnt a;
    ASSERT_EQ(a.setData(bytes, 4), kOk);
    EXPECT_EQ(a.setTime(480), tess::kOk);
    EXPECT_EQ(a.setDuration(120), tess::kOk);
    CEvnt b;
    ASSERT_EQ(b.copyFrom(a), kOk);
    EXPECT_TRUE(b.isEqual(a));
    EXPECT_NE(b.dataPtr(), a.dataPtr()); // a buffer of its own

    // Same length and same first three bytes, so a comparison that stopped at the length or at a
    // prefix would wrongly call the events equal.
    const uint8_t other[] = {0x43, 0x10, 0x4C, 0xF0};
    EXPECT_EQ(b.setData(other, 4), tess::kOk);
    EXPECT_FALSE(b.isEqual(a)) << "differs only in the last byte";

    uint8_t out[4] = {};
    uint32_t len = 0;
    EXPECT_EQ(a.getData(out, &len), kOk);
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(out[3], 0xF7);
    // A null output buffer is refused with an error code even though the length pointer is valid.
    EXPECT_EQ(a.getData(nullptr, &len), 0x80000001u);

    // Null with length 0 is the way to clear the data; null with any real length, as in the call
    // with 3 below, is an error.
    EXPECT_EQ(a.setData(nullptr, 0), kOk);
    EXPECT_EQ(a.dataLength(), 0u);
    EXPECT_EQ(a.setData(nullptr, 3), 0x80000001u);

    // Replacing the data with a slice of itself must not read freed memory.
    EXPECT_EQ(b.setData(b.dataPtr() + 1, 3), tess::kOk);
    // The buffer held 43 10 4C F0, so three bytes from offset 1 are 10 4C F0.
    EXPECT_EQ(toEv(b).data, (std::vector<uint8_t>{0x10, 0x4C, 0xF0}));
}

// A new event goes behind those already stored at its time. The list grows as 10; 5, 10; 5, 10,
// 10; 0, 5, 10, 10, and the pointer checks show which of the two tens came first and that the
// track stores the event it was handed, not a copy.
TEST(Track, InsertKeepsTimeOrderAndArrivalOrderWithinATime)
{
    CTrk trk;
    CEvnt* first10 = newEvent(10, 0x90, 0, 1, 1);
    CEvnt* second10 = newEvent(10, 0x90, 0, 2, 1);
    EXPECT_EQ(trk.insertEvent(first10), tess::kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(5, 0x90)), tess::kOk);
    EXPECT_EQ(trk.insertEvent(second10), tess::kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(0, 0x90)), tess::kOk);
    std::vector<uint32_t> times;
    for (auto* e : trk.getEvents())
        times.push_back(e->time());
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 5, 10, 10}));
    EXPECT_EQ(*std::next(trk.getEvents().begin(), 2), first10);
    EXPECT_EQ(trk.getEvents().back(), second10);
    EXPECT_EQ(trk.insertEvent(nullptr), 0x80000001u);
}

// The search goes by time first and by pointer second, so an event's time must not change while it
// sits in a track.
TEST(Track, RemoveFindsTheEventByIdentityAtItsTime)
{
    CTrk trk;
    CEvnt* a = newEvent(100, 0x90);
    EXPECT_EQ(trk.insertEvent(a), tess::kOk);
    EXPECT_EQ(trk.insertEvent(newEvent(200, 0x90)), tess::kOk);
    CEvnt stranger;
    EXPECT_EQ(stranger.setTime(300), tess::kOk);
    // With entries at 100 and 200, time 300 runs off the end and still returns kOk. The result
    // alone therefore does not prove that something was removed.
    EXPECT_EQ(trk.removeEvent(&stranger), kOk) << "beyond every entry";
    EXPECT_EQ(stranger.setTime(150), tess::kOk);
    EXPECT_EQ(trk.removeEvent(&stranger), 0x80000004u) << "a later entry met first";
    EXPECT_EQ(trk.removeEvent(a), kOk);
    // One entry left after three calls shows that neither attempt with the stranger took anything
    // out.
    EXPECT_EQ(trk.getCount(), 1u);
}

TEST(Track, EndOfTrackIsSingleAndLast)
{
    struct Case {
        const char* name;
        std::vector<Ev> in;
        std::vector<Ev> out;
    };
    // The old end-of-track events are dropped and a single one is added at the latest time found,
    // their own times included: with a note at 10 and ends at 0, 10 and 20, the new end is at 20.
    // An empty track gets its end at 0.
    const std::vector<Case> cases = {
        {"empty", {}, {eot(0)}},
        {"three eots", {eot(0), note(10, 0x90, 0, 60, 1), eot(10), eot(20)}, {note(10, 0x90, 0, 60, 1), eot(20)}},
        {"event at eot time after it", {eot(100), note(100, 0x80, 0, 60, 0)}, {note(100, 0x80, 0, 60, 0), eot(100)}},
    };
    for (const auto& c : cases) {
        CTrk trk;
        // In an Ev with status 0xFF, data1 carries the meta type, so such entries are built with
        // newMeta.
        for (const Ev& e : c.in)
            EXPECT_EQ(trk.insertEvent(e.status == 0xFF ? newMeta(e.time, e.data1) : newEvent(e.time, e.status, 0, e.data1, e.data2)), tess::kOk);
        EXPECT_EQ(trk.setEndOfTrack(), kOk) << c.name;
        EXPECT_EQ(dump(trk), c.out) << c.name;
    }

    // A note's duration counts towards the end: 100 + 50 = 150.
    CTrk withDuration;
    CEvnt* on = newEvent(100, 0x90, 0, 60, 100);
    EXPECT_EQ(on->setDuration(50), tess::kOk);
    EXPECT_EQ(withDuration.insertEvent(on), tess::kOk);
    EXPECT_EQ(withDuration.setEndOfTrack(), tess::kOk);
    EXPECT_EQ(dump(withDuration).back(), eot(150));

    // A duration reaching past 2^32 ends the track at the last tick, not early.
    CTrk huge;
    // 0xFFFFFF00 + 0x1000 would wrap to 0xF00 in 32 bits, ahead of the note itself, so the sum has
    // to stop at the largest value.
    CEvnt* late = newEvent(0xFFFFFF00u, 0x90, 0, 60, 100);
    EXPECT_EQ(late->setDuration(0x1000), tess::kOk);
    EXPECT_EQ(huge.insertEvent(late), tess::kOk);
    EXPECT_EQ(huge.setEndOfTrack(), tess::kOk);
    EXPECT_EQ(dump(huge).back(), eot(0xFFFFFFFFu));

    // An end-of-track behind a later entry cannot be found by time: the list
    // is out of order and the operation says so.
    CTrk unordered;
    // appendEvent adds at the back whatever the time is, which is how a list gets out of order;
    // insertEvent would have put the 10 first.
    EXPECT_EQ(unordered.appendEvent(newEvent(50, 0x90)), tess::kOk);
    EXPECT_EQ(unordered.appendEvent(newMeta(10, 0x2F)), tess::kOk);
    EXPECT_EQ(unordered.setEndOfTrack(), 0x80000045u);
}

// At time 100 the target's own note stays ahead of the one merged in. The two end-of-track events,
// at 960 and 1920, collapse into the later one.
TEST(Track, MergeInterleavesCopiesAfterEqualTimes)
{
    CTrk a;
    EXPECT_EQ(a.insertEvent(newEvent(0, 0x90, 0, 1, 1)), tess::kOk);
    EXPECT_EQ(a.insertEvent(newEvent(100, 0x90, 0, 2, 1)), tess::kOk);
    EXPECT_EQ(a.insertEvent(newMeta(960, 0x2F)), tess::kOk);
    CTrk b;
    EXPECT_EQ(b.insertEvent(newEvent(100, 0x90, 1, 3, 1)), tess::kOk);
    EXPECT_EQ(b.insertEvent(newEvent(50, 0x90, 1, 4, 1)), tess::kOk);
    EXPECT_EQ(b.insertEvent(newMeta(1920, 0x2F)), tess::kOk);
    EXPECT_EQ(a.mergeTrack(&b), &a);
    EXPECT_EQ(dump(a), (std::vector<Ev>{note(0, 0x90, 0, 1, 1), note(50, 0x90, 1, 4, 1), note(100, 0x90, 0, 2, 1),
                                       note(100, 0x90, 1, 3, 1), eot(1920)}));
    EXPECT_EQ(b.getCount(), 3u) << "the source keeps its events";
}

// An on and an off pair up by note number at the same time, and a note-on with velocity 0 counts
// as an off. Pairs can be nested: removing the inner 60 lets the outer 64 go as well.
TEST(Track, ZeroLengthNotesAreRemovedWhateverTheChannel)
{
    struct Case {
        const char* name;
        std::vector<Ev> in;
        std::vector<Ev> out;
    };
    const std::vector<Case> cases = {
        {"first pair only",
         {note(0, 0x90, 0, 60, 100), note(0, 0x80, 0, 60, 0), note(0, 0x90, 0, 60, 100), note(480, 0x80, 0, 60, 0)},
         {note(0, 0x90, 0, 60, 100), note(480, 0x80, 0, 60, 0)}},
        {"channels differ", {note(0, 0x90, 1, 60, 100), note(0, 0x80, 2, 60, 0)}, {}},
        {"velocity zero off",
         {note(0, 0x90, 0, 62, 90), note(10, 0x90, 0, 60, 100), note(10, 0x90, 0, 60, 0), note(20, 0x80, 0, 62, 0)},
         {note(0, 0x90, 0, 62, 90), note(20, 0x80, 0, 62, 0)}},
        {"rescan after removal",
         {note(5, 0x90, 0, 64, 1), note(5, 0x90, 0, 60, 1), note(5, 0x80, 0, 60, 0), note(5, 0x80, 0, 64, 0)},
         {}},
    };
    for (const auto& c : cases) {
        CTrk trk;
        for (const Ev& e : c.in)
            EXPECT_EQ(trk.insertEvent(newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
        EXPECT_EQ(trk.removeZeroLengthNotes(), kOk) << c.name;
        EXPECT_EQ(dump(trk), c.out) << c.name;
    }
    // insertEvent accepts channel 16, so the range check happens in removeZeroLengthNotes, which
    // reports an error.
    CTrk bad;
    EXPECT_EQ(bad.insertEvent(newEvent(0, 0x90, 16, 60, 1)), tess::kOk);
    EXPECT_EQ(bad.removeZeroLengthNotes(), 0x80000001u);
}

TEST(Track, SortIsStable)
{
    CTrk trk;
    EXPECT_EQ(trk.appendEvent(newEvent(20, 0x90, 0, 1, 1)), tess::kOk);
    EXPECT_EQ(trk.appendEvent(newEvent(10, 0x90, 0, 2, 1)), tess::kOk);
    EXPECT_EQ(trk.appendEvent(newEvent(20, 0x90, 0, 3, 1)), tess::kOk);
    EXPECT_EQ(trk.appendEvent(newEvent(10, 0x90, 0, 4, 1)), tess::kOk);
    EXPECT_EQ(trk.sortByTime(), tess::kOk);
    std::vector<uint8_t> order;
    for (auto* e : trk.getEvents())
        order.push_back(e->data1());
    EXPECT_EQ(order, (std::vector<uint8_t>{2, 4, 1, 3}));
    // The 7 is a marker: on an empty track getLastTime returns kOk and leaves the variable as it
    // was, so a caller has to set it beforehand.
    uint32_t last = 7;
    EXPECT_EQ(trk.getLastTime(&last), kOk);
    EXPECT_EQ(last, 20u);
    CTrk empty;
    last = 7;
    EXPECT_EQ(empty.getLastTime(&last), tess::kOk);
    EXPECT_EQ(last, 7u);
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// Merging all tracks at once must give what merging them one by one gives,
// also for tracks out of time order and with end-of-track events anywhere.
TEST(Track, MergeOfManyTracksEqualsMergingOneByOne)
{
    // A fixed seed repeats the same number sequence in each run. The high half of the state is
    // used because the low bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    auto next = [&](uint32_t mod) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % mod;
    };
    for (int round = 0; round < 50; ++round) {
        std::vector<CTrk*> sources;
        const uint32_t trackCount = 1 + next(6);
        for (uint32_t t = 0; t < trackCount; ++t) {
            auto* trk = new CTrk;
            const uint32_t n = next(12);
            const bool ordered = next(3) != 0;
            for (uint32_t i = 0; i < n; ++i) {
                // Times are multiples of 10 below 500, so equal times across tracks come up often,
                // and about one event in eight is an end-of-track.
                CEvnt* e = next(8) == 0 ? newMeta(next(50) * 10, 0x2F)
                                        : newEvent(next(50) * 10, 0x90, uint8_t(t), uint8_t(i), uint8_t(next(2)));
                if (e->status() == 0x90) {
                    EXPECT_EQ(e->setDuration(next(4) * 100), tess::kOk);
                }
                EXPECT_EQ(ordered ? trk->insertEvent(e) : trk->appendEvent(e), tess::kOk);
            }
            sources.push_back(trk);
        }
        CTrk oneByOne;
        for (const CTrk* s : sources)
            oneByOne.mergeTrack(s);
        EXPECT_EQ(oneByOne.setEndOfTrack(), tess::kOk);
        // No setEndOfTrack call follows here, so mergeTracks has to leave the closing end-of-track
        // itself for the dumps to match.
        CTrk atOnce;
        atOnce.mergeTracks(sources);
        EXPECT_EQ(dump(atOnce), dump(oneByOne)) << "round " << round;
        // Both targets outlive the sources, so they must hold copies; a shared event would be
        // freed twice.
        for (CTrk* s : sources)
            delete s;
    }
}

} // namespace
} // namespace tess::test

namespace tess::test {
namespace {

// The zero-length scan as first described: empty every stack after a removal
// and rescan from the first entry at the removed note's time.
std::vector<Ev> removeZeroLengthByRescan(std::vector<Ev> v)
{
    size_t i = 0;
    // One stack per note number, holding indices into v; data1 must stay below 128.
    std::vector<std::vector<size_t>> open(128);
    while (i < v.size()) {
        const Ev& e = v[i];
        if (e.status == 0x90 && e.data2 > 0) {
            open[e.data1].push_back(i++);
            continue;
        }
        const bool off = e.status == 0x80 || (e.status == 0x90 && e.data2 == 0);
        // Only the newest open note is compared. If its time differs, the off is skipped and the
        // note stays on the stack.
        if (!off || open[e.data1].empty() || v[open[e.data1].back()].time != e.time) {
            ++i;
            continue;
        }
        // Time and index are copied first because e refers into v, and erasing shifts the
        // elements. The off goes first as it has the higher index, so the index of the on stays
        // valid.
        const uint32_t t = e.time;
        const size_t on = open[e.data1].back();
        v.erase(v.begin() + long(i));
        v.erase(v.begin() + long(on));
        // The stored indices are stale after the erase. Starting again at time t loses nothing,
        // since in a time-ordered list a note opened before t cannot match an off at t or later.
        for (auto& s : open)
            s.clear();
        i = 0;
        while (i < v.size() && v[i].time < t)
            ++i;
    }
    return v;
}

TEST(Track, ZeroLengthScanMatchesTheRescanningOne)
{
    uint32_t seed = 777;
    auto next = [&](uint32_t mod) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % mod;
    };
    for (int round = 0; round < 300; ++round) {
        CTrk trk;
        const uint32_t n = next(30);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t status = next(2) ? 0x90 : 0x80;
            // Four times, three note numbers and three channels make same-time pairs frequent.
            // insertEvent supplies the time order on which the reference scan depends.
            EXPECT_EQ(trk.insertEvent(newEvent(next(4) * 10, status, uint8_t(next(3)), uint8_t(60 + next(3)),
                                     uint8_t(next(3) ? 100 : 0))), tess::kOk);
        }
        const auto expected = removeZeroLengthByRescan(dump(trk));
        EXPECT_EQ(trk.removeZeroLengthNotes(), kOk);
        EXPECT_EQ(dump(trk), expected) << "round " << round;
    }
}

} // namespace
} // namespace tess::test
