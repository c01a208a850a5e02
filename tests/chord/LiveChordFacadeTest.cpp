// The live chord facades: direct note calls, the time-stamped queue and its
// window, and the clearing actions.
#include "ChordDetect/ChordRecognizer.h"
#include "ChordDetect/Ctv0chdFacade.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

using ChordDetectExport::CchdCallbackIF;
using ChordDetectExport::CchdFacade;
using ChordDetectExport::Ctv0chdFacade;
using ChordDetectExport::tNoteQueueEntry;

// Plain ints take the callback's chars, so reports compare with ordinary numbers.
struct Report {
    int root, type, bass, bassType;
    bool operator==(const Report&) const = default;
};

class RecordingCallback : public CchdCallbackIF {
public:
    void onChord(char root, char type, char bassRoot, char bassType) override
    {
        reports.push_back({root, type, bassRoot, bassType});
    }
    std::vector<Report> reports;
};

// The recogniser's state is global and outlives each facade, so every test clears it first, under
// the recogniser's own mutex.
class LiveChordFacade : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
        ChordRecognizer_clearState();
    }
    RecordingCallback cb;
};

// Takes the recogniser's mutex itself. That mutex is not recursive, so a caller must not already
// hold it.
uint8_t heldCount()
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    uint8_t count = 0;
    ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    return count;
}

TEST_F(LiveChordFacade, NoteOnReportsEveryTimeNoteOffNever)
{
    Ctv0chdFacade f(&cb);
    f.receiveNoteOn(0, 52, 100);
    f.receiveNoteOn(0, 60, 100);
    f.receiveNoteOn(0, 67, 100);
    ASSERT_EQ(cb.reports.size(), 3u) << "a report per note-on, changed or not";
    EXPECT_EQ(cb.reports[0], (Report{0, 0, 0, 0})) << "one key keeps the start chord";
    // The lowest note, 52, is an E (4) and not the root, so the bass gets its own root with type
    // 30.
    EXPECT_EQ(cb.reports[2], (Report{0, 0, 4, 30})) << "C over E";

    f.receiveNoteOff(0, 52);
    f.receiveNoteOff(0, 60);
    EXPECT_EQ(cb.reports.size(), 3u);
    EXPECT_EQ(heldCount(), 1);

    f.receiveNoteOn(0, 67, 0); // velocity 0 releases, and still reports
    ASSERT_EQ(cb.reports.size(), 4u);
    EXPECT_EQ(cb.reports[3], cb.reports[2]);
    EXPECT_EQ(heldCount(), 0);
}

// The window includes its start and excludes its end, except that equal ends mean that single
// tick. When the start lies after the end it wraps: with 1000 to 100, a time counts if it is at
// least 1000 or below 100.
TEST_F(LiveChordFacade, WindowMembership)
{
    struct Case {
        int32_t time, from, to;
        bool inside;
    };
    const Case cases[] = {
        {100, 100, 100, true},  {99, 100, 100, false},  {101, 100, 100, false},
        {100, 100, 200, true},  {199, 100, 200, true},  {200, 100, 200, false},
        {1500, 1000, 100, true}, {50, 1000, 100, true}, {500, 1000, 100, false},
        {1000, 1000, 100, true}, {100, 1000, 100, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CchdFacade::isInWindow(c.time, c.from, c.to), c.inside) << c.time << " in " << c.from << ".." << c.to;
}

TEST_F(LiveChordFacade, PlayActionAppliesTheWindowInOrder)
{
    Ctv0chdFacade f(&cb);
    // The entries are queued out of time order on purpose, so the order in which they are played
    // must come from their times.
    f.receiveNoteOnQueue(50, 67, 100);
    f.receiveNoteOnQueue(500, 62, 100);
    f.receiveNoteOnQueue(1500, 60, 100);
    f.receiveNoteOnQueue(1200, 64, 100);
    EXPECT_TRUE(cb.reports.empty()) << "queueing reports nothing";

    f.playAction(2000, 2100); // nothing inside: no change, no report
    EXPECT_TRUE(cb.reports.empty());
    EXPECT_EQ(heldCount(), 0);

    // From 1000 to 100 wraps: 1200, 1500 (d >= 0, ascending), then 50.
    f.playAction(1000, 100);
    // Three notes are applied but only one report follows, made after the last of them.
    ASSERT_EQ(cb.reports.size(), 1u);
    EXPECT_EQ(cb.reports[0], (Report{0, 0, 0, 0})) << "C E G";
    const auto rest = f.queued();
    ASSERT_EQ(rest.size(), 1u);
    // Played entries leave the queue; the one at 500 lies outside the wrapped window and waits.
    EXPECT_EQ(rest[0].time, 500);
    EXPECT_EQ(heldCount(), 3);

    // Only note-offs in the window: applied, not reported.
    f.receiveNoteOffQueue(100, 60);
    f.receiveNoteOffQueue(101, 64);
    f.playAction(100, 100);
    EXPECT_EQ(cb.reports.size(), 1u);
    EXPECT_EQ(heldCount(), 2);
    // The window 100 to 100 takes only the entry at 100. Those at 500 and 101 remain, and so does
    // the E.
    ASSERT_EQ(f.queued().size(), 2u);
}

TEST_F(LiveChordFacade, ClearingActionsReleaseAllAndEmptyTheQueue)
{
    using Action = void (*)(Ctv0chdFacade&);
    const Action actions[] = {
        [](Ctv0chdFacade& f) { f.stopAction(0); },
        [](Ctv0chdFacade& f) { f.positAction(0); },
        [](Ctv0chdFacade& f) { f.swapAction(0, 10); },
    };
    // Each action gets a fresh facade with three held notes and one queued, so both the release
    // and the emptied queue can be seen.
    for (Action act : actions) {
        Ctv0chdFacade f(&cb);
        for (int n : {57, 60, 64})
            f.receiveNoteOn(0, static_cast<char>(n), 90);
        f.receiveNoteOnQueue(10, 70, 90);
        const Report last = cb.reports.back();
        act(f);
        EXPECT_EQ(heldCount(), 0);
        EXPECT_TRUE(f.queued().empty());
        // The last chord stays until the next note-on.
        f.receiveNoteOn(0, 62, 0);
        EXPECT_EQ(cb.reports.back(), last);
    }
    Ctv0chdFacade f(&cb);
    f.receiveNoteOn(0, 60, 90);
    f.startAction(0);
    EXPECT_EQ(heldCount(), 1) << "start changes nothing";
}

// Copy construction and assignment both carry the queue over by value: adding to b leaves a with
// one entry, and playing c leaves b with two. c starts without a callback, so its single report
// shows that assignment brings the callback along.
TEST_F(LiveChordFacade, CopiesOwnTheirQueue)
{
    Ctv0chdFacade a(&cb);
    a.receiveNoteOnQueue(5, 60, 80);
    Ctv0chdFacade b(a);
    b.receiveNoteOnQueue(6, 64, 80);
    EXPECT_EQ(a.queued().size(), 1u);
    EXPECT_EQ(b.queued().size(), 2u);
    Ctv0chdFacade c(nullptr);
    c = b;
    c.playAction(0, 10);
    ASSERT_EQ(cb.reports.size(), 1u) << "the copy keeps the callback";
    EXPECT_EQ(b.queued().size(), 2u);
}

} // namespace
