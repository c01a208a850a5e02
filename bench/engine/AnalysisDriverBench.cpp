// The whole section analysis driver on a typical three-minute song of 16
// channels and on the largest song file the engine takes, and the stages of
// the naming half one by one (labelling, added sections, pair evaluation,
// naming) on the candidates the earlier stages leave.
#include "BenchSongs.h"
#include "document/CodeMaps.h"
#include "engine/analysis/analyzeChSuite.h"
#include "engine/analysis/analyzeRhythmAlliance3.h"
#include "engine/analysis/analyzeSMF.h"
#include "engine/analysis/analyzeSMFbyDrumAlliance2.h"
#include "engine/analysis/estimateSectionCandidate.h"
#include "engine/analysis/evaAllianceSection.h"
#include "engine/orvath.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tess;
using bench::LoadedSong;
using test::SongComposer;

// A loaded song with the measuring stages run, and the candidate lists as
// each stage of the naming half leaves them.
struct Prepared : LoadedSong {
    // Filled by findChromaRegions and handed to the estimator by estimator(), so it has to be
    // ready before the first call of that method.
    std::vector<tRhythmRun> chroma;
    // Each list is a copy of the one before it with one more stage applied. The timed cases copy
    // from them, so a stage meets the same input in every iteration.
    std::vector<tSecCandi> measured, labelled, added;
    std::vector<tSecPairEval> pairs;

    explicit Prepared(const SongComposer& c) : LoadedSong(c)
    {
        orvath& e = *engine;
        CAnadInfo& a = e.anadInfo;
        auto smf = stage(measured);
        // The bar flags come first because the channel suites below are built from a.barFlags; the
        // suite list and order then feed the melody range and the labelling.
        smf->markSongBarFlags();
        analyzeSMFbyDrumAlliance2(&e.smfInfo, &a.drumBarLabels);
        analyzeRhythmAlliance3(&e.smfInfo, stepTicks, &a.rhythmFillMarks, &a.rhythmRuns);
        {
            const analyzeChSuite suites(e.smfInfo, &e.config, a.barFlags, a.chSuiteList, a.chSuiteOrder, stepTicks);
            suites.applyRoles(e.smfInfo.trkInfo);
        }
        smf->estimateMelodyRange(a.chSuiteList, measured);
        smf->findChromaRegions(a.rhythmRuns, chroma);
        labelled = measured;
        estimator()->labelBySuites(a.chSuiteOrder, a.rhythmRuns, labelled);
        added = labelled;
        addSections(added);
        // No method is called on eva: constructing it is the whole evaluation, and the naming case
        // later reads what it leaves in pairs.
        evaAllianceSection eva(e.smf, e.smfInfo, added, pairs);
    }
    // The analyser gets the addresses of the engine's records and of the list, so both must
    // outlive it, and its results reach the caller through them.
    std::unique_ptr<analyzeSMF> stage(std::vector<tSecCandi>& list)
    {
        orvath& e = *engine;
        auto a = std::make_unique<analyzeSMF>(&e.smf, &e.smfInfo, &e.anadInfo, &list, &e.config, &sig, stepTicks,
                                              StyleEnvPrm{0, 0, 1, 1});
        // Ticks per bar, with the denominator as the plain note value: 480 * 4 / 4 * 4 = 1920 for
        // 4/4, and 480 * 4 / 8 * 6 = 1440 for 6/8. A denominator of 0 is not allowed.
        a->setBarTicks(uint32_t(e.smfInfo.division) * 4 / sig.denominator * sig.numerator);
        return a;
    }
    std::unique_ptr<estimateSectionCandidate> estimator() const
    {
        const orvath& e = *engine;
        return std::make_unique<estimateSectionCandidate>(&e.config, e.smfInfo, e.anadInfo.chSuiteList,
                                                          e.anadInfo.barFlags, stepTicks, StyleEnvPrm{0, 0, 1, 1},
                                                          e.anadInfo.rhythmFillMarks, chroma);
    }
    // Works on the list in place through the pointer given to stage(). The analyser is new and
    // knows nothing of the constructor's melody pass, so that pass has to be repeated before the
    // intro and ending are added.
    void addSections(std::vector<tSecCandi>& list)
    {
        auto smf = stage(list);
        std::vector<tSecCandi> scratch; // only the melody times are wanted
        smf->estimateMelodyRange(engine->anadInfo.chSuiteList, scratch);
        smf->addIntroB();
        smf->addEndingB();
    }
};

