// Two keyboards on the chord port play at once from two input threads: the
// chord kept for the palette must be the last one the recogniser found, not
// an older report delivered late.
#include <atomic>
#include <barrier>
#include <mutex>
#include <thread>

#include "ChordDetect/ChordRecognizer.h"
#include "LiveChordFixture.h"

namespace tess::test {
namespace {

using LiveChordOrder = LiveChordFixture;

ChordBytes recognised()
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return {ChordRecognizer_chordRoot(), ChordRecognizer_chordType(), ChordRecognizer_bassRoot(),
            ChordRecognizer_bassType()};
}

TEST_F(LiveChordOrder, TheLastChordKeptIsTheLastRecognised)
{
    ChordDetectUpdater2& updater = ChordDetectUpdater2::instance();
    // Only note-ons: each one is recognised and reported, so the recogniser's
    // state at the end is its last report. Two notes each, then one more
    // from both at the same moment.
    static constexpr uint8_t kNotes[2][3] = {{48, 52, 55}, {57, 60, 65}};
    constexpr int kRuns = 20000;
    int stale = 0;
    // Two lasting input threads, started together for each run.
    std::barrier sync(3);
    std::atomic<int> waiting{0};
    std::atomic<int> go{0};
    auto keyboard = [&](int k) {
        for (int run = 0; run < kRuns; ++run) {
            sync.arrive_and_wait(); // reset
            updater.receiveNoteOn(0, kNotes[k][0], 100);
            updater.receiveNoteOn(0, kNotes[k][1], 100);
            // Spun, not slept: both wake at the same moment.
            ++waiting;
            while (go.load() != run + 1) {
            }
            updater.receiveNoteOn(0, kNotes[k][2], 100);
            sync.arrive_and_wait();
        }
    };
    std::thread a(keyboard, 0);
    std::thread b(keyboard, 1);
    for (int run = 0; run < kRuns; ++run) {
        (void)updater.reset();
        sync.arrive_and_wait();
        while (waiting.load() != 2 * (run + 1)) {
        }
        go = run + 1;
        sync.arrive_and_wait();
        ChordBytes kept{};
        (void)updater.getChord(&kept[0], &kept[1], &kept[2], &kept[3]);
        stale += kept != recognised() ? 1 : 0;
    }
    a.join();
    b.join();
    EXPECT_EQ(stale, 0) << "of " << kRuns << " runs";
}

} // namespace
} // namespace tess::test
