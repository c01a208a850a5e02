// The measuring stages of the section analysis (bar flags, drum and rhythm
// alliance, channel suites, chroma, melody range) on a typical three-minute
// song of 16 channels, on the largest song file the engine takes, and on the
// longest song it takes (36000 bars of drums at division 48), and on a crafted
// drum part of 30000 bars that nearly all differ. Each stage runs
// on the loaded song's records; "peakMB" is the most heap the stage held at
// once beyond what was allocated before it.
#include "BenchSongs.h"
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"
#include "engine/orvath.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>

namespace {

std::atomic<std::size_t> g_current{0}, g_peak{0};

void* counted(std::size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr)
        throw std::bad_alloc();
    const std::size_t now = g_current += malloc_usable_size(p);
    std::size_t peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) noexcept
{
    if (p == nullptr)
        return;
    g_current -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

using namespace tess;
using test::Groove;
using test::SongComposer;

SongComposer longestSong()
{
    // One kick per bar at division 48: the song-length bound, 6912000 ticks.
    SongComposer::Band band;
    band.melody = band.bass = band.chords = band.arpeggio = 255;
    SongComposer c(48);
    c.band(band);
    for (uint32_t b = 0; b + 1 < 36000; ++b)
        c.note({b * 192 + (b % 7) * 12, 12, 9, static_cast<uint8_t>(36 + b % 3), 100});
    return c;
}

SongComposer distinctBarsSong()
{
    // A crafted drum part in which nearly every bar differs: one of four drum
    // notes on three pseudo-random sixteenths per bar, division 48.
    SongComposer::Band band;
    band.melody = band.bass = band.chords = band.arpeggio = 255;
    SongComposer c(48);
    c.band(band);
    uint32_t seed = 7;
    for (uint32_t b = 0; b < 30000; ++b) {
        uint32_t mask = 0;
        while (__builtin_popcount(mask) < 3) {
            seed = seed * 1103515245u + 12345u;
            mask |= 1u << ((seed >> 16) % 16);
        }
        seed = seed * 1103515245u + 12345u;
        const auto note = static_cast<uint8_t>(35 + (seed >> 16) % 4);
        for (uint32_t s = 0; s < 16; ++s)
            if (mask >> s & 1)
                c.note({b * 192 + s * 12, 6, 9, note, 100});
    }
    return c;
}

using Loaded = bench::LoadedSong;

const Loaded& song(int which)
{
    static const Loaded typical(bench::typicalSixteenChannelSong());
    static const Loaded largest(bench::largestSong(true));
    static const Loaded longest(longestSong());
    static const Loaded distinct(distinctBarsSong());
    return which == 0 ? typical : which == 1 ? largest : which == 2 ? longest : distinct;
}

enum Stage { kBarFlags, kDrums, kRhythm, kSuites, kChroma, kMelody, kAll };

void runStage(Loaded& s, Stage stage)
{
    orvath& e = *s.engine;
    CAnadInfo& a = e.anadInfo;
    analyzeSMF smf(&e.smf, &e.smfInfo, &a, &e.secCandidates, &e.config, &s.sig, s.stepTicks, StyleEnvPrm{0, 0, 1, 1});
    std::vector<tRhythmRun> chroma;
    if (stage == kBarFlags || stage == kAll)
        smf.markSongBarFlags();
    if (stage == kDrums || stage == kAll)
        analyzeSMFbyDrumAlliance2(&e.smfInfo, &a.drumBarLabels);
    if (stage == kRhythm || stage == kAll)
        analyzeRhythmAlliance3(&e.smfInfo, s.stepTicks, &a.rhythmFillMarks, &a.rhythmRuns);
    if (stage == kSuites || stage == kAll) {
        analyzeChSuite suites(e.smfInfo, &e.config, a.barFlags, a.chSuiteList, a.chSuiteOrder, s.stepTicks);
        suites.applyRoles(e.smfInfo.trkInfo);
    }
    if (stage == kMelody || stage == kAll) {
        e.secCandidates.clear();
        smf.estimateMelodyRange(a.chSuiteList, e.secCandidates);
    }
    if (stage == kChroma || stage == kAll)
        smf.findChromaRegions(a.rhythmRuns, chroma);
}

void BM_SectionStage(benchmark::State& state)
{
    Loaded& s = const_cast<Loaded&>(song(static_cast<int>(state.range(0))));
    if (!s.ok) {
        state.SkipWithError("the song does not load");
        return;
    }
    const auto stage = static_cast<Stage>(state.range(1));
    runStage(s, kAll); // every stage's inputs in place
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t before = g_current;
        g_peak = before;
        runStage(s, stage);
        peak = std::max(peak, g_peak - before);
    }
    state.counters["bars"] = static_cast<double>(s.engine->smfInfo.BarLine.size());
    state.counters["peakMB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void stages(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"song", "stage"});
    for (int songKind = 0; songKind < 4; ++songKind)
        for (int stage = kBarFlags; stage <= kAll; ++stage)
            b->Args({songKind, stage});
}
BENCHMARK(BM_SectionStage)->Apply(stages)->Unit(benchmark::kMillisecond);

} // namespace
