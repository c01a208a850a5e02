// The whole road of a song to a style through the engine: load, analyse,
// build the style in memory (the export without its file write), on a
// typical three-minute song and on the largest song file the engine takes.
// Each phase is timed alone on an engine prepared up to it; "Road" times all
// three in one go.
#include "BenchSongs.h"
#include "document/CodeMaps.h"
#include "document/timeSigMngr.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/orvath.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tess;
using test::SongComposer;

const std::vector<uint8_t>& roadSong(int64_t which)
{
    static const std::vector<uint8_t> typical = bench::threeMinuteSong().smf();
    static const std::vector<uint8_t> largest = bench::largestSong(false).smf();
    return which == 0 ? typical : largest;
}

enum Phase { kLoad, kAnalyse, kBuild, kRoad };

// Runs the phases up to `upTo`; false with the engine's message on failure.
bool runUpTo(orvath& e, const std::vector<uint8_t>& song, Phase from, Phase upTo, std::string& why)
{
    std::vector<uint8_t> style;
    if (from <= kLoad && upTo >= kLoad && failed(e.loadSmfBytes(song, u"bench"))) {
        why = "load: " + e.errorString;
        return false;
    }
    if (from <= kAnalyse && upTo >= kAnalyse && failed(e.analyzeSmf(0, true))) {
        why = "analyse: " + e.errorString;
        return false;
    }
    if (from <= kBuild && upTo >= kBuild && failed(e.buildStyleImage(true, style))) {
        why = "build: " + e.errorString;
        return false;
    }
    return true;
}

void BM_StyleRoad(benchmark::State& state)
{
    const auto phase = static_cast<Phase>(state.range(0));
    const std::vector<uint8_t>& song = roadSong(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<orvath>();
        std::string why;
        const Phase first = phase == kRoad ? kLoad : phase;
        const bool ready = first == kLoad || runUpTo(*e, song, kLoad, static_cast<Phase>(first - 1), why);
        state.ResumeTiming();
        if (!ready || !runUpTo(*e, song, first, phase == kRoad ? kBuild : phase, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    state.counters["songKB"] = static_cast<double>(song.size()) / 1024.0;
}

// The section analysis driver alone on a loaded song: the part of the
// analysis operation before the per-section conversion.
void BM_StyleRoadDriver(benchmark::State& state)
{
    const std::vector<uint8_t>& song = roadSong(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<orvath>();
        if (failed(e->loadSmfBytes(song, u"bench"))) {
            state.SkipWithError(e->errorString.c_str());
            break;
        }
        const int32_t half = quantizeStepTicks(static_cast<uint16_t>(e->smfInfo.division), e->config.qntData.qntLen) / 2;
        const tTimeSig ts = timeSigMngr(&e->anadInfo.fabriSec, &e->mixer.getSetup()).getSongTimeSignature();
        state.ResumeTiming();
        const analyzeSMF run(&e->smf, &e->smfInfo, &e->anadInfo, &e->prjBlock, &e->secCandidates, &e->config, &ts,
                             0, half, e->StyleEnvPrm);
        benchmark::DoNotOptimize(e->anadInfo.fabriSec.sections.size());
    }
}

} // namespace

BENCHMARK(BM_StyleRoadDriver)->Arg(0)->Arg(1)->ArgName("song")->Unit(benchmark::kMillisecond)->Iterations(3);

// Phases: 0 load, 1 analyse, 2 build, 3 the whole road; songs: 0 typical, 1 largest.
BENCHMARK(BM_StyleRoad)
    ->ArgsProduct({{kLoad, kAnalyse, kBuild, kRoad}, {0, 1}})
    ->ArgNames({"phase", "song"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
