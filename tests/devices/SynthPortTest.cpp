// The synthesizer's MIDI port and its audio glue, on a fake clock and a fake
// tone generator.
#include "DeviceTestSupport.h"

#include <thread>

#include "devices/audio/CmidiOutDevice_SoftSynth.h"
#include "devices/audio/SoftSynthCallBack.h"
#include "devices/audio/iSTGProcessor.h"
#include "devices/sequencer/MidiDeviceApi.h"

namespace tess::test {
namespace {

constexpr int64_t kBlock = iSTGProcessor::kBlockFrames;
// A block is 32 frames (16384 / 512). The first message of a stream stands at position 0 and puts
// the render position this far below it.
constexpr int64_t kLatencyFrames = iSTGProcessor::kSynthLatencyBlocks * kBlock; // 16384

// Tests drive either the port or its processor, which feed the same tone generator. Time has two
// independent hands: clock->advanceBlocks moves the arrival of messages and render moves the audio
// side, so a test can let either run ahead.
class SynthPortTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        port = std::make_shared<CmidiOutDevice_SoftSynth>(goodWaveTable().data(), goodWaveTable().size());
        ASSERT_TRUE(port->loaded());
        processor = port->processor();
    }

    // Renders frames in calls of `chunk`, as an audio device would.
    void renderFrames(int64_t frames, int32_t chunk = 256)
    {
        std::vector<float> l(static_cast<size_t>(chunk)), r(static_cast<size_t>(chunk));
        while (frames > 0) {
            const auto n = static_cast<int32_t>(std::min<int64_t>(frames, chunk));
            processor->render(l.data(), r.data(), n);
            frames -= n;
        }
    }

    std::vector<FakeToneGenerator::Received> received()
    {
        // Copied under the tone generator's lock, since a render call may add to the list. The
        // filter drops controllers 0x78 and 0x79 on every channel, so a test that sends them
        // itself will not find them here.
        std::lock_guard<std::mutex> lock(tg->mutex);
        std::vector<FakeToneGenerator::Received> out;
        for (const auto& r : tg->received)
            if (!(r.bytes.size() == 3 && (r.bytes[0] & 0xF0) == 0xB0 && (r.bytes[1] == 0x78 || r.bytes[1] == 0x79)))
                out.push_back(r); // leave out the rate change's own resets
        return out;
    }

    std::shared_ptr<CmidiOutDevice_SoftSynth> port;
    std::shared_ptr<iSTGProcessor> processor;
};

TEST_F(SynthPortTest, TheFirstMessageSoundsAfter512Blocks)
{
    EXPECT_EQ(processor->countsPerBlock(), 7256u);
    ASSERT_TRUE(port->sendShortMessage(0x90, 60, 100, 0));
    EXPECT_EQ(processor->renderFrames(), -kLatencyFrames);
    // This brings the position from -16384 to 0. The message is due at 0, so it comes out only
    // with the next block, at frame 16384 of the tone generator's count.
    renderFrames(kLatencyFrames);
    EXPECT_TRUE(received().empty());
    renderFrames(kBlock);
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].frame, kLatencyFrames);
    EXPECT_EQ(got[0].bytes, (std::vector<uint8_t>{0x90, 60, 100}));
}

TEST_F(SynthPortTest, LagRules)
{
    struct Case {
        const char* what;
        int64_t renderBeforeSecond; // frames rendered after the first message
        uint64_t blocksLater;       // arrival of the second message
        int64_t positionAfter;      // renderFrames after the second message
    };
    // Lag is the arrival block of the message minus the block of the audio. Above 256 nothing
    // changes, at 0 or less the position goes to 512 blocks behind the message, and in between it
    // steps back one block: with lag 212 from block -12 to -13, which is -416 frames.
    const Case cases[] = {
        // lag = 10 - (-512) = 522 > 256: unchanged.
        {"far behind: unchanged", 0, 10, -kLatencyFrames},
        // audio at block 188, message at block 100: lag ≤ 0, back to 512 behind it.
        {"caught up: back to the full delay", 700 * kBlock, 100, (100 - 512) * kBlock},
        // audio at block -12, message at block 200: lag 212.
        {"close behind: one block back", 500 * kBlock, 200, 500 * kBlock - kLatencyFrames - kBlock},
    };
    for (const auto& c : cases) {
        // Ends the previous stream, so the next message starts one at block 0 and the cases stay
        // independent.
        processor->reset();
        ASSERT_TRUE(processor->shortMessage(0x90, 60, 1));
        renderFrames(c.renderBeforeSecond);
        clock->advanceBlocks(c.blocksLater);
        ASSERT_TRUE(processor->shortMessage(0x80, 60, 0));
        EXPECT_EQ(processor->renderFrames(), c.positionAfter) << c.what;
    }
}

TEST_F(SynthPortTest, MessagesKeepTheirSpacing)
{
    ASSERT_TRUE(processor->shortMessage(0x90, 60, 1));
    clock->advanceBlocks(300); // lag > 256: the position stays
    ASSERT_TRUE(processor->shortMessage(0x80, 60, 0));
    // 900 blocks take the position from -512 to 388, past the second message at block 300.
    renderFrames(900 * kBlock);
    const auto got = received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].frame - got[0].frame, 300 * kBlock);
}

