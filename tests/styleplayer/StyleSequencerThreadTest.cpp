// The style sequencer thread with a fake output processor: look-ahead,
// tick markers, changes from another thread, and every note ended at stop.
#include "StyleLoadFixtures.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/CStylistMidiSequencer.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace tess {
namespace {

using namespace tess::test;
using namespace std::chrono_literals;

// Takes entries from the queue on its own thread when `consume` is set, and
// keeps the notes it was handed.
class FakeProcessor : public CMidiProcessor {
public:
    // Set it before start, which reads it once; when false no thread is made and the queue is left
    // to fill.
    bool consume = false;
    std::map<int, int> sounding; // channel << 8 | key -> note-ons minus note-offs
    // Like the map above, this has no lock of its own, so the tests look at both only after
    // stopPlayback has returned.
    std::vector<StyleQueueEvent> taken;
    // Readable while the worker runs, so a test can wait for output instead
    // of guessing how long a loaded machine needs.
    std::atomic<int> notesTaken{0};
    std::atomic<int> markersTaken{0};

    void setTempo(uint16_t bpm) override { tempo = bpm; }
    void setResolution(uint16_t r) override { resolution = r; }
    // Queue and mutex stay the caller's; only the pointers are kept, so both must live until stop
    // has joined the worker.
    void start(std::deque<StyleQueueEvent>* q, std::mutex* m) override
    {
        queue = q;
        mutex = m;
        // Cleared before the thread is made, or a start after an earlier stop would end its worker
        // at once.
        stopFlag = false;
        if (consume)
            worker = std::thread([this] {
                while (!stopFlag.load()) {
                    {
                        std::lock_guard<std::mutex> l(*mutex);
                        // The whole queue is emptied under the lock, but the sleep comes after the
                        // lock is released so the producer can add entries in between.
                        while (!queue->empty()) {
                            hand(queue->front());
                            queue->pop_front();
                        }
                    }
                    std::this_thread::sleep_for(100us);
                }
            });
    }
    void stop() override
    {
        stopFlag = true;
        // Without a worker there is nothing to join, so stop also works when consume is false. A
        // thread that is still joinable when destroyed would end the program.
        if (worker.joinable())
            worker.join();
    }
    // Bypasses the queue and records the entry on the calling thread.
    void sendNow(const StyleQueueEvent& e) override { hand(e); }

