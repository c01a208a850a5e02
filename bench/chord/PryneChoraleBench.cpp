// Five minutes of a four-voice chorale-like stream at 120 bpm, sampled at
// every eighth note (Just, Delay, Pre) as section chord detection does.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

struct Ev {
    uint32_t time;
    uint8_t note;
    uint8_t on;
};

// A fixed progression voiced for bass, tenor, alto and soprano, a chord per
// half note, with a passing eighth in the soprano every other beat.
std::vector<Ev> makeChorale(uint32_t D, uint32_t minutes)
{
    static const std::array<std::array<int, 4>, 8> kChords = {{
        {48, 55, 64, 72}, {45, 57, 64, 72}, {41, 57, 65, 72}, {43, 59, 62, 74},
        {48, 55, 64, 76}, {52, 59, 67, 76}, {50, 57, 65, 74}, {43, 55, 62, 71},
    }};
    std::vector<Ev> ev;
    const uint32_t beats = minutes * 120;
    const uint32_t chordLen = 2 * D;
    uint32_t t = 0;
    for (uint32_t i = 0; t < beats * D; ++i, t += chordLen) {
        const auto& c = kChords[i % kChords.size()];
        for (int v = 0; v < 3; ++v) {
            ev.push_back({t, static_cast<uint8_t>(c[v]), 1});
            ev.push_back({t + chordLen, static_cast<uint8_t>(c[v]), 0});
        }
        // Soprano: chord tone, then a passing step on the second beat's off-beat.
        const uint8_t s = static_cast<uint8_t>(c[3]);
        const uint8_t pass = static_cast<uint8_t>(c[3] + ((i & 1) ? 2 : -1));
        ev.push_back({t, s, 1});
        ev.push_back({t + chordLen - D / 2, s, 0});
        ev.push_back({t + chordLen - D / 2, pass, 1});
        ev.push_back({t + chordLen, pass, 0});
    }
    // Events in time order; note offs before note ons at the same tick.
    std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) {
        return a.time != b.time ? a.time < b.time : a.on < b.on;
    });
    return ev;
}

void BM_ChoraleFiveMinutes(benchmark::State& state)
{
    constexpr uint32_t D = 480;
    const auto events = makeChorale(D, 5);
    int64_t processed = 0;
    for (auto _ : state) {
        pryne_Reset();
        size_t next = 0;
        const uint32_t end = events.back().time;
        for (uint32_t g = 0; g < end; g += D / 2) {
            const uint32_t points[3] = {g, g + D / 12, g + D / 12 + 7 * D / 24};
            for (int k = 0; k < 3; ++k) {
                while (next < events.size() && events[next].time <= points[k]) {
                    pryne_PutNote(events[next].note, events[next].on);
                    ++next;
                }
                pryne_Process(static_cast<uint8_t>((g / D) % 4), (g % D) >= D / 2 ? 1 : 0, static_cast<uint8_t>(k));
            }
            uint8_t r, t, b;
            pryne_GetChord(&r, &t, &b);
            benchmark::DoNotOptimize(t);
        }
        processed += static_cast<int64_t>(events.size());
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(processed), benchmark::Counter::kIsRate);
    state.counters["events"] = static_cast<double>(events.size());
}

BENCHMARK(BM_ChoraleFiveMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
