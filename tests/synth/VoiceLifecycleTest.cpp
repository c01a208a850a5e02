// Voice allocation, start delay, key-off, retrigger and group mixing seen
// through the renderer interface.

#include <gtest/gtest.h>

#include "SynthTestSupport.h"
#include "synth/CSvtg.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;
using enum VoiceState;

// Drives the renderer through its interface, one 64-frame block at a time, and checks both the
// sound and the state of the voices behind it. A test sets up a record's wave, calls keyOn, makes
// the start effective with commitKeyOns (or uses the harness's play), then renders. There are 32
// records and 64 voices: a record begins on the voice of its own number, and retrigger moves it to
// another while the old voice damps. Where the interface does not show enough, the tests cast to
// the concrete renderer to read bindings and states.
class VoiceLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { wave = packSamples(sineSamples(100, 4, 0.5), 2); }

    void prepare(int recordIndex) { setLoopingWave(h.record(recordIndex), wave, 2, 400); }

    // Declared before the harness and so destroyed after it, which keeps the samples alive as long
    // as the renderer.
    std::vector<std::uint8_t> wave;
    RendererHarness h;
};

TEST_F(VoiceLifecycleTest, StartDelayKeepsVoiceSilentForWholeBlocks)
{
    struct Case {
        std::int16_t delay;
        int silentBlocks;
    };
    // 1/100 s = 441 frames: six silent blocks; 2/100 s = 882 frames: thirteen.
    for (const Case c : {Case{1, 6}, Case{2, 13}, Case{0, 0}, Case{-5, 0}}) {
        // A harness per case, so that no voice from an earlier delay is still sounding. The blocks
        // follow from whole division: 441 / 64 is 6.9, so six blocks are silent and the seventh
        // must sound. A negative delay acts like none.
        RendererHarness hh;
        setLoopingWave(hh.record(0), wave, 2, 400);
        hh.record(0).startDelay = c.delay;
        hh.play(0);
        for (int b = 0; b < c.silentBlocks; ++b) {
            hh.renderBlock();
            EXPECT_EQ(hh.blockPeak(0), 0.0f) << "delay " << c.delay << " block " << b;
            EXPECT_EQ(hh.renderer->countActiveVoices(), 0);
        }
        hh.renderBlock();
        EXPECT_GT(hh.blockPeak(0), 0.1f) << "delay " << c.delay;
        EXPECT_EQ(hh.renderer->countActiveVoices(), 1);
    }
}

TEST_F(VoiceLifecycleTest, KeyOffDuringStartDelayNeverSounds)
{
    prepare(0);
    h.record(0).startDelay = 10;
    h.play(0);
    h.renderBlock();
    h.renderer->keyOff(&h.record(0), 0, 0);
    // The release phase is reported at once, without waiting for a block to be rendered.
    EXPECT_EQ(h.renderer->envelopePhase(&h.record(0)), 5);
    for (int b = 0; b < 30; ++b) {
        h.renderBlock();
        EXPECT_EQ(h.blockPeak(0), 0.0f);
    }
}

TEST_F(VoiceLifecycleTest, UnsupportedSampleRateChangesNothing)
{
    prepare(3);
    h.play(3);
    // Moving the record off its default voice makes a reset visible: had the refused rate reset
    // anything, record 3 would be back on voice 3.
    h.renderer->retrigger(&h.record(3), 127, 0); // record 3 moves to voice 32
    auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
    ASSERT_NE(impl, nullptr);
    const int boundBefore = impl->voiceIndexOf(&h.record(3));
    const VoiceState state3 = impl->voiceState(3);

    h.renderer->setSampleRate(32000.0f);
    EXPECT_EQ(h.renderer->sampleRateIndex(), 2);
    EXPECT_EQ(impl->voiceIndexOf(&h.record(3)), boundBefore);
    EXPECT_EQ(impl->voiceState(3), state3);
    EXPECT_EQ(impl->voiceState(32), VoiceReserved);

    // An accepted rate does reset the voices: the record returns to its default voice, voice 32 is
    // freed and the allocation cursor goes back to 32.
    h.renderer->setSampleRate(48000.0f);
    EXPECT_EQ(h.renderer->sampleRateIndex(), 3);
    EXPECT_EQ(impl->voiceIndexOf(&h.record(3)), 3);
    EXPECT_EQ(impl->voiceState(32), VoiceFree);
    EXPECT_EQ(impl->allocCursor(), 32);
}

