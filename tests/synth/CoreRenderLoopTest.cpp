// The render frame with a stub block source: block splitting and remainder,
// clamp, control-tick timing, sample rates, gains and the FTZ/DAZ guard.

#include <gtest/gtest.h>

#include <vector>

#include "synth/CSvtgIF.h"
#include "synth/control/CCore.h"
#include "synth/control/KvlibFtzDaz.h"
#include "synth/effects/CSuefIF.h"

namespace tess::synthtest {
namespace {

using kvsyn::pelmar::CCore;

// Writes a known ramp into bus 0/1 instead of rendering voices, counts ticks
// and records what sendMidi got.
class RampCore : public CCore {
public:
    RampCore() { ok = createBuffers(); }
    std::uint32_t setMasterVolume(int, int, float v) override
    {
        setMasterVolumeFactor(v);
        return 0;
    }
    std::uint32_t getMasterVolume(int, int, float*) override { return 0; }
    std::uint32_t setParameter(int, void*, int) override { return 0; }
    std::uint32_t exchangeParameter(int, void*, int) override { return 0; }
    std::uint32_t sendMidi(const std::uint8_t* b, int n) override
    {
        midi.emplace_back(b, b + n);
        ftzInMidi = kvsyn::KvlibFtzDaz::currentBits();
        return 0;
    }
    void gain(float g) { setOutputGain(g); }

    bool ok = false;
    int ticks = 0;
    std::vector<int> tickFrames;
    int framesRendered = 0;
    float level = 0.0f; // ramp start
    float step = 1.0f / 1024.0f;
    unsigned ftzInRender = 0;
    unsigned ftzInMidi = 0;
    std::vector<std::vector<std::uint8_t>> midi;

protected:
    kvsyn::pelmar::CSvtgIF* createRenderer(float* b) override { return kvsyn::pelmar::createVoiceRenderer(b); }
    kvsyn::pelmar::CSuefIF* createEffects(float* b) override { return kvsyn::pelmar::createEffectUnit(b); }
    void controlTick() override { ++ticks; }
    void renderVoices() override
    {
        ftzInRender = kvsyn::KvlibFtzDaz::currentBits();
        for (int i = 0; i < 64; ++i) {
            buses()[i] = buses()[64 + i] = level;
            level += step;
        }
        framesRendered += 64;
    }
};

std::vector<float> renderLeft(RampCore& c, int frames)
{
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    float* out[2] = {l.data(), r.data()};
    EXPECT_EQ(c.render(out, frames), 0u);
    return l;
}

TEST(CoreRenderLoopTest, SplitCallsEqualWholeBlocks)
{
    RampCore a, b;
    ASSERT_TRUE(a.ok && b.ok);
    auto x = renderLeft(a, 100);
    const auto x2 = renderLeft(a, 28);
    x.insert(x.end(), x2.begin(), x2.end());
    auto y = renderLeft(b, 64);
    const auto y2 = renderLeft(b, 64);
    y.insert(y.end(), y2.begin(), y2.end());
    EXPECT_EQ(x, y);
    EXPECT_EQ(a.framesRendered, 128); // the second call came from the remainder
    EXPECT_TRUE(renderLeft(a, 0).empty());
}

TEST(CoreRenderLoopTest, OutputIsClamped)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    c.level = -3.0f;
    c.step = 6.0f / 4096.0f;
    c.gain(10.0f);
    float lo = 0.0f, hi = 0.0f;
    for (int i = 0; i < 200; ++i)
        for (float v : renderLeft(c, 64)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_EQ(lo, -1.0f);
    EXPECT_EQ(hi, 0.999969482421875f);
}

TEST(CoreRenderLoopTest, TicksEvery441FramesAndBeforeAudio)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    (void)renderLeft(c, 440);
    EXPECT_EQ(c.ticks, 0);
    (void)renderLeft(c, 1);
    EXPECT_EQ(c.ticks, 1);
    (void)renderLeft(c, 441 * 3);
    EXPECT_EQ(c.ticks, 4);
}

TEST(CoreRenderLoopTest, SampleRates)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    c.midi.clear();
    EXPECT_EQ(c.setSampleRate(32000.0f), 0u);
    EXPECT_EQ(c.sampleRate(), 32000.0f);
    EXPECT_FLOAT_EQ(c.tickStep(), 1.0f / 32000.0f);
    ASSERT_EQ(c.midi.size(), 32u); // All Sound Off and Reset All Controllers on 16 channels
    EXPECT_EQ(c.midi[0], (std::vector<std::uint8_t>{0xB0, 0x78, 0x00}));
    EXPECT_EQ(c.midi[31], (std::vector<std::uint8_t>{0xBF, 0x79, 0x00}));
    (void)renderLeft(c, 319);
    EXPECT_EQ(c.ticks, 0);
    (void)renderLeft(c, 2);
    EXPECT_EQ(c.ticks, 1);
}

