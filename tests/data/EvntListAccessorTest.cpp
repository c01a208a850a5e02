// Searches and removals over lists of event pointers.
#include "model/CEvntListAccessor.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// A track built from (time, status, channel, data 1, data 2) rows.
struct Fixture {
    CTrk trk;
    explicit Fixture(const std::vector<Ev>& events)
    {
        // Rows with status 0xFF become metas whose type is data 1 and whose bytes are the row's
        // data; other rows become channel events. The tests below address events by row index, so
        // rows must be written in time order, and rows at equal times must stay as written.
        for (const Ev& e : events)
            EXPECT_EQ(trk.insertEvent(e.status == 0xFF ? newMeta(e.time, e.data1, e.data)
                                             : newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
    }
    CEvntList& list() { return trk.getEvents(); }
    // An index equal to the row count gives end(), which some cases pass on purpose; a larger one
    // would step past the list and is undefined.
    CEvntList::iterator at(size_t i) { return std::next(list().begin(), long(i)); }
};

TEST(EvntListAccessor, NoteEndingScans)
{
    // The last row is a note-on with velocity 0, which counts as the end of note 62.
    Fixture f({note(0, 0x90, 0, 60, 100), note(100, 0x90, 1, 62, 100), note(200, 0x80, 0, 60, 0),
               note(300, 0x90, 1, 62, 0)});
    CEvntListAccessor acc(&f.list());
    struct Case {
        const char* name;
        size_t from;
        uint32_t limitOrFrom;
        // Because 0 selects the other query, a range that ends at time 0 cannot be written in this
        // table.
        uint32_t to; // 0: hasNoteEndedBefore
        bool expected;
    };
    // Limits are inclusive: note 60 ends at 200, so 200 finds it and 199 does not.
    // hasNoteEndedBefore needs the note-on at or after the position, so from index 2 the end at
    // 200 has no start to match. hasNoteEndedIn looks at notes that began before the position, and
    // both start and end must lie in the range: 62 runs from 100 to 300, so a range from 150
    // misses it.
    const Case cases[] = {
        {"note 60 ends by 200", 0, 200, 0, true},
        {"limit before its end", 0, 199, 0, false},
        {"started before the position", 2, 1000, 0, false},
        {"note 62 ends at 300", 1, 300, 0, true},
        {"in [100, 300]: 62 starts and ends", 3, 100, 300, true},
        {"in [150, 300]: nothing starts", 3, 150, 300, false},
        {"in [0, 250] from the end", 4, 0, 250, true},
    };
    for (const auto& c : cases) {
        // Starts as true so that a false answer proves the accessor wrote the result.
        bool ended = true;
        const Result r = c.to == 0 ? acc.hasNoteEndedBefore(f.at(c.from), c.limitOrFrom, &ended)
                                   : acc.hasNoteEndedIn(f.at(c.from), c.limitOrFrom, c.to, &ended);
        EXPECT_EQ(r, kOk) << c.name;
        EXPECT_EQ(ended, c.expected) << c.name;
    }
    // A channel above 15 cannot index the flags and is passed over.
    Fixture odd({note(0, 0x90, 40, 60, 100), note(10, 0x80, 40, 60, 0)});
    bool ended = true;
    EXPECT_EQ(CEvntListAccessor(&odd.list()).hasNoteEndedBefore(odd.at(0), 100, &ended), kOk);
    EXPECT_FALSE(ended);
}

TEST(EvntListAccessor, CountsCollectsAndPairsNotes)
{
    Fixture f({note(0, 0x90, 0, 60, 100), note(0, 0x90, 0, 64, 100), note(50, 0x90, 1, 67, 100),
               note(100, 0x80, 2, 64, 0), note(200, 0x90, 0, 60, 0), note(300, 0x90, 0, 72, 1)});
    CEvntListAccessor acc(&f.list());
    // Strictly above 60: notes 64 at time 0 and 67 at 50 count, 60 itself does not. The upper
    // bound is inclusive, since widening it to 300 below brings in note 72.
    EXPECT_EQ(acc.countNoteOnsAbove(60, 0, 100), 2u);
    EXPECT_EQ(acc.countNoteOnsAbove(60, 10, 299), 1u);
    EXPECT_EQ(acc.countNoteOnsAbove(60, 0, 300), 3u);

    CEvntList range;
    // Both bounds are inclusive, so the events at 50, 100 and 200 are collected.
    EXPECT_EQ(acc.collectEventsInRange(50, 200, &range), kOk);
    ASSERT_EQ(range.size(), 3u);
    EXPECT_EQ(range.front(), *f.at(2)) << "pointers, not copies";

    CEvntList::iterator off;
    EXPECT_EQ(acc.findNoteOff(f.at(1), &off), kOk);
    EXPECT_EQ(off, f.at(3)) << "any channel";
    EXPECT_EQ(acc.findNoteOff(f.at(0), &off), kOk);
    EXPECT_EQ(off, f.at(4)) << "velocity 0 counts as note-off";
    // Note 72 is never released: the search fails and leaves the iterator at end().
    EXPECT_EQ(acc.findNoteOff(f.at(5), &off), 0x80000005u);
    EXPECT_EQ(off, f.list().end());
    // The starting entry has velocity 0, so it is refused as no note-on before any search.
    EXPECT_EQ(acc.findNoteOff(f.at(4), &off), 0x80000002u);

    uint32_t length = 0;
    // The partner is sought backwards by note number across channels: 64 starts at 0 on channel 0
    // and ends at 100 on channel 2.
    EXPECT_EQ(acc.getNoteLengthFromOff(f.at(3), &length), kOk);
    EXPECT_EQ(length, 100u);
    EXPECT_EQ(acc.getNoteLengthFromOff(f.at(4), &length), kOk);
    EXPECT_EQ(length, 200u);
    EXPECT_EQ(acc.getNoteLengthFromOff(f.at(0), &length), 0x80000001u) << "first entry";
    EXPECT_EQ(acc.getNoteLengthFromOff(f.at(2), &length), 0x80000004u) << "not a note-off";

    // Two different failures: here no earlier event has note 60, while in the next list the
    // nearest earlier event for note 60 is itself a note-off.
    Fixture orphan({note(0, 0x90, 0, 50, 1), note(10, 0x80, 0, 60, 0)});
    EXPECT_EQ(CEvntListAccessor(&orphan.list()).getNoteLengthFromOff(orphan.at(1), &length), 0x8000000bu);
    Fixture twice({note(0, 0x80, 0, 60, 0), note(10, 0x80, 0, 60, 0)});
    EXPECT_EQ(CEvntListAccessor(&twice.list()).getNoteLengthFromOff(twice.at(1), &length), 0x8000000au);

    // Only a list out of time order can put the partner after its note-off.
    CTrk unordered;
    EXPECT_EQ(unordered.appendEvent(newEvent(50, 0x90, 0, 60, 100)), tess::kOk);
    EXPECT_EQ(unordered.appendEvent(newEvent(10, 0x80, 0, 60, 0)), tess::kOk);
    // An unsigned 10 - 50 would wrap to 4294967256, so this order must be refused; the 7 shows
    // that the output stays untouched.
    length = 7;
    EXPECT_EQ(CEvntListAccessor(&unordered.getEvents())
                  .getNoteLengthFromOff(std::next(unordered.getEvents().begin()), &length),
              0x80000009u);
    EXPECT_EQ(length, 7u) << "no length on failure";
}

TEST(EvntListAccessor, PortamentoSource)
{
    // Controller 84 carries a source note in data 2. Starting from note 60, the control naming 55
    // is skipped, the one naming 60 matches, and the next note-on, 64, is returned with it.
    Fixture f({note(0, 0x90, 0, 60, 100), note(10, 0xB0, 0, 84, 55), note(20, 0xB0, 0, 84, 60),
               note(20, 0x90, 0, 64, 100), note(30, 0x90, 0, 65, 100)});
    CEvntListAccessor acc(&f.list());
    CEvntList::iterator control, source;
    bool found = false;
    EXPECT_EQ(acc.findPortamentoSource(f.at(0), f.list().end(), &control, &source, &found), kOk);
    EXPECT_TRUE(found);
    EXPECT_EQ(control, f.at(2));
    EXPECT_EQ(source, f.at(3));

    // The matching control at index 2 is still inside the limit, but its note-on sits on the
    // limit, so the pair is incomplete.
    EXPECT_EQ(acc.findPortamentoSource(f.at(0), f.at(3), &control, &source, &found), kOk);
    EXPECT_FALSE(found) << "the limit is not examined";
    EXPECT_EQ(acc.findPortamentoSource(f.at(3), f.list().end(), &control, &source, &found), kOk);
    EXPECT_FALSE(found) << "no control names note 64";

    found = true;
    EXPECT_EQ(acc.findPortamentoSource(std::prev(f.list().end()), f.list().end(), &control, &source, &found),
              kOk);
    EXPECT_FALSE(found) << "nothing after the last entry";

    Fixture silent({note(0, 0x90, 0, 60, 0), note(10, 0xB0, 0, 84, 60), note(20, 0x90, 0, 64, 100)});
    EXPECT_EQ(CEvntListAccessor(&silent.list())
                  .findPortamentoSource(silent.at(0), silent.list().end(), &control, &source, &found),
              0x80000002u)
        << "velocity 0 is no note-on";

    // An event that is no valid channel message stops the walk.
    Fixture refused({note(0, 0x90, 0, 60, 100), note(10, 0xB0, 20, 84, 60), note(20, 0x90, 0, 64, 100)});
    // Channel 20 ends this search with an error, unlike the note-ending scan, which passes over
    // channel 40. The flag is still cleared on that failure.
    found = true;
    EXPECT_EQ(CEvntListAccessor(&refused.list())
                  .findPortamentoSource(refused.at(0), refused.list().end(), &control, &source, &found),
              0x80000003u);
    EXPECT_FALSE(found);
}

TEST(EvntListAccessor, RemovalsDeleteEachEventOnce)
{
    // One event listed twice must be deleted once (the sanitizer build checks).
    CEvntList list;
    CEvnt* shared = newEvent(0, 0x90, 0, 60, 1);
    list = {shared, newEvent(5, 0x80, 0, 60, 0), shared};
    EXPECT_EQ(CEvntListAccessor(&list).deleteAllEvents(), kOk);
    EXPECT_TRUE(list.empty());

    const std::string_view mainA = "Main A";
    // Seven entries but six distinct events, as dup sits at indexes 1 and 4. The caller must free
    // what each removal leaves, hence the deleteAllEvents after each block.
    auto makeList = [&] {
        CEvnt* dup = newMeta(0, 0x01, {'x'});
        return CEvntList{newMeta(0, 0x06, {'M', 'a', 'i', 'n', ' ', 'A'}), dup, newEvent(0, 0x90, 0, 60, 1),
                         newMeta(0, 0x06, {'F', 'i', 'l', 'l'}), dup, newEvent(10, 0xF0), newMeta(20, 0x2F)};
    };
    auto statuses = [](const CEvntList& l) {
        std::vector<std::pair<uint8_t, uint8_t>> out;
        for (const CEvnt* e : l)
            out.emplace_back(e->status(), e->metaType());
        return out;
    };
    using SV = std::vector<std::pair<uint8_t, uint8_t>>;

    CEvntList a = makeList();
    EXPECT_EQ(CEvntListAccessor(&a).keepMarkerOnly(mainA), tess::kOk);
    // The end-of-track meta 0x2F survives along with the named marker; the other marker, "Fill",
    // goes.
    EXPECT_EQ(statuses(a), (SV{{0xFF, 0x06}, {0xFF, 0x2F}}));
    EXPECT_EQ(CEvntListAccessor(&a).deleteAllEvents(), tess::kOk);

    CEvntList b = makeList();
    EXPECT_EQ(CEvntListAccessor(&b).removeSystemEventsExceptMarker(mainA), tess::kOk);
    EXPECT_EQ(statuses(b), (SV{{0xFF, 0x06}, {0x90, 0}, {0xFF, 0x2F}}));
    EXPECT_EQ(CEvntListAccessor(&b).deleteAllEvents(), tess::kOk);

    CEvntList c = makeList();
    // Take the pointer before the call, since afterwards the list no longer leads to the event and
    // it could not be freed.
    CEvnt* channelEvent = *std::next(c.begin(), 2);
    EXPECT_EQ(CEvntListAccessor(&c).removeChannelEvents(), tess::kOk);
    EXPECT_EQ(c.size(), 6u);
    delete channelEvent; // unlinked, not deleted: it is ours
    EXPECT_EQ(CEvntListAccessor(&c).deleteAllEvents(), tess::kOk);

    CEvntList d = makeList();
    // The probe is a separate object, so matching is by content and not by address.
    CEvnt probe;
    EXPECT_EQ(probe.copyFrom(**std::next(d.begin(), 1)), tess::kOk); // the text meta listed twice
    EXPECT_EQ(CEvntListAccessor(&d).removeEqualEvent(&probe), tess::kOk);
    EXPECT_EQ(d.size(), 5u) << "both entries of the equal event go";
    // Finding nothing to remove is still a success.
    EXPECT_EQ(CEvntListAccessor(&d).removeEqualEvent(&probe), tess::kOk);
    EXPECT_EQ(d.size(), 5u);
    EXPECT_EQ(CEvntListAccessor(&d).deleteAllEvents(), tess::kOk);
}

} // namespace
} // namespace tess::test
