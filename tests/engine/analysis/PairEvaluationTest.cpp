// Similarity of main-like section candidates, note by note over the channels.
#include "engine/analysis/evaAllianceSection.h"
#include "model/CEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tess::test {
namespace {

constexpr uint32_t kBar = 1920;

// A song split by channel: track c holds channel c.
struct Split {
    CSmf smf;
    CInfoSmf info;

    Split()
    {
        // One track per channel, pushed in order, so that getTrack(ch) finds channel ch. All
        // tracks must exist before event() is called.
        for (int c = 0; c < 16; ++c)
            discard(smf.push(new CTrk), "test");
        info.trkInfo.resize(16);
    }
    void event(uint8_t ch, uint32_t t, uint8_t status, uint8_t note, uint8_t vel)
    {
        auto* e = new CEvnt;
        discard(e->setStatus(status), "test");
        discard(e->setChannel(ch), "test");
        discard(e->setTime(t), "test");
        discard(e->setDataBytes(note, vel, 0, 0), "test");
        discard(smf.getTrack(ch)->insertEvent(e), "test");
    }
    void note(uint8_t ch, uint32_t t, uint32_t len, uint8_t note)
    {
        event(ch, t, 0x90, note, 100);
        // The release is a note-on with velocity 0, which MIDI defines as a note-off, so the
        // reader has to accept that form.
        event(ch, t + len, 0x90, note, 0);
    }
};

TEST(PairEvaluation, SameRangeIsFullySimilar)
{
    Split s;
    s.note(1, 0, 480, 60);
    // The fields are start, end, name, kind and rule. Kind 8 is not main-like, so three candidates
    // give only the pair of 0 and 1.
    const std::vector<tSecCandi> list = {{0, 4 * kBar, "", 9, 20}, {0, 4 * kBar, "", 9, 26}, {0, kBar, "", 8, 36}};
    std::vector<tSecPairEval> out;
    // The constructor does the whole evaluation, so the pairs can be read from out straight after
    // it.
    evaAllianceSection eva1(s.smf, s.info, list, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].indexA, 0);
    EXPECT_EQ(out[0].indexB, 1);
    EXPECT_EQ(out[0].sameRange, 1);
    EXPECT_DOUBLE_EQ(out[0].similarity, 1.0);
    // Two equal ranges are similar by definition, so no channel is compared and the list stays
    // empty although channel 1 has a note.
    EXPECT_TRUE(out[0].chCompares.empty());
}

TEST(PairEvaluation, OneLostDrumChannelDividesByThree)
{
    for (bool drumsInB : {true, false}) {
        Split s;
        s.info.setTrkMelo(0, true);
        // Eight channels with two notes of 480 ticks in each window make 8 * 2 * 480 = 7680 ticks
        // a window.
        for (uint8_t ch = 1; ch <= 8; ++ch)
            for (uint32_t w : {0u, 4 * kBar}) {
                s.note(ch, w, 480, uint8_t(40 + ch));
                s.note(ch, w + kBar, 480, uint8_t(40 + ch));
            }
        // Drums as long as all the others together.
        for (uint32_t k = 0; k < 16; ++k) {
            // Sixteen notes of 480 ticks are also 7680, so the drums carry exactly half the weight
            // of the first window. The last one ends on the window edge at 4 * kBar.
            s.note(9, k * 480, 480, 36);
            if (drumsInB)
                s.note(9, 4 * kBar + k * 480, 480, 36);
        }
        const std::vector<tSecCandi> list = {{0, 4 * kBar, "", 9, 20}, {4 * kBar, 8 * kBar, "", 1, 0}};
        std::vector<tSecPairEval> out;
        evaAllianceSection eva2(s.smf, s.info, list, out);
        ASSERT_EQ(out.size(), 1u);
        const tSecPairEval& p = out[0];
        // Channels 1 to 15 are compared, including 10 to 15, which are silent in both windows.
        EXPECT_EQ(p.chCompares.size(), 15u); // the melody channel is left out
        if (drumsInB) {
            EXPECT_EQ(p.lostChannels, 0);
            EXPECT_EQ(p.allSimilar, 1);
            EXPECT_DOUBLE_EQ(p.similarity, 1.0);
        } else {
            EXPECT_EQ(p.lostChannels, 1);
            EXPECT_EQ(p.allSimilar, 0);
            EXPECT_DOUBLE_EQ(p.similarity, 0.5 / 3.0); // half the weight matches, divided by 3
        }
    }
}

