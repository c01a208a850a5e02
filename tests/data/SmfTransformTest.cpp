// Whole-image transformations: merging, splitting by channel, flattening with
// filler events, division clamping and copying through bytes.
#include "model/CSmf.h"
#include "model/CSmfWrapper.h"
#include "support/SmfBuilder.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Builds a track on the heap from events that are also on the heap. The callers give the result to
// CSmf::push and delete nothing themselves, so a track must not be pushed twice.
CTrk* trackOf(std::vector<CEvnt*> events)
{
    auto* trk = new CTrk;
    for (CEvnt* e : events)
        EXPECT_EQ(trk->insertEvent(e), tess::kOk);
    return trk;
}

TEST(SmfTransform, MergeKeepsOneEndOfTrackAndTrackOrder)
{
    // The two ends at 960 and 1920 become a single one at the later time, and the two notes at
    // tick 0 stay in the order in which their tracks were pushed.
    CSmf smf;
    EXPECT_EQ(smf.push(trackOf({newEvent(0, 0x90, 0, 60, 1), newMeta(960, 0x2F)})), tess::kOk);
    EXPECT_EQ(smf.push(trackOf({newEvent(0, 0x90, 1, 62, 1), newMeta(1920, 0x2F)})), tess::kOk);
    ASSERT_EQ(smf.mergeTracks(), kOk);
    ASSERT_EQ(smf.getTrackCount(), 1u);
    EXPECT_EQ(dump(*smf.getTrack(0)),
              (std::vector<Ev>{note(0, 0x90, 0, 60, 1), note(0, 0x90, 1, 62, 1), eot(1920)}));
    CSmf empty;
    // Merging an image without tracks is an error, not an empty success.
    EXPECT_EQ(empty.mergeTracks(), 0x80000001u);
}

// Merging an image moves its events; the order is the one a merge of copies
// gives: by time, ties in track order, then in their track's order.
TEST(SmfTransform, MergeOfAnImageOrdersAsAMergeOfCopies)
{
    // A function and not a constant: each call creates new events, because the two images below
    // must not share event pointers. The set mixes ties across tracks, an empty track and tracks
    // without an end-of-track event.
    const auto tracks = [] {
        return std::vector<std::vector<CEvnt*>>{
            {newEvent(0, 0x90, 0, 60, 1), newEvent(480, 0x80, 0, 60, 0), newEvent(480, 0x90, 0, 61, 1)},
            {newEvent(480, 0x90, 1, 62, 1), newEvent(0, 0x90, 1, 63, 1)}, // out of order
            {newEvent(0, 0x90, 2, 64, 1), newEvent(480, 0x90, 2, 65, 1), newMeta(960, 0x2F)},
            {},
            {newEvent(480, 0x90, 4, 66, 1), newEvent(480, 0x90, 4, 67, 1)},
        };
    };
    CSmf moved;
    for (const auto& events : tracks())
        EXPECT_EQ(moved.push(trackOf(events)), kOk);
    ASSERT_EQ(moved.mergeTracks(), kOk);

    CSmf source;
    for (const auto& events : tracks())
        EXPECT_EQ(source.push(trackOf(events)), kOk);
    CTrk copied;
    // The copying merge serves as the reference for the order, so no expected list is spelled out
    // here.
    copied.mergeTracks(source.getTracks());
    ASSERT_EQ(moved.getTrackCount(), 1u);
    EXPECT_EQ(dump(*moved.getTrack(0)), dump(copied));
}