TEST_F(VoiceLifecycleTest, RetriggerOfUnstartedVoiceFreesItAndBindsNextFromCursor)
{
    auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
    h.renderer->retrigger(&h.record(5), 100, 0);
    EXPECT_EQ(impl->voiceState(5), VoiceFree);
    EXPECT_EQ(impl->voiceIndexOf(&h.record(5)), 32);
    EXPECT_EQ(impl->voiceState(32), VoiceReserved);
    EXPECT_EQ(h.record(5).aegReleaseRate, 100);
    // The search goes on from the cursor, so record 6 gets voice 33 although voice 5 has just
    // become free.
    h.renderer->retrigger(&h.record(6), 100, 0);
    EXPECT_EQ(impl->voiceIndexOf(&h.record(6)), 33);
}

TEST_F(VoiceLifecycleTest, RetriggerWithAllVoicesBusyCutsOwnVoiceAndKeepsIt)
{
    auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
    // Fill every voice: records 0..31 start their default voices, then each is
    // retriggered onto voices 32..63 and started again.
    for (int r = 0; r < 32; ++r) {
        prepare(r);
        h.renderer->keyOn(&h.record(r), 0, 0);
    }
    h.renderer->commitKeyOns();
    // No block is rendered from here to the last retrigger, so the damping voices 0 to 31 cannot
    // finish and become free.
    for (int r = 0; r < 32; ++r) {
        h.renderer->retrigger(&h.record(r), 127, 0);
        h.renderer->keyOn(&h.record(r), 0, 0);
    }
    h.renderer->commitKeyOns();
    for (int v = 0; v < 64; ++v)
        ASSERT_NE(impl->voiceState(v), VoiceFree) << v;

    // Voice 39, as record r went to voice 32 + r. With no free voice left, the record has to reuse
    // it.
    const int own = impl->voiceIndexOf(&h.record(7));
    h.renderer->retrigger(&h.record(7), 127, 0);
    EXPECT_EQ(impl->voiceIndexOf(&h.record(7)), own);
    EXPECT_EQ(impl->voiceState(own), VoiceReserved);
}

TEST_F(VoiceLifecycleTest, CountActiveIgnoresDampingAndSilentVoices)
{
    prepare(0);
    prepare(1);
    prepare(2);
    h.record(2).startDelay = 100; // silent for a second
    h.play(0);
    h.play(1);
    h.play(2);
    h.renderBlock();
    EXPECT_EQ(h.renderer->countActiveVoices(), 2);
    h.renderer->retrigger(&h.record(1), 127, 0); // voice 1 damps
    h.renderBlock();
    // Only voice 0 counts: voice 1 is damping, record 1's new voice has not been started, and
    // record 2 is still in its delay.
    EXPECT_EQ(h.renderer->countActiveVoices(), 1);
    for (int b = 0; b < 100; ++b)
        h.renderBlock();
    auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
    EXPECT_EQ(impl->voiceState(1), VoiceFree); // damping finished
}

// Starts `count` rendered voices (0..count-1) of which only the last carries a
// sine; the others play silence. Beyond 32, records are retriggered onto voices
// 32 and up while their old voices keep rendering as they damp.
void startVoices(RendererHarness& h, int count, const std::vector<std::uint8_t>& silent,
                 const std::vector<std::uint8_t>& sine)
{
    for (int r = 0; r < 32 && r < count; ++r) {
        setLoopingWave(h.record(r), r == count - 1 ? sine : silent, 2, 400);
        // The keyOn matters even before the commit: retriggering a voice that was never started
        // would free it instead of letting it damp, and the number of rendered voices would fall
        // short.
        h.renderer->keyOn(&h.record(r), 0, 0);
    }
    // Runs not at all for 32 voices or fewer. For 61, records 0 to 28 move to voices 32 to 60, and
    // record 28 (61 - 33) carries the sine.
    for (int r = 0; r < count - 32; ++r) {
        h.renderer->retrigger(&h.record(r), 127, 0);
        setLoopingWave(h.record(r), r == count - 33 ? sine : silent, 2, 400);
        h.renderer->keyOn(&h.record(r), 0, 0);
    }
    h.renderer->commitKeyOns();
}

