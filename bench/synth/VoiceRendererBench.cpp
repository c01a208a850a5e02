// Render cost of the voice renderer: 64 looping 16-bit voices with filter and
// LFO on, at 44.1 kHz. Reports time per 64-frame block and the real-time factor.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "synth/CSvtgIF.h"
#include "synth/SvtgKernels.h"
#include "synth/SynthTestSupport.h"

namespace {

using tess::kvsyn::pelmar::_VTG_CHNL;
using tess::kvsyn::pelmar::CSvtgIF;

std::vector<std::uint8_t> sawWave(int period, int cycles)
{
    std::vector<std::uint8_t> w((static_cast<std::size_t>(period) * cycles + 1) * 2);
    for (std::size_t i = 0; i < w.size() / 2; ++i) {
        const double x = 0.2 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / period) +
                         0.1 * std::sin(6.0 * std::numbers::pi * static_cast<double>(i) / period);
        const auto v = static_cast<std::int16_t>(std::lround(x * 32767.0));
        w[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        w[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    return w;
}

void setVoice(_VTG_CHNL& r, const std::vector<std::uint8_t>& w, std::uint32_t loop, int n, bool allSends)
{
    r.osc.formatCode = 3;
    r.osc.loopMode = 0;
    r.osc.waveBase = w.data();
    r.osc.waveBytes = static_cast<std::uint32_t>(w.size());
    r.osc.loopLength = loop;
    r.pitchOffset = static_cast<std::int16_t>(-2400 + 77 * n); // spread pitches
    r.filter[0].type = 0;
    r.filter[0].cutoff = static_cast<std::int16_t>(13000 + 40 * n);
    r.filter[0].resonance = 0;
    tess::synthtest::setModulatedVoice(r, n, 1);
    r.aegDecay1Rate = 40;
    r.aegDecay2Rate = 40;
    r.aegLevel1 = 8;
    r.aegLevel2 = 24;
    r.aegReleaseRate = 60;
    r.level = 24;
    r.levelRampRate = 100;
    r.send0 = 0;
    r.send1 = allSends ? 16 : 255;
    r.send2 = allSends ? 24 : 255;
    r.send3 = allSends ? 32 : 255;
    r.routingMode = 0;
}

// One pool binds at most 32 records to fully sounding voices (the other 32
// voices only damp after a retrigger), so 64 sounding voices are two pools of
// 32 drawing into the same buses; the core would call render once, here it is
// called once per pool.
std::unique_ptr<CSvtgIF> poolOf32(float* buses, const std::vector<std::uint8_t>& w, int first, bool allSends)
{
    std::unique_ptr<CSvtgIF> r(tess::kvsyn::pelmar::createVoiceRenderer(buses));
    for (int n = 0; n < 32; ++n) {
        _VTG_CHNL& rec = *r->channelRecord(static_cast<std::uint16_t>(n));
        setVoice(rec, w, 2000, first + n, allSends);
        r->keyOn(&rec, 0, 0);
    }
    r->commitKeyOns();
    return r;
}

void renderBlocks(benchmark::State& state, int pools, bool allSends, bool wide = true)
{
    tess::kvsyn::pelmar::svtg::useWideKernels(wide);
    float buses[512] = {};
    const auto w = sawWave(100, 20);
    std::vector<std::unique_ptr<CSvtgIF>> renderers;
    for (int p = 0; p < pools; ++p)
        renderers.push_back(poolOf32(buses, w, 32 * p, allSends));
    auto block = [&] {
        std::memset(buses, 0, sizeof buses);
        for (auto& r : renderers)
            r->render();
    };
    for (int i = 0; i < 200; ++i) // past the attack and decays
        block();
    for (auto _ : state) {
        block();
        benchmark::DoNotOptimize(buses);
        benchmark::ClobberMemory();
    }
    int active = 0;
    for (auto& r : renderers)
        active += r->countActiveVoices();
    state.counters["voices"] = active;
    state.SetLabel(tess::kvsyn::pelmar::svtg::wideKernels() ? "avx2-fma loops" : "plain loops");
    state.counters["realtime_x"] =
        benchmark::Counter(64.0 / 44100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

static void BM_Render32VoicesDry(benchmark::State& state) { renderBlocks(state, 1, false); }
static void BM_Render64VoicesDry(benchmark::State& state) { renderBlocks(state, 2, false); }
static void BM_Render64VoicesAllSends(benchmark::State& state) { renderBlocks(state, 2, true); }
// The same with the plain x86-64 loops, as on a CPU without AVX2/FMA.
static void BM_Render64VoicesDryPlainLoops(benchmark::State& state) { renderBlocks(state, 2, false, false); }
BENCHMARK(BM_Render32VoicesDry);
BENCHMARK(BM_Render64VoicesDry);
BENCHMARK(BM_Render64VoicesAllSends);
BENCHMARK(BM_Render64VoicesDryPlainLoops);
