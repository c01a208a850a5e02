// Onset groups, note copies by channel mask and the chord-judge collection.
#include "model/CSmf.h"
#include "model/CSmfUtil.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

// Adds to a track that already exists, so it serves both local tracks and those a song holds. A
// failed insert is reported but does not stop the fill.
void fill(CTrk& trk, const std::vector<Ev>& events)
{
    for (const Ev& e : events)
        EXPECT_EQ(trk.insertEvent(newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
}

// Each group as its note numbers.
std::vector<std::vector<int>> notesOf(const std::vector<std::vector<CEvnt*>>& groups)
{
    // The groups hold pointers to events, so the track they came from must still be alive here. An
    // empty group stays as an empty entry, which lets a test tell one empty group from no groups.
    std::vector<std::vector<int>> out;
    for (const auto& g : groups) {
        out.emplace_back();
        for (const CEvnt* e : g)
            out.back().push_back(e->data1());
    }
    return out;
}

using Groups = std::vector<std::vector<int>>;

TEST(ChordJudgePrep, GroupNoteOns)
{
    struct Case { const char* what; std::vector<Ev> events; Groups groups; };
    // At a resolution of 480 the note at 60 still joins the group begun at 0, while the one at 130
    // does not; a gap of 70 also joins. A pitch already in the group splits it at once, even
    // inside the window. Input without note-ons gives one empty group, not an empty list.
    const Case cases[] = {
        {"window splits", {note(0, 0x90, 0, 60, 90), note(60, 0x90, 0, 64, 90), note(130, 0x90, 0, 67, 90)},
         {{60, 64}, {67}}},
        {"repeat splits", {note(0, 0x90, 0, 60, 90), note(10, 0x90, 0, 60, 90)}, {{60}, {60}}},
        {"no note-ons", {note(0, 0x80, 0, 60, 0), note(0, 0xB0, 0, 7, 100)}, {{}}},
        {"zero velocity and offs ignored",
         {note(0, 0x90, 0, 60, 90), note(20, 0x90, 0, 60, 0), note(30, 0x80, 0, 60, 0), note(40, 0x90, 0, 64, 90)},
         {{60, 64}}},
        // A lone note past the window moves the group start: 200 joins 130.
        {"lone note restarts", {note(0, 0x90, 0, 60, 90), note(130, 0x90, 0, 62, 90), note(200, 0x90, 0, 65, 90)},
         {{60}, {62, 65}}},
    };
    for (const Case& c : cases) {
        CTrk trk;
        fill(trk, c.events);
        std::vector<std::vector<CEvnt*>> groups;
        EXPECT_EQ(CSmfUtil::groupNoteOns(trk, 480, groups), kOk) << c.what;
        EXPECT_EQ(notesOf(groups), c.groups) << c.what;
    }
    // Step 0 (window 0): every note-on starts its own group.
    CTrk trk;
    fill(trk, {note(0, 0x90, 0, 60, 90), note(0, 0x90, 0, 64, 90)});
    std::vector<std::vector<CEvnt*>> groups;
    EXPECT_EQ(CSmfUtil::groupNoteOns(trk, 0, groups), tess::kOk);
    EXPECT_EQ(notesOf(groups), (Groups{{60}, {64}}));
}

TEST(ChordJudgePrep, CopyNoteEventsByMask)
{
    CTrk src;
    fill(src, {note(0, 0x90, 0, 60, 90), note(0, 0x90, 1, 62, 90), note(5, 0xB0, 0, 7, 100),
               note(480, 0x80, 0, 60, 0), note(480, 0x80, 1, 62, 0)});
    // The event already at 240 shows that copies are merged by time: the result runs 0, 240, 480.
    CTrk dst;
    fill(dst, {note(240, 0x90, 2, 70, 90)});
    // Bit n of the mask selects channel n, so 0x0001 keeps channel 0. Its controller at tick 5 is
    // still left out, because just note-ons and note-offs are copied.
    EXPECT_EQ(CSmfUtil::copyNoteEventsByMask(src, 0x0001, dst), kOk);
    EXPECT_EQ(dump(dst), (std::vector<Ev>{note(0, 0x90, 0, 60, 90), note(240, 0x90, 2, 70, 90),
                                          note(480, 0x80, 0, 60, 0)}));
    EXPECT_EQ(src.getCount(), 5u); // copies, the source keeps its events
    EXPECT_TRUE(CSmfUtil::lessByTime(dst.getEvents().front(), dst.getEvents().back()));
}

TEST(ChordJudgePrep, CollectChordJudgeTimes)
{
    CSmf song;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(song.push(new CTrk), tess::kOk);
    // Channel 0 repeats one chord at 0 and 480; channel 1 has a bass note at 960.
    fill(*song.getTrack(0), {note(0, 0x90, 0, 60, 90), note(0, 0x90, 0, 64, 90), note(0, 0x90, 0, 67, 90),
                             note(240, 0x80, 0, 60, 0), note(240, 0x80, 0, 64, 0), note(240, 0x80, 0, 67, 0),
                             note(480, 0x90, 0, 60, 90), note(480, 0x90, 0, 64, 90), note(480, 0x90, 0, 67, 90),
                             note(720, 0x80, 0, 60, 0), note(720, 0x80, 0, 64, 0), note(720, 0x80, 0, 67, 0)});
    fill(*song.getTrack(1), {note(960, 0x90, 1, 36, 90), note(1200, 0x80, 1, 36, 0)});
    fill(*song.getTrack(2), {note(100, 0x90, 2, 80, 90), note(200, 0x80, 2, 80, 0)});

    CSmf out;
    std::vector<uint32_t> times;
    // Mask 0x0003 takes channels 0 and 1, and their notes end up together in a single track.
    EXPECT_EQ(CSmfUtil::collectChordJudgeTimes(song, 0x0003, 480, 480, {}, out, times), kOk);
    ASSERT_EQ(out.getTrackCount(), 1u);
    // The repeat at 480 is gone and channel 2 is masked out.
    const std::vector<Ev> merged = dump(*out.getTrack(0));
    // The two tracks hold 12 + 2 = 14 events. The repeated chord loses three note-ons, and three
    // note-offs go with them, which leaves 8.
    ASSERT_EQ(merged.size(), 8u);
    for (const Ev& e : merged) {
        EXPECT_NE(e.channel, 2);
        if (e.status == 0x90) {
            EXPECT_TRUE(e.time < 480 || e.time >= 960) << e;
        }
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 960}));
    // The removal works on copies, so the song still has its 12 events.
    EXPECT_EQ(song.getTrack(0)->getCount(), 12u);

    // A song with fewer tracks than masked channels is fine; an empty mask collects nothing.
    CSmf out2;
    times.clear();
    EXPECT_EQ(CSmfUtil::collectChordJudgeTimes(song, 0xFFFF, 480, 480, {}, out2, times), kOk);
    CSmf out3;
    times.clear();
    // Even with no channel selected the output gets a track at index 0; it is just empty.
    EXPECT_EQ(CSmfUtil::collectChordJudgeTimes(song, 0, 480, 480, {}, out3, times), kOk);
    EXPECT_TRUE(out3.getTrack(0)->isEmpty());
    EXPECT_TRUE(times.empty());
}

} // namespace
} // namespace tess::test