TEST(PairEvaluation, ChordsMergeIntoOneRecord)
{
    std::vector<tWindowNote> notes = {{60, {}, 0, 480, 480}, {64, {}, 5, 490, 485}, {67, {}, 10, 960, 950}};
    evaAllianceSection::mergeChords(notes);
    ASSERT_EQ(notes.size(), 2u);
    // A merged chord gets note 128, just above the MIDI range of 0 to 127, so it can't be confused
    // with a single note.
    EXPECT_EQ(notes[0].note, 128);
    // The expected chord takes the later start, 5, and an end midway between 480 and 490, which
    // leaves a length of 480.
    EXPECT_EQ(notes[0].start, 5);
    EXPECT_EQ(notes[0].end, 485);
    EXPECT_EQ(notes[0].length, 480);
    EXPECT_EQ(notes[1].note, 67);
    // The long note ends too far from the others to join the chord. Its start moves from 10 to the
    // chord's end, so the two records do not overlap.
    EXPECT_EQ(notes[1].start, 485);
    EXPECT_EQ(notes[1].end, 960);
    // A note ending within 20 ticks of the window start groups with nothing.
    std::vector<tWindowNote> early = {{60, {}, 0, 15, 15}, {64, {}, 0, 480, 480}};
    evaAllianceSection::mergeChords(early);
    EXPECT_EQ(early.size(), 2u);
    // A chord voiced differently matches the chord.
    std::vector<tWindowNote> other = {{48, {}, 0, 480, 480}, {55, {}, 10, 480, 470}};
    evaAllianceSection::mergeChords(other);
    // Both records carry note 128 whatever pitches went into them, so 60 with 64 can match 48 with
    // 55.
    const std::vector<tWindowNote> a = {notes[0]}, b = {other[0]};
    EXPECT_GT(evaAllianceSection::compareWindowNotes(a, b, 1920).overlap, 0);
}

TEST(PairEvaluation, WindowCutsNotesAtItsEdges)
{
    Split s;
    s.note(1, 100, 400, 60);  // across the window start at 300
    s.note(1, 700, 600, 62);  // across the window end at 1000
    s.note(1, 200, 100, 64);  // ends exactly at the window start: ignored
    evaAllianceSection::Events ev;
    ASSERT_EQ(evaAllianceSection::readChannel(s.smf, 1, ev), kOk);
    std::vector<tWindowNote> out;
    ASSERT_EQ(evaAllianceSection::collectWindowNotes(ev, 300, 1000, out), kOk);
    ASSERT_EQ(out.size(), 2u);
    // Times are relative to the window start. The note sounds from 100 to 500, so in the window
    // from 300 it runs from 0 to 200.
    EXPECT_EQ(out[0].note, 60);
    EXPECT_EQ(out[0].start, 0);
    EXPECT_EQ(out[0].end, 200);
    EXPECT_EQ(out[1].note, 62);
    EXPECT_EQ(out[1].start, 400);
    EXPECT_EQ(out[1].end, 700);
    // The length is cut too: 600 ticks were played, but only the 300 from 700 to 1000 lie inside.
    EXPECT_EQ(out[1].length, 300);
}

