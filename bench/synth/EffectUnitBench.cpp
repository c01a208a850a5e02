// The effect unit: its per-block step, each effect block's network per
// 64-frame block (the unit's step does not run them; measured for when it
// does), and the whole synthesizer with the effect levels and sends set.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ToneGeneratorWorkload.h"
#include "synth/effects/CCho.h"
#include "synth/effects/CRev.h"
#include "synth/effects/CSuef.h"
#include "synth/effects/CVar.h"

namespace {

using namespace tess;
using namespace tess::kvsyn::kveff::tavom1;

void BM_EffectUnitProcessBlock(benchmark::State& state)
{
    std::vector<float> buses(8 * 64, 0.1f);
    kvsyn::pelmar::suef::CSuef fx;
    if (!fx.init(buses.data())) {
        state.SkipWithError("no effect unit");
        return;
    }
    for (auto _ : state) {
        fx.processBlock();
        benchmark::DoNotOptimize(buses.data());
        benchmark::ClobberMemory();
        buses[0] = 0.1f; // keep the values from growing without bound
    }
}
BENCHMARK(BM_EffectUnitProcessBlock);

// One block kind (0 reverb, 1 chorus, 2 variation) with an XG type, fed a
// decaying sine so the block never sleeps.
void BM_EffectBlockProcess(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const auto msb = static_cast<std::int16_t>(state.range(1));
    std::unique_ptr<CUpCalc> block;
    if (kind == 0)
        block = std::make_unique<CRev>();
    else if (kind == 1)
        block = std::make_unique<CCho>();
    else
        block = std::make_unique<CVar>();
    (void)block->setSampleRate(44100.0f);                    // supported rate
    (void)block->setValue(kvsyn::CKveffIF::kTypeMsb, 0, msb); // always 0
    (void)block->setValue(kvsyn::CKveffIF::kTypeLsb, 0, 0);   // always 0
    std::vector<float> l(64), r(64), ol(64), orr(64);
    int t = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i, ++t)
            l[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i)] =
                0.3f * static_cast<float>(std::sin(0.05 * t));
        (void)block->process({l.data(), r.data()}, {ol.data(), orr.data()}, 64); // always 0
        benchmark::DoNotOptimize(ol.data());
    }
    state.SetLabel(kind == 0 ? "reverb" : kind == 1 ? "chorus" : "variation");
}
BENCHMARK(BM_EffectBlockProcess)
    ->Args({0, 1})   // reverb Hall 1
    ->Args({1, 65})  // chorus Chorus 1
    ->Args({1, 66})  // chorus Celeste 1
    ->Args({2, 5})   // variation Delay L,C,R
    ->Args({2, 65})  // variation Chorus 1
    ->Args({2, 1})   // variation Hall 1
    ->Args({2, 77})  // variation 2-band EQ
    ->Args({2, 6})   // variation Delay L,R
    ->Args({2, 7})   // variation Echo
    ->Args({2, 8})   // variation Cross Delay
    ->Args({2, 9})   // variation ER 1
    ->Args({2, 10})  // variation Gate Reverb
    ->Args({2, 11})  // variation Reverse Gate
    ->Args({2, 20})  // variation Karaoke 1
    ->Args({2, 66})  // variation Celeste 1
    ->Args({2, 67})  // variation Flanger 1
    ->Args({2, 68})  // variation Symphonic
    ->Args({2, 69})  // variation Rotary Speaker
    ->Args({2, 70})  // variation Tremolo
    ->Args({2, 71})  // variation Auto Pan
    ->Args({2, 72})  // variation Phaser 1
    ->Args({2, 73})  // variation Distortion
    ->Args({2, 74})  // variation Overdrive
    ->Args({2, 75})  // variation Amp Simulator
    ->Args({2, 76})  // variation 3-band EQ
    ->Args({2, 78}); // variation Auto Wah

// The whole synthesizer under the full-path load (bends, controllers and a
// note change every block), with reverb, chorus and variation set up by XG
// messages and every part sending to them.
void BM_FullPathBlockWithEffects(benchmark::State& state)
{
    synthbench::BenchSynth s;
    if (!s.tg) {
        state.SkipWithError("no tone generator");
        return;
    }
    state.SetLabel(synthbench::benchImageLabel(s.image));
    s.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x00, 0xF7});
    s.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20, 0x41, 0x00, 0xF7});
    s.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x05, 0x00, 0xF7});
    s.send({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, 0x01, 0xF7});
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        s.send(static_cast<std::uint8_t>(0xB0 | ch), 91, 100);
        s.send(static_cast<std::uint8_t>(0xB0 | ch), 93, 80);
        s.send(static_cast<std::uint8_t>(0xB0 | ch), 94, 60);
    }
    s.fill(4);
    int t = 0;
    for (auto _ : state)
        synthbench::fullPathBlock(s, t++);
    const double blockSeconds = 64.0 / 44100.0;
    state.counters["realtime_x"] = benchmark::Counter(blockSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullPathBlockWithEffects);

} // namespace
