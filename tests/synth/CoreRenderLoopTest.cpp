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
    float rightSign = 1.0f; // the right bus carries the ramp times this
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
            buses()[i] = level;
            buses()[64 + i] = rightSign * level;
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

namespace tess::synthtest {
namespace {

TEST(CoreRenderLoopTest, InfoAndRejectedPointers)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    for (int missing = -1; missing < 4; ++missing) {
        int v[4] = {-7, -7, -7, -7};
        int* p[4] = {&v[0], &v[1], &v[2], &v[3]};
        if (missing >= 0)
            p[missing] = nullptr;
        const std::uint32_t r = c.getInfo(p[0], p[1], p[2], p[3]);
        if (missing < 0) {
            EXPECT_EQ(r, kvsyn::kKvsynOk);
            EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{1, 2, 2, 0}));
        } else {
            EXPECT_EQ(r, kvsyn::kKvsynRejected) << missing;
            EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{-7, -7, -7, -7})) << missing;
        }
    }
}

TEST(CoreRenderLoopTest, RenderWithoutOutputsOrFramesDoesNothing)
{
    // 441 frames would run a tick: none of these calls may.
    RampCore c;
    ASSERT_TRUE(c.ok);
    std::vector<float> l(441, 5.0f), r(441, 5.0f);
    float* noLeft[2] = {nullptr, r.data()};
    float* noRight[2] = {l.data(), nullptr};
    float* both[2] = {l.data(), r.data()};
    EXPECT_EQ(c.render(nullptr, 441), 0u);
    EXPECT_EQ(c.render(noLeft, 441), 0u);
    EXPECT_EQ(c.render(noRight, 441), 0u);
    EXPECT_EQ(c.render(both, -441), 0u);
    EXPECT_EQ(c.ticks, 0);
    EXPECT_EQ(c.framesRendered, 0);
    EXPECT_EQ(l, std::vector<float>(441, 5.0f));
    EXPECT_EQ(r, std::vector<float>(441, 5.0f));
}

// A frame whose renderer or effect unit cannot be made.
class FailingCore : public CCore {
public:
    bool make() { return createBuffers(); }
    std::uint32_t setMasterVolume(int, int, float) override { return 0; }
    std::uint32_t getMasterVolume(int, int, float*) override { return 0; }
    std::uint32_t setParameter(int, void*, int) override { return 0; }
    std::uint32_t exchangeParameter(int, void*, int) override { return 0; }
    std::uint32_t sendMidi(const std::uint8_t*, int) override { return 0; }

    bool failRenderer = false;
    bool failEffects = false;
    int effectsMade = 0;
    int ticks = 0;

protected:
    kvsyn::pelmar::CSvtgIF* createRenderer(float* b) override
    {
        return failRenderer ? nullptr : kvsyn::pelmar::createVoiceRenderer(b);
    }
    kvsyn::pelmar::CSuefIF* createEffects(float* b) override
    {
        ++effectsMade;
        return failEffects ? nullptr : kvsyn::pelmar::createEffectUnit(b);
    }
    void controlTick() override { ++ticks; }
};