TEST(SmfTransform, SplitByChannelByTable)
{
    struct Case {
        const char* name;
        std::vector<Ev> in;
        uint8_t channel;
        std::vector<Ev> out;
    };
    // In the first case the second note-on at 100 closes the sounding note with an inserted
    // note-off at the same tick, placed before it. Of the two offs that follow, the one at 200
    // disappears and the one at 300 ends the note. In the second case the added off comes after
    // the controller event that sets the channel's last time, 900.
    const std::vector<Case> cases = {
        {"retriggered note",
         {note(0, 0x90, 0, 60, 100), note(100, 0x90, 0, 60, 100), note(200, 0x80, 0, 60, 0), note(300, 0x80, 0, 60, 0)},
         0,
         {note(0, 0x90, 0, 60, 100), note(100, 0x80, 0, 60, 0), note(100, 0x90, 0, 60, 100), note(300, 0x80, 0, 60, 0)}},
        {"hanging note closed at the channel's last time",
         {note(0, 0x95, 5, 64, 100), note(900, 0xB5, 5, 7, 100)},
         5,
         {note(0, 0x90, 5, 64, 100), note(900, 0xB0, 5, 7, 100), note(900, 0x80, 5, 64, 0)}},
        {"stray note-off dropped, velocity-0 off kept",
         {note(0, 0x83, 3, 60, 0), note(10, 0x93, 3, 61, 9), note(20, 0x93, 3, 61, 0)},
         3,
         {note(10, 0x90, 3, 61, 9), note(20, 0x90, 3, 61, 0)}},
        {"system events go to channel 0", {metaEv(0, 0x51, {7, 0xA1, 0x20}), eot(50)}, 0,
         {metaEv(0, 0x51, {7, 0xA1, 0x20}), eot(50)}},
    };
    for (const auto& c : cases) {
        CSmf smf;
        auto* trk = new CTrk;
        // Status 0xFF means a meta event whose type is in data1. For the others the low nibble is
        // masked off, since the channel is passed separately; this is why the inputs may say 0x95
        // while the expected lists say 0x90.
        for (const Ev& e : c.in)
            EXPECT_EQ(trk->insertEvent(e.status == 0xFF ? newMeta(e.time, e.data1, e.data)
                                              : newEvent(e.time, e.status & 0xF0, e.channel, e.data1, e.data2)), tess::kOk);
        EXPECT_EQ(smf.push(trk), tess::kOk);
        ASSERT_EQ(smf.splitByChannel(), kOk) << c.name;
        ASSERT_EQ(smf.getTrackCount(), 16u) << c.name;
        EXPECT_EQ(dump(*smf.getTrack(c.channel)), c.out) << c.name;
        // The split gives a track for each of the 16 channels, and one that received nothing still
        // holds an end-of-track event at 0. The cast in the message prints the channel as a
        // number, not as a character.
        for (uint8_t ch = 0; ch < 16; ++ch)
            if (ch != c.channel) {
                EXPECT_EQ(dump(*smf.getTrack(ch)), std::vector<Ev>{eot(0)}) << c.name << " channel " << int(ch);
            }
    }

    CSmf bad;
    // Key 200 is above the MIDI limit of 127, so the split fails, and it must do so before it
    // replaces the track list.
    EXPECT_EQ(bad.push(trackOf({newEvent(0, 0x90, 0, 200, 1)})), tess::kOk);
    EXPECT_EQ(bad.splitByChannel(), 0x80000003u);
    EXPECT_EQ(bad.getTrackCount(), 1u) << "old tracks kept";
}

// Fillers are empty meta events of type 0. They start at tick 0, stop before the end of the song
// and come after the real events of the same tick: with an end at 1000 they fall on 0, 240, 480,
// 720 and 960. The step is in ticks and does not scale with the division, which is 96 here.
TEST(SmfTransform, ToSingleTrackAddsFillersEvery240Ticks)
{
    CSmf song;
    EXPECT_EQ(song.setHead(CHead(1, 2, 96)), tess::kOk);
    EXPECT_EQ(song.push(trackOf({newEvent(480, 0x90, 0, 60, 1), newMeta(1000, 0x2F)})), tess::kOk);
    EXPECT_EQ(song.push(trackOf({newEvent(0, 0xC0, 1, 5)})), tess::kOk);
    CSmfWrapper wrapper(&song);
    CSmf flat;
    ASSERT_EQ(wrapper.toSingleTrack(flat), kOk);
    EXPECT_EQ(flat.getHead().getFormat(), 0);
    EXPECT_EQ(flat.getHead().getTrackCount(), 1);
    EXPECT_EQ(flat.getHead().getDivision(), 96);
    ASSERT_EQ(flat.getTrackCount(), 1u);
    EXPECT_EQ(dump(*flat.getTrack(0)),
              (std::vector<Ev>{note(0, 0xC0, 1, 5, 0), metaEv(0, 0), metaEv(240, 0), note(480, 0x90, 0, 60, 1),
                               metaEv(480, 0), metaEv(720, 0), metaEv(960, 0), eot(1000)}));
    EXPECT_EQ(song.getTrackCount(), 2u) << "the source is left alone";

    // Flattening an image into itself keeps its events.
    const std::vector<Ev> flatEvents = dump(*flat.getTrack(0));
    ASSERT_EQ(wrapper.toSingleTrack(song), kOk);
    ASSERT_EQ(song.getTrackCount(), 1u);
    EXPECT_EQ(dump(*song.getTrack(0)), flatEvents);
    EXPECT_EQ(song.getHead().getDivision(), 96);

    // The song's last event is at 0, so its end is too, and no filler is added, not even at tick
    // 0.
    CSmf atZero;
    EXPECT_EQ(atZero.push(trackOf({newEvent(0, 0xC0, 1, 5)})), tess::kOk);
    ASSERT_EQ(CSmfWrapper(&atZero).toSingleTrack(flat), kOk);
    EXPECT_EQ(dump(*flat.getTrack(0)), (std::vector<Ev>{note(0, 0xC0, 1, 5, 0), eot(0)}));

    CSmf none;
    // flat still holds the track of the previous call; the failing call must leave it without
    // tracks.
    EXPECT_EQ(CSmfWrapper(&none).toSingleTrack(flat), 0x80000001u);
    EXPECT_EQ(flat.getTrackCount(), 0u);

    // A stray event near the end of the tick range would need 18 million
    // fillers; such a song is refused instead.
    CSmf stray;
    EXPECT_EQ(stray.push(trackOf({newEvent(0xFFFFFF00u, 0x90, 0, 60, 1)})), tess::kOk);
    EXPECT_EQ(CSmfWrapper(&stray).toSingleTrack(flat), 0x80000045u);
    EXPECT_EQ(flat.getTrackCount(), 0u);
}

