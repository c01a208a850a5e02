// The whole MIDI-to-audio path: sendMidi into the control layer, the command
// ring into the renderer, 64-frame blocks out. Uses the GM image made at
// build time when it exists, else the tests' tiny image.

#include <benchmark/benchmark.h>

#include "ToneGeneratorWorkload.h"

namespace {

using namespace tess;
using Synth = synthbench::BenchSynth;

// One 64-frame block with 16 pitch bends, 16 controllers and a note change per
// block, the pool kept full (32 elements sounding, release tails on the rest
// of the 64 renderer voices).
void BM_FullPathBlock(benchmark::State& state)
{
    Synth s;
    if (!s.tg) {
        state.SkipWithError("no tone generator");
        return;
    }
    state.SetLabel(synthbench::benchImageLabel(s.image));
    s.fill(4);
    int t = 0;
    for (auto _ : state)
        synthbench::fullPathBlock(s, t++);
    const double blockSeconds = 64.0 / 44100.0;
    state.counters["realtime_x"] = benchmark::Counter(blockSeconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullPathBlock);

// One sendMidi call (a controller, a bend or a note event in turn) with a
// block rendered every 34 calls, as in the full-path benchmark.
void BM_SendMidi(benchmark::State& state)
{
    Synth s;
    if (!s.tg) {
        state.SkipWithError("no tone generator");
        return;
    }
    state.SetLabel(synthbench::benchImageLabel(s.image));
    s.fill(4);
    int t = 0;
    for (auto _ : state) {
        const auto ch = static_cast<std::uint8_t>(t % 16);
        switch (t % 4) {
        case 0: s.send(static_cast<std::uint8_t>(0xE0 | ch), 0, static_cast<std::uint8_t>(t % 128)); break;
        case 1: s.send(static_cast<std::uint8_t>(0xB0 | ch), 1, static_cast<std::uint8_t>(t % 128)); break;
        case 2: s.send(static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(60 + t % 12), 0); break;
        default: s.send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(60 + t % 12), 90); break;
        }
        if (++t % 34 == 0) {
            state.PauseTiming();
            s.block();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_SendMidi);

// A note-on that has to steal: every element is busy.
void BM_NoteOnWithStealing(benchmark::State& state)
{
    Synth s;
    if (!s.tg) {
        state.SkipWithError("no tone generator");
        return;
    }
    state.SetLabel(synthbench::benchImageLabel(s.image));
    s.fill(4);
    s.block();
    int t = 0;
    for (auto _ : state) {
        const auto ch = static_cast<std::uint8_t>(t % 16 == 9 ? 0 : t % 16);
        s.send(static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(36 + t % 60), 100);
        if (++t % 16 == 0) {
            state.PauseTiming();
            s.block();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NoteOnWithStealing);

} // namespace
