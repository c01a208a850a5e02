// The engine while it plays a dense style on 16 channels: the wrapper's lock
// hold time per tick-loop pass, the cost of one chord change with every slot
// in use, and the latency from the chord call to its first new note.
#include "BenchStyles.h"
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccChordChange.h"
#include "styleplayer/AccEngine.h"
#include "styleplayer/AccHost.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace tess;
using Clock = std::chrono::steady_clock;

class CountingHost : public AccHost {
public:
    uint64_t messages = 0;
    Clock::time_point firstNote{};
    void sendShortMessage(uint8_t st, uint8_t, uint8_t, uint8_t d2) override
    {
        ++messages;
        if (st == 0x90 && d2 != 0 && firstNote == Clock::time_point{})
            firstNote = Clock::now();
    }
    void sendSysEx(const uint8_t*, uint32_t) override { ++messages; }
    void sendParameterChange(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t) override { ++messages; }
};

const std::vector<uint8_t>& style()
{
    static const std::vector<uint8_t> bytes = bench::largeStyle();
    return bytes;
}

void startPlaying(TavoH0AcmpWrapper& w)
{
    w.initialize();
    if (w.loadStyle(style().data(), uint32_t(style().size()), 0, 1, 0) != 0)
        return;
    w.setChord(9, 8, 9, 8);
    w.reserveSection(uint32_t(kAccKindAuto) << 16 | 8u << 8 | 0x7F, 0);
    w.playStart();
}

void BM_WrapperProcessPass(benchmark::State& state)
{
    CountingHost host;
    acc_SetHost(&host);
    TavoH0AcmpWrapper& w = acmpWrapper();
    startPlaying(w);
    uint64_t ticks = 0;
    for (auto _ : state) {
        // One pass holds the lock from its start to its end.
        ticks += w.process();
    }
    state.counters["ticks_per_pass"] = double(ticks) / double(state.iterations());
    state.counters["msgs_per_pass"] = double(host.messages) / double(state.iterations());
    w.playStop(0);
    acc_SetHost(nullptr);
}
BENCHMARK(BM_WrapperProcessPass);

// Every bound part with all 16 slots in use, then chords back and forth.
void fillSlots()
{
    for (AccPartChannel& p : g_acc.parts)
        if (p.pCtb2)
            for (uint8_t n = 0; n < kAccSlots; ++n)
                acc_PartNoteOn(p, uint8_t(48 + n * 2), 100);
}

void BM_ChordChangeAllSlots(benchmark::State& state)
{
    CountingHost host;
    acc_SetHost(&host);
    startPlaying(acmpWrapper());
    fillSlots();
    bool flip = false;
    for (auto _ : state) {
        acc_AllPartsChordChange(flip ? 0x08000800u | 9u | 9u << 16 : 0x13001300u | 7u | 7u << 16);
        flip = !flip;
    }
    state.counters["msgs_per_change"] = double(host.messages) / double(state.iterations());
    acmpWrapper().playStop(0);
    acc_SetHost(nullptr);
}
BENCHMARK(BM_ChordChangeAllSlots)->Unit(benchmark::kMicrosecond);

void BM_ChordChangeLatencyToFirstNote(benchmark::State& state)
{
    CountingHost host;
    acc_SetHost(&host);
    TavoH0AcmpWrapper& w = acmpWrapper();
    startPlaying(w);
    fillSlots();
    double total = 0;
    bool flip = false;
    for (auto _ : state) {
        host.firstNote = {};
        const auto t0 = Clock::now();
        w.setChord(flip ? 9 : 7, flip ? 8 : 19, flip ? 9 : 7, flip ? 8 : 19);
        flip = !flip;
        if (host.firstNote != Clock::time_point{})
            total += double(std::chrono::duration_cast<std::chrono::nanoseconds>(host.firstNote - t0).count());
    }
    state.counters["ns_to_first_note"] = total / double(state.iterations());
    w.playStop(0);
    acc_SetHost(nullptr);
}
BENCHMARK(BM_ChordChangeLatencyToFirstNote)->Unit(benchmark::kMicrosecond);

} // namespace