TEST_F(SynthPortTest, SyncResetAfterAboutOneSecondOfLag)
{
    ASSERT_TRUE(processor->shortMessage(0x90, 60, 1));
    // Leaves the audio at block 10. With the clock moved on to 1398 the gap is 1388 blocks, past
    // the limit of 1378.125, which is 44100 frames at 32 a block.
    renderFrames(kLatencyFrames + 10 * kBlock);
    const int resetsBefore = tg->resets;
    // The audio side stops while real time goes on: 1378.125 blocks is the limit.
    clock->advanceBlocks(1378 + 20);
    // Filled with ones, so the zeros below show that render wrote silence and did not just leave
    // the buffers alone.
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    processor->render(l.data(), r.data(), 64);
    EXPECT_EQ(processor->syncErrors(), 1u);
    EXPECT_EQ(tg->resets, resetsBefore + 1);
    EXPECT_EQ(l, std::vector<float>(64, 0.0f));
    // Silence until the next message starts a new stream.
    ASSERT_TRUE(processor->shortMessage(0x90, 62, 1));
    EXPECT_EQ(processor->renderFrames(), -kLatencyFrames);
    const size_t before = received().size();
    renderFrames(kLatencyFrames + kBlock);
    const auto got = received();
    ASSERT_EQ(got.size(), before + 1);
    EXPECT_EQ(got.back().bytes[1], 62);
}

