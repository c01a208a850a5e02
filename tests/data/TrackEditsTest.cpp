// Chord meta events from a chord list, and moving the end of a track.
#include "model/CEvntAccessor.h"
#include "model/CSmf.h"
#include "model/CSmfUtil.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Leads the payload of the chord metas expected below.
constexpr uint8_t kId = CEvntAccessor::kMakerManufacturerId;

// Chords are given out of time order and must land sorted among the events already in the first
// track.
TEST(TrackEdits, ChordMetas)
{
    CSmf song;
    // A song without tracks has nowhere to put the chords and is refused.
    EXPECT_EQ(CSmfUtil::addChordMetas({{0, 0x31, 0, 0x31, 127}}, song), 0x80000001u);
    EXPECT_EQ(song.push(new CTrk), tess::kOk);
    EXPECT_EQ(song.getTrack(0)->insertEvent(newEvent(480, 0x90, 0, 60, 90)), tess::kOk);
    EXPECT_EQ(song.getTrack(0)->insertEvent(newMeta(1920, 0x2F)), tess::kOk);
    // Each entry holds the tick, root, chord type, bass and bass type. At 960 the bass 0x31 equals
    // the root and the bass type is 127, so the bass is written as 127. At 0 the bass also equals
    // the root, but bass type 0 keeps it at 0x35.
    EXPECT_EQ(CSmfUtil::addChordMetas({{960, 0x31, 0, 0x31, 127},   // bass = root, no bass type: 127
                                       {0, 0x35, 8, 0x35, 0},       // bass type set: the root code
                                       {480, 0x32, 1, 0x34, 127}},  // another bass: as given
                                      song),
              kOk);
    // At tick 480 the chord goes behind the note-on that was there first.
    EXPECT_EQ(dump(*song.getTrack(0)),
              (std::vector<Ev>{metaEv(0, 0x7F, {kId, 0x7B, 0x01, 0x35, 8, 0x35, 0}),
                               note(480, 0x90, 0, 60, 90),
                               metaEv(480, 0x7F, {kId, 0x7B, 0x01, 0x32, 1, 0x34, 127}),
                               metaEv(960, 0x7F, {kId, 0x7B, 0x01, 0x31, 0, 127, 127}), eot(1920)}));
}

// The end stands at 960 and the chord at 1920, so the end must move to 1920 and stay behind the
// chord; otherwise the chord would follow the end of its track.
TEST(TrackEdits, ChordAfterTheEndMovesTheEnd)
{
    CSmf song;
    EXPECT_EQ(song.push(new CTrk), tess::kOk);
    EXPECT_EQ(song.getTrack(0)->insertEvent(newEvent(0, 0x90, 0, 60, 90)), tess::kOk);
    EXPECT_EQ(song.getTrack(0)->insertEvent(newMeta(960, 0x2F)), tess::kOk);
    EXPECT_EQ(CSmfUtil::addChordMetas({{1920, 0x31, 0, 127, 127}}, song), kOk);
    EXPECT_EQ(dump(*song.getTrack(0)),
              (std::vector<Ev>{note(0, 0x90, 0, 60, 90), metaEv(1920, 0x7F, {kId, 0x7B, 0x01, 0x31, 0, 127, 127}),
                               eot(1920)}));
}

// The last end-of-track goes to the end of the list, at the asked tick or at the tick of the last
// other event if that is later. Asking for 100 with a note-off at 480 gives 480. A track without
// an end-of-track is left as it is, and that still counts as success.
TEST(TrackEdits, MoveEndOfTrack)
{
    EXPECT_EQ(CSmfUtil::moveEndOfTrack(0, nullptr), 0x80000001u);
    struct Case { const char* what; std::vector<Ev> events; uint32_t tick; std::vector<Ev> after; };
    const Case cases[] = {
        {"behind the last event", {note(0, 0x90, 0, 60, 90), eot(100), note(480, 0x80, 0, 60, 0)}, 960,
         {note(0, 0x90, 0, 60, 90), note(480, 0x80, 0, 60, 0), eot(960)}},
        {"shortened", {note(0, 0x90, 0, 60, 90), note(480, 0x80, 0, 60, 0), eot(1920)}, 960,
         {note(0, 0x90, 0, 60, 90), note(480, 0x80, 0, 60, 0), eot(960)}},
        // An earlier tick would put the end before the events it follows.
        {"kept in order", {note(0, 0x90, 0, 60, 90), note(480, 0x80, 0, 60, 0), eot(1920)}, 100,
         {note(0, 0x90, 0, 60, 90), note(480, 0x80, 0, 60, 0), eot(480)}},
        {"none", {note(0, 0x90, 0, 60, 90)}, 960, {note(0, 0x90, 0, 60, 90)}},
        {"only the last one moves", {eot(0), note(10, 0x90, 0, 60, 9), eot(20)}, 50,
         {eot(0), note(10, 0x90, 0, 60, 9), eot(50)}},
    };
    for (const Case& c : cases) {
        CTrk trk;
        // Events are appended in the listed order, so a row can place an end-of-track in the
        // middle. Metas are built from data1 alone, which holds their type, and so carry no
        // payload.
        for (const Ev& e : c.events)
            EXPECT_EQ(trk.appendEvent(e.status == 0xFF ? newMeta(e.time, e.data1) : newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
        EXPECT_EQ(CSmfUtil::moveEndOfTrack(c.tick, &trk), kOk) << c.what;
        EXPECT_EQ(dump(trk), c.after) << c.what;
    }
}

// A file stores the distance from one event to the next, which cannot be negative. Tick 5 lies
// before the note-off at 480, so the end has to land at 480 for the track to be written.
TEST(TrackEdits, MovedTrackIsWritable)
{
    CSmf song;
    // The pointer is kept because the test goes on editing the track after the song has taken it.
    auto* trk = new CTrk;
    EXPECT_EQ(song.push(trk), tess::kOk);
    EXPECT_EQ(trk->appendEvent(newEvent(0, 0x90, 0, 60, 90)), tess::kOk);
    EXPECT_EQ(trk->appendEvent(newMeta(10, 0x2F)), tess::kOk);
    EXPECT_EQ(trk->appendEvent(newEvent(480, 0x80, 0, 60, 0)), tess::kOk);
    ASSERT_EQ(CSmfUtil::moveEndOfTrack(5, trk), kOk);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(song.writeToBytes(bytes), kOk);
}

} // namespace
} // namespace tess::test
