// The passes that prepare chord judgement: repeated chord groups and the
// times worth a judgement.
#include "model/CEvntListAccessor.h"
#include "model/CSmfUtil.h"
#include "TrackDump.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

struct Track {
    CTrk trk;
    explicit Track(const std::vector<Ev>& events)
    {
        for (const Ev& e : events)
            EXPECT_EQ(trk.insertEvent(newEvent(e.time, e.status, e.channel, e.data1, e.data2)), tess::kOk);
    }
    CEvntList& list() { return trk.getEvents(); }
};

std::vector<uint32_t> important(const std::vector<Ev>& events, uint32_t window = 120)
{
    Track t(events);
    std::vector<uint32_t> times;
    EXPECT_EQ(CEvntListAccessor(&t.list()).collectImportantTimes(window, 480, {}, times), kOk);
    return times;
}

TEST(ChordJudgePasses, ImportantTimes)
{
    // A triad at 0, the next note event at 480; a lone bass note at 960.
    EXPECT_EQ(important({note(0, 0x90, 0, 60, 100), note(0, 0x90, 0, 64, 100), note(0, 0x90, 0, 67, 100),
                         note(480, 0x80, 0, 60, 0), note(480, 0x80, 0, 64, 0), note(480, 0x80, 0, 67, 0),
                         note(960, 0x90, 0, 36, 100), note(1440, 0x80, 0, 36, 0)}),
              (std::vector<uint32_t>{0, 960}));
    // Two notes struck while four others still sound: 2 / 6 is no majority.
    EXPECT_EQ(important({note(0, 0x90, 0, 48, 100), note(0, 0x90, 0, 52, 100), note(0, 0x90, 0, 55, 100),
                         note(0, 0x90, 0, 59, 100), note(480, 0x90, 0, 72, 100), note(500, 0x90, 0, 76, 100),
                         note(960, 0x80, 0, 72, 0)}),
              (std::vector<uint32_t>{0}));
    // A group still open at the end is not judged; repeated times stay single.
    EXPECT_EQ(important({note(0, 0x90, 0, 30, 100), note(0, 0x90, 0, 30, 100), note(10, 0x80, 0, 30, 0)}),
              (std::vector<uint32_t>{0}));
    EXPECT_EQ(important({note(0, 0x90, 0, 60, 100), note(10, 0x90, 0, 64, 100)}), (std::vector<uint32_t>{}));
    // Everything released before the group closes: the share counts as infinite.
    EXPECT_EQ(important({note(0, 0x90, 0, 60, 100), note(0, 0x90, 0, 64, 100), note(50, 0x80, 0, 60, 0),
                         note(60, 0x80, 0, 64, 0), note(500, 0x80, 0, 64, 0)}),
              (std::vector<uint32_t>{0}));
}

TEST(ChordJudgePasses, SameNoteGroup)
{
    Track t({note(0, 0x90, 0, 60, 1), note(0, 0x90, 0, 64, 1), note(1, 0x90, 0, 60, 1), note(1, 0x90, 0, 64, 1),
             note(2, 0x90, 0, 60, 1)});
    std::vector<CEvnt*> ev(t.list().begin(), t.list().end());
    std::vector<CEvnt*> a = {ev[1], ev[0]}, b = {ev[2], ev[3]}, c = {ev[4]}, d = {ev[2], ev[4]};
    EXPECT_TRUE(CSmfUtil::isSameNoteGroup(a, b));
    EXPECT_EQ(a[0], ev[0]); // sorted in place
    EXPECT_FALSE(CSmfUtil::isSameNoteGroup(c, d));
    std::vector<CEvnt*> e1, e2;
    EXPECT_TRUE(CSmfUtil::isSameNoteGroup(e1, e2));
    EXPECT_TRUE(CSmfUtil::lessByNoteNumber(ev[4], ev[1]));
    EXPECT_FALSE(CSmfUtil::lessByNoteNumber(ev[1], ev[4]));
}

TEST(ChordJudgePasses, RepeatedGroupsAreRemoved)
{
    std::vector<Ev> src;
    const uint8_t ceg[] = {60, 64, 67}, dfa[] = {62, 65, 69};
    for (int g = 0; g < 4; ++g)
        for (uint8_t n : g < 3 ? ceg : dfa) {
            src.push_back(note(uint32_t(g * 480), 0x90, 0, n, 100));
            src.push_back(note(uint32_t(g * 480 + 400), 0x80, 0, n, 0));
        }
    src.push_back(metaEv(2000, 0x2F));
    Track source(src);
    std::vector<std::vector<CEvnt*>> groups(4);
    for (CEvnt* e : source.list())
        if (e->status() == 0x90)
            groups[e->time() / 480].push_back(e);

    CTrk out;
    CEvntListAccessor acc(&out.getEvents());
    EXPECT_EQ(acc.removeRepeatedGroups(source.list(), groups), kOk);
    // Each repeat's note-on takes the note-off before it along: the first
    // chord now lasts until the last repeat ends.
    const std::vector<Ev> expected = {
        note(0, 0x90, 0, 60, 100),    note(0, 0x90, 0, 64, 100),    note(0, 0x90, 0, 67, 100),
        note(1360, 0x80, 0, 60, 0),   note(1360, 0x80, 0, 64, 0),   note(1360, 0x80, 0, 67, 0),
        note(1440, 0x90, 0, 62, 100), note(1440, 0x90, 0, 65, 100), note(1440, 0x90, 0, 69, 100),
        note(1840, 0x80, 0, 62, 0),   note(1840, 0x80, 0, 65, 0),   note(1840, 0x80, 0, 69, 0),
    };
    EXPECT_EQ(dump(out), expected);
    EXPECT_EQ(acc.deleteAllEvents(), tess::kOk);
}

TEST(ChordJudgePasses, RemoveNoteOffFor)
{
    Track t({note(0, 0x90, 0, 60, 100), note(100, 0x80, 0, 60, 0), note(200, 0x90, 0, 60, 100),
             note(300, 0x90, 0, 60, 0)});
    CEvntListAccessor acc(&t.list());
    CEvnt* probe = newEvent(200, 0x90, 0, 60, 100);
    EXPECT_EQ(acc.removeNoteOffFor(probe), kOk);
    // The nearest note-off before the note-on goes first.
    EXPECT_EQ(dump(t.trk), (std::vector<Ev>{note(0, 0x90, 0, 60, 100), note(200, 0x90, 0, 60, 100),
                                            note(300, 0x90, 0, 60, 0)}));
    EXPECT_EQ(acc.removeNoteOffFor(probe), kOk);
    EXPECT_EQ(dump(t.trk), (std::vector<Ev>{note(0, 0x90, 0, 60, 100), note(200, 0x90, 0, 60, 100)}));
    EXPECT_EQ(acc.removeNoteOffFor(probe), 0x80000008u);
    delete probe;
    CTrk empty;
    CEvnt* any = newEvent(0, 0x90, 0, 60, 100);
    EXPECT_EQ(CEvntListAccessor(&empty.getEvents()).removeNoteOffFor(any), 0x80000008u);
    delete any;
}

} // namespace
} // namespace tess::test