TEST(CoreRenderLoopTest, FailedCreationReleasesTheBuffers)
{
    struct Case {
        bool failRenderer, failEffects;
        bool made;
        int effectsMade; // the effect unit is made only over a renderer
    };
    for (const Case k : {Case{false, false, true, 1}, Case{true, false, false, 0}, Case{false, true, false, 1}}) {
        FailingCore c;
        c.failRenderer = k.failRenderer;
        c.failEffects = k.failEffects;
        EXPECT_EQ(c.make(), k.made);
        EXPECT_EQ(c.effectsMade, k.effectsMade);
        // Without buffers a render writes nothing; with them it fills the call.
        std::vector<float> l(64, 5.0f), r(64, 5.0f);
        float* out[2] = {l.data(), r.data()};
        EXPECT_EQ(c.render(out, 64), 0u);
        EXPECT_EQ(l[0] == 5.0f, !k.made) << k.failRenderer << k.failEffects;
    }
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

std::pair<std::vector<float>, std::vector<float>> renderBoth(RampCore& c, int frames)
{
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    float* out[2] = {l.data(), r.data()};
    EXPECT_EQ(c.render(out, frames), 0u);
    return {l, r};
}

TEST(CoreRenderLoopTest, EverySplitGivesTheSameFramesOnBothSides)
{
    // The right bus carries the left ramp negated, so a side taken from the
    // wrong bus or the wrong position shows.
    const std::vector<std::vector<int>> splits = {{64, 64, 64}, {100, 28, 64}, {63, 1, 1, 127}, {1, 63, 128}, {192}};
    std::vector<float> wantL, wantR;
    for (const auto& calls : splits) {
        RampCore c;
        ASSERT_TRUE(c.ok);
        c.rightSign = -1.0f;
        std::vector<float> l, r;
        for (int n : calls) {
            const auto [cl, cr] = renderBoth(c, n);
            l.insert(l.end(), cl.begin(), cl.end());
            r.insert(r.end(), cr.begin(), cr.end());
        }
        ASSERT_EQ(l.size(), 192u);
        EXPECT_EQ(c.framesRendered, 192) << calls.size();
        for (std::size_t i = 0; i < l.size(); ++i)
            ASSERT_EQ(r[i], -l[i]) << i;
        if (wantL.empty()) {
            wantL = l;
            wantR = r;
            EXPECT_GT(l.back(), l[64]); // the ramp rises through the fade-in
        }
        EXPECT_EQ(l, wantL) << calls.size() << " calls";
        EXPECT_EQ(r, wantR) << calls.size() << " calls";
    }
}

TEST(CoreRenderLoopTest, SupportedRatesReachTheMasterStage)
{
    // Each case starts from another supported rate; an unsupported one leaves
    // the smoother at that rate but still restarts the clock.
    struct Case {
        float rate;
        bool supported;
    };
    const Case cases[] = {{11025.0f, true},  {22050.0f, true},  {44100.0f, true},   {48000.0f, true},
                          {96000.0f, true},  {44100.7f, true},  {32000.0f, false},  {11024.9f, false},
                          {96001.0f, false}, {-44100.0f, false}};
    for (const Case& k : cases) {
        RampCore c;
        ASSERT_TRUE(c.ok);
        const float before = k.rate == 48000.0f ? 22050.0f : 48000.0f;
        EXPECT_EQ(c.setSampleRate(before), 0u);
        EXPECT_EQ(c.setSampleRate(k.rate), 0u);
        const float expected = k.supported ? k.rate : before;
        EXPECT_FLOAT_EQ(c.masterSmoother().step(), 1.0f / (0.043f * expected)) << k.rate;
        EXPECT_EQ(c.sampleRate(), k.rate);
    }
}

TEST(CoreRenderLoopTest, SetSampleRateDropsEveryKeptFrame)
{
    RampCore c;
    ASSERT_TRUE(c.ok);
    (void)renderLeft(c, 1); // 63 frames kept
    EXPECT_EQ(c.setSampleRate(44100.0f), 0u);
    (void)renderLeft(c, 10); // a new block, 54 kept
    EXPECT_EQ(c.framesRendered, 128);
    (void)renderLeft(c, 54);
    EXPECT_EQ(c.framesRendered, 128);
    (void)renderLeft(c, 1);
    EXPECT_EQ(c.framesRendered, 192);
}

} // namespace
} // namespace tess::synthtest

namespace tess::synthtest {
namespace {

TEST(CoreRenderLoopTest, TickWhenTheClockReachesThePeriodExactly)
{
    // At 48000 Hz the single-precision clock lands exactly on 0.010000001
    // after frame 2147519, the 4474th tick: it ticks there, not a frame later.
    RampCore c;
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.setSampleRate(48000.0f), 0u);
    std::vector<float> l(65536), r(65536);
    float* out[2] = {l.data(), r.data()};
    for (int left = 2147518; left > 0; left -= 65536)
        EXPECT_EQ(c.render(out, std::min(left, 65536)), 0u);
    EXPECT_EQ(c.ticks, 4473);
    EXPECT_EQ(c.render(out, 1), 0u);
    EXPECT_EQ(c.ticks, 4474);
}

} // namespace
} // namespace tess::synthtest
