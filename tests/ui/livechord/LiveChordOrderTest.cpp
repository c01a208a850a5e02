// Two keyboards on the chord port play at once from two input threads: the
// chord kept for the palette must be the last one the recogniser found, not
// an older report delivered late.
//
// Instead of hoping two threads collide, one keyboard's report is held at
// the facade's callback, after the recogniser has read its chord and before
// the updater keeps it; the other keyboard then plays. Only when a note and
// its report are not one step can the second report overtake the first.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ChordDetect/ChordRecognizer.h"
#include "LiveChordFixture.h"

namespace tess::test {
namespace {

using LiveChordOrder = LiveChordFixture;
using namespace std::chrono_literals;

ChordBytes recognised()
{
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    return {ChordRecognizer_chordRoot(), ChordRecognizer_chordType(), ChordRecognizer_bassRoot(),
            ChordRecognizer_bassType()};
}

ChordBytes kept(const ChordDetectUpdater2& updater)
{
    ChordBytes chord{};
    (void)updater.getChord(&chord[0], &chord[1], &chord[2], &chord[3]); // always true
    return chord;
}

// The real updater; its callback can hold the next report until released.
class HeldReportUpdater : public ChordDetectUpdater2 {
public:
    void onChord(char root, char type, char bassRoot, char bassType) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_reports;
            m_changed.notify_all();
            if (m_holdNext) {
                m_holdNext = false;
                m_held = true;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_held; });
            }
        }
        ChordDetectUpdater2::onChord(root, type, bassRoot, bassType);
    }
    void holdNext()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holdNext = true;
    }
    bool waitHeld(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_held; });
    }
    bool waitReports(int count, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_reports >= count; });
    }
    int reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_reports = 0;
    bool m_holdNext = false;
    bool m_held = false;
};

// Two notes from each keyboard, then one more from each.
constexpr uint8_t kBefore[] = {48, 52, 57, 60};
constexpr uint8_t kFirst = 55;
constexpr uint8_t kSecond = 65;

TEST_F(LiveChordOrder, TheLastChordKeptIsTheLastRecognised)
{
    HeldReportUpdater updater;

    // One thread first: the two last notes give two different chords, so a
    // late first report shows.
    (void)updater.reset(); // always true
    for (uint8_t note : kBefore)
        updater.receiveNoteOn(0, note, 100);
    updater.receiveNoteOn(0, kFirst, 100);
    const ChordBytes afterFirst = kept(updater);
    updater.receiveNoteOn(0, kSecond, 100);
    const ChordBytes afterSecond = kept(updater);
    ASSERT_NE(afterFirst, afterSecond);
    ASSERT_EQ(afterSecond, recognised());

    (void)updater.reset(); // always true
    for (uint8_t note : kBefore)
        updater.receiveNoteOn(0, note, 100);
    const int before = updater.reports();
    updater.holdNext();
    std::thread first([&] { updater.receiveNoteOn(0, kFirst, 100); });
    // Generous: this only waits for a thread to be scheduled.
    const bool held = updater.waitHeld(20s);
    std::thread second([&] { updater.receiveNoteOn(0, kSecond, 100); });
    // The second keyboard's report may not come while the first is pending.
    // Without the fault it never comes in this time; with it, it comes at
    // once, so a busy machine can only hide the fault, never fail the test.
    const bool overtook = updater.waitReports(before + 2, 1s);
    updater.release();
    first.join();
    second.join();

    ASSERT_TRUE(held);
    EXPECT_FALSE(overtook) << "a second report came while the first was still on its way";
    EXPECT_EQ(updater.reports(), before + 2);
    EXPECT_EQ(kept(updater), afterSecond);
    EXPECT_EQ(kept(updater), recognised());
}

} // namespace
} // namespace tess::test