TEST(SmfTransform, ClampDivisionRescalesTimes)
{
    struct Case {
        uint16_t division;
        uint32_t time;
        Result code;
        uint16_t newDivision;
        uint32_t newTime;
    };
    // Divisions from 48 to 1920 stay as they are; others move to the nearer limit and the times
    // are scaled with them, rounding down: 3 x 1920 / 3840 = 1.5 becomes 1. The cases with an
    // error code keep both division and time.
    const Case cases[] = {
        {24, 100, kOk, 48, 200},
        {3840, 3, kOk, 1920, 1},
        {3840, 960, kOk, 1920, 480},
        {480, 777, kOk, 480, 777},
        {48, 5, kOk, 48, 5},
        {1920, 5, kOk, 1920, 5},
        {0, 5, 0x80000002, 0, 5},
        {0xE728, 5, 0x80000002, 0xE728, 5}, // -25 frames x 40 ticks: time code, not ticks per quarter
        {1, 0xF0000000u, kOk, 48, 0xFFFFFFFFu}, // saturates instead of wrapping
    };
    for (const auto& c : cases) {
        CSmf smf;
        EXPECT_EQ(smf.setHead(CHead(0, 1, c.division)), tess::kOk);
        EXPECT_EQ(smf.push(trackOf({newEvent(c.time, 0x90, 0, 60, 1)})), tess::kOk);
        CSmfWrapper wrapper(&smf);
        EXPECT_EQ(wrapper.clampDivision(), c.code) << c.division;
        EXPECT_EQ(wrapper.getDivision(), c.newDivision);
        EXPECT_EQ(smf.getTrack(0)->getEvents().front()->time(), c.newTime) << c.division;
    }
}

TEST(SmfTransform, CopyThroughBytesDropsRawChunks)
{
    const Bytes file = SmfBuilder()
                           .header(1, 1, 192)
                           .track(TrackBuilder().noteOn(0, 2, 60, 100).noteOff(96, 2, 60).endOfTrack())
                           .chunk("CASM", {1, 2})
                           .bytes();
    CSmf source;
    ASSERT_EQ(source.readFromBytes(file), kOk);
    CSmf target;
    // An old track in the target, so that the count of 1 below proves replacement and not
    // appending.
    EXPECT_EQ(target.push(new CTrk), tess::kOk);
    CSmfWrapper wrapper(&target);
    ASSERT_EQ(wrapper.copyFrom(source), kOk);
    EXPECT_EQ(target.getHead().getDivision(), 192);
    ASSERT_EQ(target.getTrackCount(), 1u);
    EXPECT_EQ(dump(*target.getTrack(0)), dump(*source.getTrack(0)));
    EXPECT_TRUE(target.getRawChunks().empty());
    EXPECT_FALSE(source.getRawChunks().empty());

    // Copying an image onto itself must not clear it first.
    ASSERT_EQ(CSmfWrapper(&source).copyFrom(source), kOk);
    ASSERT_EQ(source.getTrackCount(), 1u);
    EXPECT_EQ(dump(*source.getTrack(0)), dump(*target.getTrack(0)));

    CSmf empty;
    // An image that holds nothing cannot be copied; the code differs from the 0x80000001 that
    // merging and flattening give for one.
    EXPECT_EQ(wrapper.copyFrom(empty), 0x80000141u);
}

} // namespace
} // namespace tess::test