TEST(CoreRenderLoopTest, GainsAndMasterVolume)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    (void)c.setMasterVolume(0, 0, 1.5f);
    EXPECT_EQ(c.masterVolumeFactor(), 1.0f);
    c.gain(-2.0f);
    EXPECT_EQ(c.outputGain(), 0.0f);
    EXPECT_EQ(c.masterSmoother().leftTarget, 0.0f);
    c.gain(4.0f);
    EXPECT_EQ(c.masterSmoother().leftTarget, 4.0f);
}

TEST(CoreRenderLoopTest, FlushToZeroHeldDuringRenderAndMidiAndRestored)
{
    for (unsigned callerBits : {0u, kvsyn::KvlibFtzDaz::kFtz}) {
        RampCore c;
        ASSERT_TRUE(c.ok);
        {
            kvsyn::KvlibFtzDaz caller(false);
            if (callerBits) {
                kvsyn::KvlibFtzDaz set(true);
                (void)renderLeft(c, 64);
                EXPECT_EQ(kvsyn::KvlibFtzDaz::currentBits(), kvsyn::KvlibFtzDaz::kFtz | kvsyn::KvlibFtzDaz::kDaz);
            } else {
                (void)renderLeft(c, 64);
                EXPECT_EQ(kvsyn::KvlibFtzDaz::currentBits(), 0u);
            }
        }
        EXPECT_EQ(c.ftzInRender, kvsyn::KvlibFtzDaz::kFtz | kvsyn::KvlibFtzDaz::kDaz);
    }
}

} // namespace
} // namespace tess::synthtest

#include "ToneGeneratorTestSupport.h"
#include "synth/effects/CSuef.h"

namespace tess::synthtest {
namespace {

// An effect unit that notes the floating-point bits whenever the control
// layer reaches it from a MIDI entry.
class RecordingEffects : public kvsyn::pelmar::suef::CSuef {
public:
    void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) override
    {
        bits = kvsyn::KvlibFtzDaz::currentBits();
        ++calls;
        CSuef::setParameter(code, index, value);
    }
    unsigned bits = 0;
    int calls = 0;
};

class RecordingModel : public kvsyn::pelmar::Sorrel032::CSutgModel {
public:
    RecordingEffects* effects = nullptr;

protected:
    kvsyn::pelmar::CSuefIF* createEffects(float* b) override
    {
        effects = new RecordingEffects;
        if (!effects->init(b)) {
            delete effects;
            effects = nullptr;
        }
        return effects;
    }
};

TEST(CoreRenderLoopTest, FlushToZeroHeldDuringMidiEntryAndRestored)
{
    auto image = buildTinyImage();
    kvsyn::WaveTableInfo info;
    ASSERT_TRUE(kvsyn::prepareWaveTable(image.data(), static_cast<std::uint32_t>(image.size()), &info));
    RecordingModel m;
    ASSERT_TRUE(m.initialize(&info));
    ASSERT_TRUE(m.effects);
    const std::uint8_t reverbReturn[9] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x0C, 0x40, 0xF7};
    {
        kvsyn::KvlibFtzDaz caller(false);
        EXPECT_EQ(m.sendMidi(reverbReturn, 9), 0u);
        EXPECT_EQ(kvsyn::KvlibFtzDaz::currentBits(), 0u);
    }
    EXPECT_EQ(m.effects->calls, 1);
    EXPECT_EQ(m.effects->bits, kvsyn::KvlibFtzDaz::kFtz | kvsyn::KvlibFtzDaz::kDaz);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(CoreRenderLoopTest, SetSampleRateRestartsTheClockAndTheMasterStage)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    (void)renderLeft(c, 300); // 320 frames made, 20 kept back
    ASSERT_EQ(c.framesRendered, 320);
    EXPECT_EQ(c.setSampleRate(44100.0f), 0u);
    // The kept frames are gone: the next call renders a block of its own.
    (void)renderLeft(c, 10);
    EXPECT_EQ(c.framesRendered, 384);
    // The tick clock starts again: the first tick falls 441 frames on.
    (void)renderLeft(c, 430);
    EXPECT_EQ(c.ticks, 0);
    (void)renderLeft(c, 1);
    EXPECT_EQ(c.ticks, 1);
    // The master smoother takes a supported rate (a full-scale change in
    // 43 ms of it) and keeps its own through an unsupported one.
    EXPECT_EQ(c.setSampleRate(22050.0f), 0u);
    EXPECT_FLOAT_EQ(c.masterSmoother().step(), 1.0f / (0.043f * 22050.0f));
    EXPECT_EQ(c.setSampleRate(32000.0f), 0u);
    EXPECT_FLOAT_EQ(c.masterSmoother().step(), 1.0f / (0.043f * 22050.0f));
    EXPECT_EQ(c.setSampleRate(48000.0f), 0u);
    EXPECT_FLOAT_EQ(c.masterSmoother().step(), 1.0f / (0.043f * 48000.0f));
}

} // namespace
} // namespace tess::synthtest