// The window's notes found by walking the whole track from its start.
std::vector<tWindowNote> walkFromStart(const evaAllianceSection::Events& ev, uint32_t s, uint32_t e)
{
    std::vector<tWindowNote> out;
    std::vector<std::pair<uint8_t, uint32_t>> pending;
    for (const auto& x : ev) {
        if (x.time >= e)
            break;
        if (x.time < s)
            continue;
        // Attacks wait in pending until their release. A release at exactly s is skipped because
        // nothing of that note lies inside the window.
        if (x.on) {
            pending.emplace_back(x.note, x.time);
        } else if (x.time != s) {
            // Takes the oldest waiting attack of the same pitch, so repeated notes are closed in
            // the order they began.
            auto p = std::find_if(pending.begin(), pending.end(), [&](const auto& q) { return q.first == x.note; });
            if (p != pending.end()) {
                out.push_back({x.note, {}, int32_t(p->second - s), int32_t(x.time - s), int32_t(x.time - p->second)});
                pending.erase(p);
            } else {
                // A release with no waiting attack belongs to a note struck before the window, so
                // it starts at 0.
                out.push_back({x.note, {}, 0, int32_t(x.time - s), int32_t(x.time - s)});
            }
        }
    }
    // What is still waiting sounds past the window end and is cut there.
    for (const auto& p : pending)
        out.push_back({p.first, {}, int32_t(p.second - s), int32_t(e - s), int32_t(e - p.second)});
    std::sort(out.begin(), out.end(), [](const tWindowNote& a, const tWindowNote& b) { return a.start < b.start; });
    return out;
}

TEST(PairEvaluation, SeekingToTheWindowChangesNothing)
{
    Split s;
    // The fixed seed keeps the notes the same from run to run. Many of them overlap, some on one
    // pitch.
    std::mt19937 rng(7);
    for (int k = 0; k < 400; ++k)
        s.note(2, uint32_t(rng() % 40000), 1 + uint32_t(rng() % 900), uint8_t(40 + rng() % 24));
    evaAllianceSection::Events ev;
    ASSERT_EQ(evaAllianceSection::readChannel(s.smf, 2, ev), kOk);
    // A step of 1777 puts the window starts at uneven places in the bar, and the windows of 3840
    // ticks overlap, so notes get cut at many different points.
    for (uint32_t w = 0; w < 40000; w += 1777) {
        std::vector<tWindowNote> got;
        ASSERT_EQ(evaAllianceSection::collectWindowNotes(ev, w, w + 3840, got), kOk);
        const auto want = walkFromStart(ev, w, w + 3840);
        ASSERT_EQ(got.size(), want.size()) << w;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].start, want[k].start) << w;
            EXPECT_EQ(got[k].end, want[k].end) << w;
        }
    }
}

TEST(PairEvaluation, EdgesOfTheList)
{
    Split s;
    for (int c = 0; c < 16; ++c)
        s.info.setTrkMelo(c, true);
    std::vector<tSecPairEval> out;
    // One main-like candidate: nothing to compare.
    evaAllianceSection eva3(s.smf, s.info, {{0, kBar, "", 9, 0}, {kBar, 2 * kBar, "", 10, 0}}, out);
    EXPECT_TRUE(out.empty());
    // Only melody channels: no channel compared, similarity 0.
    evaAllianceSection eva4(s.smf, s.info, {{0, kBar, "", 9, 0}, {kBar, 2 * kBar, "", 4, 0}, {0, kBar, "", 1, 0}}, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0].similarity, 0.0);
    EXPECT_TRUE(out[0].chCompares.empty());
    EXPECT_DOUBLE_EQ(out[1].similarity, 1.0); // same range
    EXPECT_LT(out[0].similarityScore, out[1].similarityScore);
    // A song without its channel tracks ends the evaluation quietly.
    CSmf empty;
    CInfoSmf info;
    std::vector<tSecPairEval> none;
    evaAllianceSection eva5(empty, info, {{0, kBar, "", 9, 0}, {kBar, 2 * kBar, "", 9, 0}}, none);
    EXPECT_TRUE(none.empty());
}

} // namespace
} // namespace tess::test