// The first call builds both songs, whichever is asked for, and it happens before the timed loop.
// Later calls return the same objects, with whatever earlier runs left in their engines.
Prepared& song(int which)
{
    static Prepared t(bench::typicalSixteenChannelSong());
    static Prepared l(bench::largestSong(true));
    return which == 0 ? t : l;
}

// The values must stay consecutive: stages() counts from kDriver to kNaming and the benchmark
// casts its second argument back to this type.
enum Stage { kDriver, kLabelling, kAdded, kPairs, kNaming };

void BM_AnalysisDriver(benchmark::State& state)
{
    Prepared& s = song(static_cast<int>(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("the song does not load");
        return;
    }
    orvath& e = *s.engine;
    CAnadInfo& a = e.anadInfo;
    const auto stage = static_cast<Stage>(state.range(1));
    for (auto _ : state) {
        switch (stage) {
        case kDriver: {
            // Drops the sections of the previous iteration so that they do not pile up from run to
            // run.
            a.fabriSec.clear();
            // This longer constructor runs the whole driver by itself; nothing is called on the
            // object afterwards.
            analyzeSMF run(&e.smf, &e.smfInfo, &a, nullptr, &e.secCandidates, &e.config, &s.sig, 0, s.stepTicks,
                           StyleEnvPrm{0, 0, 1, 1});
            benchmark::DoNotOptimize(e.secCandidates.data());
            break;
        }
        case kLabelling: {
            // Labelling changes the list it is given, so it works on a copy; the copying is part
            // of the measured time, as it is for the added sections and the naming.
            std::vector<tSecCandi> list = s.measured;
            s.estimator()->labelBySuites(a.chSuiteOrder, a.rhythmRuns, list);
            benchmark::DoNotOptimize(list.data());
            break;
        }
        case kAdded: {
            std::vector<tSecCandi> list = s.labelled;
            s.addSections(list);
            benchmark::DoNotOptimize(list.data());
            break;
        }
        case kPairs: {
            std::vector<tSecPairEval> pairs;
            evaAllianceSection eva(e.smf, e.smfInfo, s.added, pairs);
            benchmark::DoNotOptimize(pairs.data());
            break;
        }
        case kNaming: {
            std::vector<tSecCandi> list = s.added;
            discard(s.estimator()->assignSectionNames(a.chSuiteList, a.drumBarLabels, a.rhythmRuns, s.pairs, list),
                    "bench");
            benchmark::DoNotOptimize(list.data());
            break;
        }
        }
    }
    state.counters["bars"] = static_cast<double>(e.smfInfo.BarLine.size());
    // Counted on the prepared list, not on the output of the stage just timed, so that it
    // describes the song.
    state.counters["mainCands"] = static_cast<double>(std::count_if(
        s.added.begin(), s.added.end(), [](const tSecCandi& c) { return c.kind == 9; }));
}

// Registers 2 songs times 5 stages, 10 runs in all, with the song as the first argument and the
// stage as the second.
void stages(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"song", "stage"});
    for (int songKind = 0; songKind < 2; ++songKind)
        for (int stage = kDriver; stage <= kNaming; ++stage)
            b->Args({songKind, stage});
}
BENCHMARK(BM_AnalysisDriver)->Apply(stages)->Unit(benchmark::kMillisecond);

} // namespace