    uint16_t tempo = 0, resolution = 0;

private:
    void hand(const StyleQueueEvent& e)
    {
        taken.push_back(e);
        if (e.kind == StyleQueueEvent::TickMarker)
            ++markersTaken;
        if (e.kind != StyleQueueEvent::Short || (e.bytes[0] & 0xF0) != 0x90)
            return;
        // Channel 9 with key 36 is counted under 9 * 256 + 36 = 2340. A note-on with velocity 0 is
        // a note-off and takes one away.
        sounding[(e.bytes[0] & 0x0F) << 8 | e.bytes[1]] += e.bytes[2] ? 1 : -1;
        if (e.bytes[2])
            ++notesTaken;
    }
    std::deque<StyleQueueEvent>* queue = nullptr;
    std::mutex* mutex = nullptr;
    std::atomic<bool> stopFlag{false};
    std::thread worker;
};

// Main A has a pair of notes every 120 ticks for 16 rounds, the keys on channel 11 cycling through
// 60 to 64. The last pair starts at 1800 and ends at 1860, where the fill's marker follows with no
// gap.
Bytes denseStyle()
{
    TrackBuilder t;
    t.text(0, 0x06, "SFF2").text(0, 0x06, "Main A");
    for (int i = 0; i < 16; ++i)
        t.noteOn(i ? 60 : 0, 11, uint8_t(60 + i % 5), 100).noteOn(0, 8, 36, 90).noteOff(60, 8, 36).noteOff(0, 11,
                                                                                                         uint8_t(60 + i % 5));
    t.text(0, 0x06, "Fill In AA").noteOn(0, 11, 64, 100).noteOff(960, 11, 64).endOfTrack(960);
    const uint8_t keep[6] = {1, 0, 7, 0, 127, 3};
    Bytes b = SmfBuilder().header(0, 1, 480).track(t).bytes();
    const Bytes casm = chunk("CASM", cseg("Main A,Fill In AA", {ctb2(8, 8, keep), ctb2(11, 11, keep)}));
    b.insert(b.end(), casm.begin(), casm.end());
    return b;
}

class StyleSequencerThreadTest : public ::testing::Test {
protected:
    void load()
    {
        TavoH0AcmpWrapper& w = acmpWrapper();
        // The wrapper is reached through a global function and used again in each round, so it is
        // reset and initialized before the new style goes in.
        w.prepareLoad();
        w.reset();
        w.initialize();
        const Bytes bytes = denseStyle();
        ASSERT_EQ(w.loadStyle(bytes.data(), uint32_t(bytes.size()), 0, 1, 0), 0);
        // The request packs the kind from bit 16 up, the code of section 0 in bits 8 to 15 and
        // 0x7F in the low byte. Without it no section would be chosen here before playback.
        w.reserveSection(uint32_t(kAccKindAuto) << 16 | uint32_t(accCodeOfSection(0)) << 8 | 0x7F, 0);
    }
    // The host is a local of the test body and is gone by now, so the global pointer must not stay
    // set for the next test.
    void TearDown() override { acc_SetHost(nullptr); }
};

TEST_F(StyleSequencerThreadTest, WaitsWhileSixEntriesAreQueuedAndMarksTime)
{
    FakeProcessor out; // takes nothing
    CStylistMidiSequencer seq(acmpWrapper(), out);
    StyleSequencerHost host(seq);
    acc_SetHost(&host);
    load();
    seq.startPlayback(0); // the engine is not playing: every pass emits nothing
    std::this_thread::sleep_for(20ms);
    // Two readings 20 ms apart must agree: with nothing taken from the queue, the sequencer has to
    // stop adding once the look-ahead is reached.
    const size_t a = seq.queueLength();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(seq.queueLength(), a);
    EXPECT_GE(a, CStylistMidiSequencer::kLookAhead);
    seq.stopPlayback();
    EXPECT_EQ(seq.queueLength(), 0u);
    // The style sets no tempo, so 120 is what the processor is given.
    EXPECT_EQ(out.tempo, 120);
    EXPECT_EQ(out.resolution, 1920);
}

TEST_F(StyleSequencerThreadTest, ChangesFromAnotherThreadAndEveryNoteEndedAtStop)
{
    // Each round has a new processor, sequencer and host around the same wrapper, so starting
    // again after a stop is covered too.
    for (int round = 0; round < 3; ++round) {
        FakeProcessor out;
        out.consume = true;
        CStylistMidiSequencer seq(acmpWrapper(), out);
        StyleSequencerHost host(seq);
        acc_SetHost(&host);
        load();
        TavoH0AcmpWrapper& w = acmpWrapper();
        const uint64_t start = w.playStart();
        seq.startPlayback(start);
        // Runs while the sequencer thread plays. The section request goes to the fill (index 4) at
        // i = 0 and 10, and back to Main A at 5 and 15.
        for (int i = 0; i < 20; ++i) {
            w.setChord(uint8_t(i % 12), uint8_t(i % 3 == 0 ? 8 : 0), uint8_t(i % 12), 0);
            if (i % 5 == 0)
                w.reserveSection(uint32_t(kAccKindAuto) << 16 | uint32_t(accCodeOfSection(i % 10 == 0 ? 4 : 0)) << 8 | 0x7F,
                                 0);
            std::this_thread::sleep_for(1ms);
        }
        // Under a sanitizer on a busy machine 20 ms may pass before the
        // sequencer thread runs at all: let it play its first notes.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Both kinds of output are needed by the checks below. The deadline turns a silent
        // sequencer into failed expectations instead of an endless wait.
        while ((out.notesTaken == 0 || out.markersTaken == 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        // The engine stops first, then the sequencer, and only then is the host taken away; the
        // recorded entries are read after that.
        w.playStop(0);
        seq.stopPlayback();
        acc_SetHost(nullptr);
        int notes = 0;
        for (const auto& e : out.taken)
            notes += e.kind == StyleQueueEvent::Short && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] ? 1 : 0;
        EXPECT_GT(notes, 0) << round;
        // A count may be negative, since an extra note-off does no harm here; only a positive one
        // means a note was left on.
        for (const auto& [key, n] : out.sounding)
            EXPECT_LE(n, 0) << "note still sounding: " << key << " round " << round;
        int markers = 0;
        for (const auto& e : out.taken)
            markers += e.kind == StyleQueueEvent::TickMarker ? 1 : 0;
        EXPECT_GT(markers, 0) << round;
    }
}

} // namespace
} // namespace tess