TEST_F(SynthPortTest, LongMessagesAreCarriedWhole)
{
    struct Case {
        int32_t length;
        bool queued;
    };
    // The lengths straddle 255, the largest value of a byte, and 4096, the longest message taken;
    // 4097 is refused whole.
    const Case cases[] = {{254, true}, {255, true}, {300, true}, {4096, true}, {4097, false}};
    for (const auto& c : cases) {
        processor->reset();
        std::vector<uint8_t> sysex(static_cast<size_t>(c.length), 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        EXPECT_EQ(port->sendLongMessage(sysex.data(), c.length, 0), c.queued) << c.length;
        // Counted after the reset, so that anything the reset sends to the tone generator is left
        // out; the new message is not due for another 512 blocks.
        const size_t before = received().size();
        renderFrames(kLatencyFrames + kBlock);
        const auto got = received();
        if (c.queued) {
            ASSERT_EQ(got.size(), before + 1) << c.length;
            EXPECT_EQ(got.back().bytes, sysex) << c.length;
        } else {
            EXPECT_EQ(got.size(), before) << c.length;
        }
    }
}

TEST_F(SynthPortTest, AFullRingRefusesAndKeepsWhatIsQueued)
{
    // A seek chase bursts records: the ring fills, nothing is overwritten.
    std::vector<uint8_t> sysex(1000, 0x22);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    int queued = 0;
    while (port->sendLongMessage(sysex.data(), 1000, 0))
        ++queued;
    // A 1000-byte message takes 1006 bytes of the 65536, so 65 fit (65390 bytes) and the 66th is
    // refused. The loop stops at that refusal, hence a single overrun.
    EXPECT_EQ(queued, 65536 / 1006);
    EXPECT_EQ(processor->overruns(), 1u);
    renderFrames(kLatencyFrames + kBlock);
    EXPECT_EQ(received().size(), static_cast<size_t>(queued));
    // Played records free their room.
    EXPECT_TRUE(port->sendLongMessage(sysex.data(), 1000, 0));
}

TEST_F(SynthPortTest, ResetSilencesTheChannelsAndStopsTheStream)
{
    ASSERT_TRUE(processor->shortMessage(0x90, 60, 1));
    tg->received.clear();
    // Nothing is rendered in this test, so the messages checked below come straight from close()
    // and do not wait for the audio side.
    EXPECT_TRUE(port->close());
    EXPECT_FALSE(processor->started());
    std::lock_guard<std::mutex> lock(tg->mutex);
    // Four messages for each of 16 channels: All Notes Off, the two bank select controllers and
    // program 0. The last one has index 4 * 15 + 3 = 63.
    ASSERT_EQ(tg->received.size(), 64u);
    EXPECT_EQ(tg->received[0].bytes, (std::vector<uint8_t>{0xB0, 0x7B, 0x00}));
    EXPECT_EQ(tg->received[1].bytes, (std::vector<uint8_t>{0xB0, 0x00, 0x00}));
    EXPECT_EQ(tg->received[2].bytes, (std::vector<uint8_t>{0xB0, 0x20, 0x00}));
    EXPECT_EQ(tg->received[3].bytes, (std::vector<uint8_t>{0xC0, 0x00, 0x00}));
    EXPECT_EQ(tg->received[63].bytes, (std::vector<uint8_t>{0xCF, 0x00, 0x00}));
}

TEST_F(SynthPortTest, CallbackLimits)
{
    SoftSynthCallBack cb(processor);
    EXPECT_EQ(cb.capacity(), 2048);
    // prepare returns true when the capacity grows. False has two meanings: 2048 already fits,
    // while 20480 is refused, so that rendering that many frames gives 0.
    EXPECT_FALSE(cb.prepare(2048));
    EXPECT_TRUE(cb.prepare(4096));
    EXPECT_EQ(cb.capacity(), 4096);
    EXPECT_FALSE(cb.prepare(20480));
    std::vector<int16_t> l(20480), r(20480);
    EXPECT_EQ(cb.render(l.data(), r.data(), 20480), 0);
    EXPECT_EQ(cb.render(l.data(), r.data(), 4097), 0);
    // A held note renders 0.5 → 16383 (0.5 × 32767 truncated).
    ASSERT_TRUE(processor->shortMessage(0x90, 60, 1));
    // 8 * 4096 = 32768 frames are twice the delay, so the note is sounding when the 64 frames
    // after them are rendered.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cb.render(l.data(), r.data(), 4096), 4096);
    EXPECT_EQ(cb.render(l.data(), r.data(), 64), 64);
    EXPECT_EQ(l[63], 16383);
    EXPECT_EQ(r[63], 16383);
    // Drops the test's owners of the processor. The callback must not keep it alive and has to
    // notice that it is gone.
    processor.reset();
    port.reset();
    EXPECT_EQ(cb.render(l.data(), r.data(), 64), 0); // the processor is gone
}

TEST_F(SynthPortTest, AnUnusableWaveTableLeavesTheSynthesizerAbsent)
{
    const std::vector<uint8_t> bad = {'X', 0};
    CmidiOutDevice_SoftSynth broken(bad.data(), bad.size());
    EXPECT_FALSE(broken.loaded());
    EXPECT_FALSE(broken.sendShortMessage(0x90, 1, 1, 0));
    EXPECT_TRUE(broken.close()); // a reset without a tone generator is harmless
    std::vector<float> l(32), r(32);
    broken.processor()->render(l.data(), r.data(), 32);
    EXPECT_FALSE(SoftSynthHolder::get()->loadWaveTable(bad));
    EXPECT_EQ(SoftSynthHolder::get()->synthPort(), nullptr);
}

TEST_F(SynthPortTest, ThroughTheHolderToANullAudioDevice)
{
    nullAudio->addDevice("Test");
    // Without an input port initHolder would not return kOk.
    loopback->addInputPort("In");
    ASSERT_TRUE(SoftSynthHolder::get()->loadWaveTable(goodWaveTable()));
    ASSERT_TRUE(SoftSynthHolder::get()->openAudioOut("Null: Test"));
    EXPECT_EQ(nullAudio->openFrames("Test"), 2048);
    ASSERT_EQ(initHolder(), kOk);
    const int32_t count = midiDeviceGetCount(kMidiOut);
    ASSERT_EQ(changeMidiOutPort(count - 1), 0);
    EXPECT_TRUE(isMidiOutSoftSynth());
    // Asking whether the output is open must not reset the synthesizer.
    const int resets = tg->resets;
    EXPECT_FALSE(isMidiOutClosed());
    EXPECT_EQ(tg->resets, resets);
    MidiDevice::instance()->sendShortMessage(0x90, 64, 100, 0);
    // Nine buffers of 2048 are 18432 frames; the delay takes the first eight (16384), so the ninth
    // is the first to sound.
    ASSERT_TRUE(nullAudio->pump("Test", 2048 * 9));
    const auto pcm = nullAudio->captured("Test");
    // Left and right alternate, so frame f has its samples at 2 * f and 2 * f + 1.
    ASSERT_EQ(pcm.size(), 2u * 2048 * 9);
    // Silent for the 512-block delay, sounding from then on.
    EXPECT_EQ(pcm[2 * (kLatencyFrames - 1)], 0);
    EXPECT_EQ(pcm[2 * kLatencyFrames], 16383);
    EXPECT_EQ(pcm[2 * kLatencyFrames + 1], 16383);
    SoftSynthHolder::get()->closeAudioOut();
    EXPECT_FALSE(nullAudio->isOpen("Test"));
}

// Senders, the audio thread and resets at once; for ThreadSanitizer.
TEST_F(SynthPortTest, SendersRenderAndResetConcurrently)
{
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        while (!stop.load()) {
            // Eight blocks are 256 frames, so the clock keeps pace with the audio rendered next.
            clock->advanceBlocks(8);
            processor->render(l.data(), r.data(), 256);
        }
    });
    std::thread sender([&] {
        const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        for (int i = 0; i < 20000; ++i) {
            (void)port->sendShortMessage(0x90, static_cast<uint8_t>(i & 0x7F), 1, 0);
            (void)port->sendLongMessage(sysex, sizeof sysex, 0);
        }
    });
    for (int i = 0; i < 50; ++i) {
        processor->reset();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The sender is joined first, so the audio thread keeps rendering until everything is sent.
    // Both threads use locals by reference and must end before the test returns.
    sender.join();
    stop = true;
    audio.join();
    SUCCEED();
}

} // namespace
} // namespace tess::test
