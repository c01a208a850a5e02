// Two MIDI input devices on one logical port feed the live facade from two
// threads while the GUI side reads the last chord: entries must be
// serialised (run this under ThreadSanitizer as well).
#include "ChordDetect/ChordRecognizer.h"
#include "ChordDetect/Ctv0chdFacade.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Keeps the last report under its own lock, as the chord palette does.
class LastChord : public ChordDetectExport::CchdCallbackIF {
public:
    void onChord(char root, char type, char bassRoot, char bassType) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = {root, type, bassRoot, bassType};
        ++m_count;
    }
    std::array<char, 4> last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    int count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    mutable std::mutex m_mutex;
    std::array<char, 4> m_last{};
    int m_count = 0;
};

TEST(LiveChordThreads, TwoDevicesFeedOneFacade)
{
    {
        std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
        ChordRecognizer_clearState();
    }
    LastChord cb;
    ChordDetectExport::Ctv0chdFacade facade(&cb);
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};

    // Each device plays its own triads in its own octave and releases them.
    auto device = [&](int base) {
        static constexpr int kTriads[4][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
        for (int i = 0; i < kRounds; ++i) {
            const auto& t = kTriads[i % 4];
            for (int n : t)
                facade.receiveNoteOn(0, static_cast<char>(base + n), 100);
            facade.receiveNoteOnQueue(i, static_cast<char>(base + t[0]), 0);
            for (int n : t)
                facade.receiveNoteOff(0, static_cast<char>(base + n));
        }
    };
    std::thread reader([&] {
        while (!done.load()) {
            const auto c = cb.last();
            EXPECT_LE(static_cast<unsigned char>(c[0]), 11u);
            EXPECT_LE(static_cast<unsigned char>(c[2]), 11u);
        }
    });
    std::thread a(device, 36);
    std::thread b(device, 72);
    a.join();
    b.join();
    done = true;
    reader.join();

    EXPECT_EQ(cb.count(), 2 * kRounds * 3);
    EXPECT_EQ(facade.queued().size(), size_t(2 * kRounds)) << "no queued entry lost";
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    uint8_t count = 0;
    ChordRecognizer_heldNotes(kChordRecognizerLiveList, count);
    EXPECT_EQ(count, 0) << "every note released: the held list stayed consistent";
}

} // namespace