TEST(GroupMixingTest, LastVoiceIsMixedWhateverTheGroupFill)
{
    const auto silent = packSamples(sineSamples(100, 4, 0.0), 2);
    const auto sine = packSamples(sineSamples(100, 4, 0.5), 2);
    RendererHarness single;
    startVoices(single, 1, silent, sine);
    const auto expected = single.renderBus(3);

    // The counts lie around multiples of four and near the full 64. Silent voices add nothing, so
    // each mix must equal the single voice's output.
    for (int voices : {2, 3, 4, 5, 61, 63, 64}) {
        RendererHarness h;
        startVoices(h, voices, silent, sine);
        auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
        ASSERT_EQ(impl->voiceIndexOf(&h.record(voices > 32 ? voices - 33 : voices - 1)), voices - 1);
        const auto out = h.renderBus(3);
        int rendered = 0;
        for (int v = 0; v < 64; ++v)
            rendered += isRendered(impl->voiceState(v)) ? 1 : 0;
        EXPECT_EQ(rendered, voices);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], expected[i]) << voices << " voices, frame " << i;
    }
}

TEST(GroupMixingTest, IdenticalVoicesSumLinearly)
{
    const auto sine = packSamples(sineSamples(100, 4, 0.01), 2);
    RendererHarness single;
    startVoices(single, 1, sine, sine);
    const auto one = single.renderBus(2);
    RendererHarness h;
    // 32 is the most that needs no retrigger, so no damping voice disturbs the sum, and 32 times
    // 0.01 peaks at only 0.32.
    startVoices(h, 32, sine, sine);
    const auto many = h.renderBus(2);
    for (std::size_t i = 0; i < many.size(); ++i)
        EXPECT_NEAR(many[i], 32.0f * one[i], 1e-5f) << i;
}

TEST_F(VoiceLifecycleTest, OneShotWaveEndsWithOneFastReleaseAndStaysAllocated)
{
    const auto shot = packSamples(sineSamples(100, 10, 0.5), 2); // 1001 samples
    _VTG_CHNL& r = h.record(0);
    setLoopingWave(r, shot, 2, 1000);
    r.osc.loopMode = 1;
    r.aegReleaseRate = 20; // slow: the forced release must not use it
    h.play(0);
    auto* impl = dynamic_cast<svtg::CSvtg*>(h.renderer.get());
    int sounding = 0;
    // Each pass renders a block before testing its peak, so the count covers audible blocks only.
    // The limit of 200 ends the loop if the voice never falls silent.
    while (h.renderBus(1), h.blockPeak(0) > 0.0f && sounding < 200)
        ++sounding;
    // 1000 samples last 15.6 blocks; the fast release from full level a few more.
    EXPECT_GE(sounding, 15);
    EXPECT_LE(sounding, 15 + 12);
    h.renderBlock();
    // Silent, not free: the voice stays with its record while the key is held, and the later
    // keyOff still reaches the release phase.
    EXPECT_EQ(impl->voiceState(0), VoiceSilent);
    EXPECT_EQ(h.renderer->keyPhase(&r), 1); // key still held
    EXPECT_EQ(h.renderer->countActiveVoices(), 0);

    h.renderer->setLevel(&r, 0); // no longer live: ignored, stays silent
    h.renderBlock();
    EXPECT_EQ(h.blockPeak(0), 0.0f);
    h.renderer->keyOff(&r, 0, 0);
    EXPECT_EQ(h.renderer->envelopePhase(&r), 5);
}

TEST_F(VoiceLifecycleTest, SampleCounterWrapsAfter1024Blocks)
{
    h.renderer->sampleCounter(1);
    for (int b = 0; b < 1023; ++b)
        h.renderBlock();
    // 1023 * 64 is 65472. One more block makes 65536, which reads as 0, and counting then goes on
    // from there.
    EXPECT_EQ(h.renderer->sampleCounter(0), 1023 * 64);
    h.renderBlock();
    EXPECT_EQ(h.renderer->sampleCounter(1), 0);
    h.renderBlock();
    EXPECT_EQ(h.renderer->sampleCounter(0), 64);
}

TEST_F(VoiceLifecycleTest, OutOfRangeRecordsAreRefused)
{
    // Valid records are 0 to 31, so 32 is the first one refused.
    EXPECT_EQ(h.renderer->channelRecord(32), nullptr);
    _VTG_CHNL stray{};
    stray.recordIndex = 200;
    h.renderer->keyOn(&stray, 0, 0);
    h.renderer->setLevel(&stray, 3);
    h.renderer->keyOff(nullptr, 0, 0);
    EXPECT_EQ(h.renderer->keyPhase(&stray), 3);
    // Committing and rendering shows that the refused keyOn left no start pending.
    h.renderer->commitKeyOns();
    h.renderBlock();
    EXPECT_EQ(h.renderer->countActiveVoices(), 0);
}

} // namespace
} // namespace tess::synthtest
