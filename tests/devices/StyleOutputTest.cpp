// The style output thread behind the style sequencer: a style plays through
// the accessor's sequencer and the loopback output, notes at their times.
#include "SequencerTestSupport.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <thread>

#include "StyleLoadFixtures.h"
#include "devices/DeviceClock.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/CMidiProcessorThread.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

namespace tess::test {
namespace {

using namespace std::chrono_literals;

// Main A: a note on channel 11 every eighth (120 bpm: 62.5 ms apart).
Bytes steadyStyle()
{
    TrackBuilder t;
    t.text(0, 0x06, "SFF2").text(0, 0x06, "Main A");
    for (int i = 0; i < 16; ++i)
        t.noteOn(i ? 30 : 0, 11, uint8_t(60 + i % 5), 100).noteOff(30, 11, uint8_t(60 + i % 5));
    t.endOfTrack(0);
    const uint8_t keep[6] = {1, 0, 7, 0, 127, 3};
    Bytes b = SmfBuilder().header(0, 1, 480).track(t).bytes();
    const Bytes casm = chunk("CASM", cseg("Main A", {ctb2(11, 11, keep)}));
    b.insert(b.end(), casm.begin(), casm.end());
    return b;
}

class StyleOutputTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        loopback->addOutputPort("Out");
        ASSERT_EQ(initHolder(), fail(0x19));
        ASSERT_EQ(changeMidiOutPort(0), 0);
    }
};

TEST_F(StyleOutputTest, QueuedEntriesGoOutAtTheirTicks)
{
    CMidiProcessorThread out;
    out.setTempo(240);
    out.setResolution(96); // 2604 us per tick
    out.setTempo(0);       // ignored
    EXPECT_EQ(out.tempo(), 240);
    std::deque<StyleQueueEvent> queue;
    std::mutex mutex;
    for (uint64_t tick : {0, 0, 48, 96}) // equal ticks go out back to back
        queue.push_back({StyleQueueEvent::Short, tick, {0x9B, static_cast<uint8_t>(60 + tick % 12), 100}, nullptr});
    queue.push_back({StyleQueueEvent::Tempo, 96, {0, 0}, nullptr}); // a tempo of 0 changes nothing
    queue.push_back({StyleQueueEvent::Short, 192, {0x8B, 60, 0}, nullptr});
    // The thread counts its waits from its own start, which lies between
    // `before` and the first send: no entry may go out earlier than its time
    // after `before` (less the whole-millisecond rounding of a wait), nor
    // later than a loaded machine's slack after the first send (50 ms late
    // was seen under the thread checker with every other test running).
    const uint64_t before = getCurrentMicroseconds();
    out.start(&queue, &mutex);
    out.stop(); // waits until everything was sent at its time
    const auto s = loopback->sent("Out");
    ASSERT_EQ(s.size(), 5u);
    const uint64_t t0 = s[0].microseconds;
    const uint64_t expected[] = {0, 0, 125000, 250000, 500000};
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_GE(s[i].microseconds - before + 1000, expected[i]) << i;
        EXPECT_LT(s[i].microseconds - t0, expected[i] + 100000) << i;
    }
    EXPECT_EQ(out.tempo(), 240);
}

// The output thread takes tempo events while the sequencer sets the
// resolution: after every pair of settings the wait per tick is theirs.
TEST(StyleOutputTempo, TempoAndResolutionSetAtOnceStayAPair)
{
    CMidiProcessorThread out;
    constexpr int kRounds = 60000;
    std::barrier sync(2);
    int mismatches = 0;
    std::thread tempo([&] {
        for (int i = 0; i < kRounds; ++i) {
            out.setTempo(uint16_t(60 + i % 7));
            sync.arrive_and_wait(); // both set
            sync.arrive_and_wait(); // checked
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        out.setResolution(uint16_t(96 + 24 * (i % 5)));
        sync.arrive_and_wait();
        const double expected = 60000000.0 / (double(96 + 24 * (i % 5)) * double(60 + i % 7));
        if (out.microsecondsPerTick() != expected)
            ++mismatches;
        sync.arrive_and_wait();
    }
    tempo.join();
    EXPECT_EQ(mismatches, 0);
}

TEST_F(StyleOutputTest, AStylePlaysThroughTheLoopbackOutput)
{
    CMioAccessor& acc = *CMidiAccessor::instance().impl();
    StyleSequencerHost host(acc.sequencer());
    acc_SetHost(&host);
    TavoH0AcmpWrapper& w = acmpWrapper();
    w.prepareLoad();
    w.reset();
    w.initialize();
    const Bytes bytes = steadyStyle();
    ASSERT_EQ(w.loadStyle(bytes.data(), uint32_t(bytes.size()), 0, 1, 0), 0);
    w.reserveSection(uint32_t(kAccKindAuto) << 16 | uint32_t(accCodeOfSection(0)) << 8 | 0x7F, 0);
    w.setChord(0, 0, 0, 0);
    const uint64_t start = w.playStart();
    ASSERT_EQ(CMidiAccessor::instance().startSequencer(start), kOk);
    EXPECT_EQ(CMidiAccessor::instance().isSequencerRunning(), 1);
    std::this_thread::sleep_for(800ms);
    w.playStop(0);
    ASSERT_EQ(CMidiAccessor::instance().stopSequencer(), kOk);
    acc_SetHost(nullptr);
    std::vector<uint64_t> onsets;
    for (const auto& s : loopback->sent("Out"))
        if (s.bytes.size() == 3 && s.bytes[0] == 0x9B && s.bytes[2] > 0)
            onsets.push_back(s.microseconds);
    ASSERT_GE(onsets.size(), 8u);
    // The pace is the median slope over every pair of onsets: a sequencer
    // thread woken late on a busy machine sends a few notes at once, which
    // shortens the gaps next to them but hardly moves the slope of pairs
    // that lie apart.
    std::vector<double> slopes;
    for (size_t i = 0; i < onsets.size(); ++i)
        for (size_t j = i + 1; j < onsets.size(); ++j)
            slopes.push_back((double(onsets[j]) - double(onsets[i])) / double(j - i));
    std::sort(slopes.begin(), slopes.end());
    const double pace = slopes[slopes.size() / 2];
    EXPECT_GE(pace, 61000.0);
    EXPECT_LE(pace, 65000.0);
    EXPECT_TRUE(noNoteLeftSounding(loopback->sent("Out")));
}

} // namespace
} // namespace tess::test
