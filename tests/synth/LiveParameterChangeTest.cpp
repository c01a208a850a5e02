// A parameter changed while a note sounds: the pan, the sends, the LFO fade
// and the pitch envelope's levels take effect on the sounding voice, ramp
// where the voice ramps them, and touch nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "SynthTestSupport.h"

namespace tess::synthtest {
namespace {

using namespace kvsyn::pelmar;

// 16 samples per period: every 64-frame block holds four crests, so a block's
// peak follows the gain at its end.
constexpr int kPeriod = 16;
constexpr double kAmplitude = 0.5;

std::vector<std::uint8_t> testWave() { return packSamples(sineSamples(kPeriod, 4, kAmplitude), 2); }

struct GainCase {
    const char* name;
    std::function<void(CSvtgIF&, _VTG_CHNL*)> change; // moves one gain by 32 steps (1/4)
    std::vector<int> changed;                         // buses whose level falls
    int rampBlocks;                                   // blocks until the new level is reached
};

// Peaks of all eight buses for each of `blocks` blocks.
std::vector<std::array<float, 8>> peaks(RendererHarness& h, int blocks)
{
    std::vector<std::array<float, 8>> out;
    for (int b = 0; b < blocks; ++b) {
        h.renderBlock();
        std::array<float, 8> p{};
        for (int bus = 0; bus < 8; ++bus)
            p[bus] = h.blockPeak(bus);
        out.push_back(p);
    }
    return out;
}

TEST(LiveParameterChange, PanAndSendsRampToTheirNewLevelOnTheirOwnBuses)
{
    const auto wave = testWave();
    const GainCase cases[] = {
        {"panLeft", [](CSvtgIF& s, _VTG_CHNL* r) { s.setPanLeft(r, 32); }, {0, 2, 4, 6}, 17},
        {"panRight", [](CSvtgIF& s, _VTG_CHNL* r) { s.setPanRight(r, 32); }, {1, 3, 5, 7}, 17},
        {"send0", [](CSvtgIF& s, _VTG_CHNL* r) { s.setSend0(r, 32); }, {0, 1}, 5},
        {"send1", [](CSvtgIF& s, _VTG_CHNL* r) { s.setSend1(r, 32); }, {2, 3}, 5},
        {"send2", [](CSvtgIF& s, _VTG_CHNL* r) { s.setSend2(r, 32); }, {4, 5}, 5},
        {"send3", [](CSvtgIF& s, _VTG_CHNL* r) { s.setSend3(r, 32); }, {6, 7}, 5},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.name);
        RendererHarness h;
        _VTG_CHNL& r = h.record(0);
        setLoopingWave(r, wave, 2, kPeriod * 4);
        r.send1 = r.send2 = r.send3 = 0; // all four pairs sound
        h.play(0);
        const auto before = peaks(h, 40).back();
        for (float p : before)
            ASSERT_GT(p, 0.3f);
        c.change(*h.renderer, &r);
        const auto after = peaks(h, 40);
        for (int bus = 0; bus < 8; ++bus) {
            const bool changes = std::find(c.changed.begin(), c.changed.end(), bus) != c.changed.end();
            const float end = after.back()[bus];
            if (!changes) {
                EXPECT_NEAR(end, before[bus], 1e-4f) << "bus " << bus;
                continue;
            }
            // 32 steps of 1/16 octave: a quarter.
            EXPECT_NEAR(end / before[bus], 0.25f, 0.01f) << "bus " << bus;
            // A ramp, not a jump: the first block is still well above the end.
            EXPECT_GT(after[0][bus], end * 1.5f) << "bus " << bus;
            int reached = 0;
            while (reached < 40 && after[reached][bus] > end * 1.001f)
                ++reached;
            EXPECT_EQ(reached, c.rampBlocks) << "bus " << bus;
            for (size_t b = 1; b < after.size(); ++b)
                EXPECT_LE(after[b][bus], after[b - 1][bus] + 1e-6f) << "bus " << bus << " block " << b;
        }
    }
}

// Ratio of the largest to the smallest block peak over blocks [from, to).
double modulation(const std::vector<std::array<float, 8>>& p, size_t from, size_t to)
{
    float lo = 1e9f, hi = 0.0f;
    for (size_t b = from; b < to; ++b) {
        lo = std::min(lo, p[b][0]);
        hi = std::max(hi, p[b][0]);
    }
    return lo > 0.0f ? hi / lo : 1e9;
}

struct FadeCase {
    const char* name;
    std::int16_t fade;    // at key-on, 1/100 s
    int changeAtBlock;    // -1: no live change
    std::int16_t newFade; // 1/100 s
    double earlyMax;      // modulation ratio allowed in blocks [0, 140)
    double lateMin;       // modulation ratio needed in blocks [1400, 1540)
};

TEST(LiveParameterChange, LfoFadeScalesTheDepthInFromKeyOnAndFollowsALiveChange)
{
    const auto wave = testWave();
    // A 5 Hz amplitude LFO: one cycle is about 138 blocks.
    const FadeCase cases[] = {
        {"no fade", 0, -1, 0, 0.0, 1.8},
        {"two seconds", 200, -1, 0, 1.15, 1.8},
        {"long fade cut short", 3000, 150, 10, 1.15, 1.8},
        {"short fade made long", 10, 2, 3000, 1.15, 0.0},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RendererHarness h;
        _VTG_CHNL& r = h.record(0);
        setLoopingWave(r, wave, 2, kPeriod * 4);
        r.lfoFade = c.fade;
        r.lfo[0].waveform = 0;
        r.lfo[0].rate = 500;
        r.lfo[0].ampDepth = 32;
        r.lfo[0].ampDepthMax = 255;
        r.lfo[0].fadeAmp = 1;
        h.play(0);
        std::vector<std::array<float, 8>> p;
        if (c.changeAtBlock >= 0) {
            p = peaks(h, c.changeAtBlock);
            h.renderer->setLfoFade(&r, static_cast<std::uint16_t>(c.newFade));
        }
        const auto rest = peaks(h, 1540 - static_cast<int>(p.size()));
        p.insert(p.end(), rest.begin(), rest.end());
        const double early = modulation(p, 0, 140);
        const double late = modulation(p, 1400, 1540);
        if (c.earlyMax > 0.0)
            EXPECT_LT(early, c.earlyMax);
        else
            EXPECT_GT(early, 1.8);
        if (c.lateMin > 0.0)
            EXPECT_GT(late, c.lateMin);
        else
            EXPECT_LT(late, 1.15); // fading in again over 30 s
    }
}

struct PegCase {
    const char* name;
    std::function<void(CSvtgIF&, _VTG_CHNL*)> change;
    bool keyOff;         // key-off after the change
    std::int32_t cents;  // where the pitch envelope settles
};

TEST(LiveParameterChange, PitchEnvelopeLevelsMoveTheSoundingPitch)
{
    const auto wave = testWave();
    const PegCase cases[] = {
        {"level 3 while settled", [](CSvtgIF& s, _VTG_CHNL* r) { s.setPegLevel3(r, 1200); }, false, 1200},
        {"level 3 down", [](CSvtgIF& s, _VTG_CHNL* r) { s.setPegLevel3(r, static_cast<std::uint16_t>(-700)); },
         false, -700},
        {"release level, then key-off", [](CSvtgIF& s, _VTG_CHNL* r) { s.setPegReleaseLevel(r, 500); }, true,
         500},
        {"release level unchanged", [](CSvtgIF&, _VTG_CHNL*) {}, true, 0},
    };
    for (const PegCase& c : cases) {
        SCOPED_TRACE(c.name);
        RendererHarness h;
        _VTG_CHNL& r = h.record(0);
        setLoopingWave(r, wave, 2, kPeriod * 4);
        r.aegSustainFlag = 1;
        r.peg.enabled = 1;
        r.peg.rate1 = r.peg.rate2 = r.peg.rate3 = r.peg.releaseRate = 127;
        h.play(0);
        h.renderBus(50);
        ASSERT_EQ(h.renderer->pitchEnvelopeValue(&r), 0);
        c.change(*h.renderer, &r);
        if (c.keyOff)
            h.renderer->keyOff(&r, 0, 0);
        const auto out = h.renderBus(100);
        EXPECT_NEAR(h.renderer->pitchEnvelopeValue(&r), c.cents, 2);
        if (c.keyOff)
            continue; // the voice is releasing: its level, not its pitch, is what falls
        // The oscillator follows: 1200 cents is an octave.
        const double expected = 44100.0 / kPeriod * std::exp2(c.cents / 1200.0);
        EXPECT_NEAR(zeroCrossingFrequency(out, 44100.0, out.size() - 1024), expected, expected * 0.01);
    }
}

} // namespace
} // namespace tess::synthtest
