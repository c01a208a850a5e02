// Two MIDI input devices on one logical port feed the live facade from two
// threads while the GUI side reads the last chord: entries must be
// serialised (run this under ThreadSanitizer as well).
#include "ChordDetect/ChordRecognizer.h"
#include "ChordDetect/Ctv0chdFacade.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <atomic>
#include <chrono>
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

// The chord palette may call back into the facade, from its own thread,
// while it handles a report: the report must not hold the facade's lock.
class CallsBackFromAnotherThread : public ChordDetectExport::CchdCallbackIF {
public:
    ChordDetectExport::CchdFacade* facade = nullptr;
    std::atomic<int> reports{0};
    std::atomic<int> answered{0};
    std::vector<std::thread> helpers; // joined by the test, once no report is running
    void onChord(char, char, char, char) override
    {
        ++reports;
        auto done = std::make_shared<std::atomic<bool>>(false);
        helpers.emplace_back([this, done] {
            (void)facade->queued();
            facade->receiveNoteOff(0, 64);
            *done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done->load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (done->load())
            ++answered;
    }
};

TEST(LiveChordThreads, ACallbackMayWaitForAnotherThreadUsingTheFacade)
{
    {
        std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
        ChordRecognizer_clearState();
    }
    CallsBackFromAnotherThread cb;
    ChordDetectExport::Ctv0chdFacade facade(&cb);
    cb.facade = &facade;
    facade.receiveNoteOn(0, 60, 100); // a direct note
    facade.receiveNoteOnQueue(10, 64, 100);
    facade.playAction(0, 20); // a queued one
    for (std::thread& t : cb.helpers)
        t.join();
    EXPECT_EQ(cb.reports.load(), 2);
    EXPECT_EQ(cb.answered.load(), 2);
    facade.stopAction(0);
}

// Another user of the shared recogniser switches it between C major and
// A minor in single steps; every report is one of the two, never a mix.
TEST(LiveChordThreads, AReportIsOneReading)
{
    const auto hold = [](std::initializer_list<uint8_t> off, std::initializer_list<uint8_t> on) {
        for (uint8_t n : off)
            ChordRecognizer_writeInput(kChordRecognizerLiveList, n, 0);
        for (uint8_t n : on)
            ChordRecognizer_writeInput(kChordRecognizerLiveList, n, 100);
        ChordRecognizer_processInput();
    };
    const auto read = [] {
        return std::array<char, 4>{char(ChordRecognizer_chordRoot()), char(ChordRecognizer_chordType()),
                                   char(ChordRecognizer_bassRoot()), char(ChordRecognizer_bassType())};
    };
    std::array<char, 4> cMajor{}, aMinor{};
    {
        std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
        ChordRecognizer_clearState();
        ChordRecognizer_prepare(kChordRecognizerFingeredMode);
        hold({}, {60, 64, 67});
        cMajor = read();
        hold({67}, {57});
        aMinor = read();
        hold({57}, {67});
    }
    ASSERT_NE(cMajor, aMinor);
    LastChord cb;
    ChordDetectExport::Ctv0chdFacade facade(&cb);
    {
        std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
        hold({}, {60, 64, 67}); // the facade's construction emptied the list
    }
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (bool minor = true; !done.load(); minor = !minor) {
            std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
            if (minor)
                hold({67}, {57});
            else
                hold({57}, {67});
        }
    });
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        facade.receiveNoteOn(0, 64, 100); // held in both chords: changes nothing
        const auto c = cb.last();
        if (c != cMajor && c != aMinor)
            ++mixed;
    }
    done = true;
    other.join();
    EXPECT_EQ(mixed, 0);
    std::lock_guard<std::mutex> lock(ChordRecognizer_mutex());
    ChordRecognizer_clearState();
}

} // namespace
