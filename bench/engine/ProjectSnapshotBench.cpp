// The editor takes a snapshot on every edit: the document is written, packed
// for the undo stack, unpacked, parsed and restored. Measured on the project
// of a typical analysed song (ten sections, about three minutes) and of the
// largest, densest song the engine takes; the counters give the document's
// size and its packed size.
#include "engine/orvath.h"
#include "model/CSmfUtilPacking.h"
#include "support/ProjectState.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tess::orvath;

std::unique_ptr<orvath> typicalEngine()
{
    auto engine = std::make_unique<orvath>();
    const tess::test::SongComposer song = tess::test::typicalSong();
    // The analysis is filled in only once the song has loaded. A failure of either gives a null
    // pointer, which the benchmarks report as a skipped run.
    if (engine->loadSmfBytes(song.smf(), u"typical") != tess::kOk ||
        tess::test::fillAnalysis(*engine, song) != tess::kOk)
        return nullptr;
    return engine;
}

std::unique_ptr<orvath> maximalEngine()
{
    auto engine = std::make_unique<orvath>();
    uint32_t bars = 0;
    // maximalDenseSong sets bars while it builds the song, and the order of the || ensures this is
    // done before fillDenseAnalysis reads it.
    if (engine->loadSmfBytes(tess::test::maximalDenseSong(bars), u"maximal") != tess::kOk ||
        tess::test::fillDenseAnalysis(*engine, bars) != tess::kOk)
        return nullptr;
    return engine;
}

// The engine is restored from its own snapshot, so each iteration starts from the state the last
// one put back. After a failure the function returns at once and sets no counters.
void runRoundTrip(benchmark::State& state, orvath& engine)
{
    // Declared outside the loop so that the sizes of the last iteration are still there for the
    // counters.
    std::size_t textSize = 0, packedSize = 0;
    for (auto _ : state) {
        tess::CXmlTree snap;
        if (engine.saveSnapshot(snap) != tess::kOk) {
            state.SkipWithError("snapshot failed");
            return;
        }
        std::vector<uint8_t> packed;
        tess::CSmfUtilPacking::deflateString(snap.text, packed);
        std::string text;
        if (tess::CSmfUtilPacking::inflateString(packed, text) != 0) {
            state.SkipWithError("inflate failed");
            return;
        }
        tess::CXmlTree back;
        // The text is moved into the parser and not used again; the size below comes from the
        // snapshot's own text. Restoring is tried only when the parse succeeds.
        if (back.parse(std::move(text)) != tess::kOk || engine.restoreSnapshot(back, true) != tess::kOk) {
            state.SkipWithError("restore failed");
            return;
        }
        textSize = snap.text.size();
        packedSize = packed.size();
    }
    state.counters["document_bytes"] = static_cast<double>(textSize);
    state.counters["packed_bytes"] = static_cast<double>(packedSize);
}

void BM_SnapshotRoundTripTypical(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the song is loaded on the first call only, outside the timing.
    static const std::unique_ptr<orvath> engine = typicalEngine();
    if (!engine) {
        state.SkipWithError("song did not load");
        return;
    }
    runRoundTrip(state, *engine);
}
BENCHMARK(BM_SnapshotRoundTripTypical)->Unit(benchmark::kMillisecond);

void BM_SnapshotRoundTripMaximal(benchmark::State& state)
{
    static const std::unique_ptr<orvath> engine = maximalEngine();
    if (!engine) {
        state.SkipWithError("song did not load");
        return;
    }
    runRoundTrip(state, *engine);
}
// A fixed count of 3 keeps the library from choosing a larger number of iterations itself.
BENCHMARK(BM_SnapshotRoundTripMaximal)->Unit(benchmark::kMillisecond)->Iterations(3);

// The two halves on their own: taking a snapshot and restoring one.
void BM_SnapshotTakeTypical(benchmark::State& state)
{
    static const std::unique_ptr<orvath> engine = typicalEngine();
    if (!engine) {
        state.SkipWithError("song did not load");
        return;
    }
    for (auto _ : state) {
        // A new tree for each iteration, so its allocation and release count towards the time.
        tess::CXmlTree snap;
        benchmark::DoNotOptimize(engine->saveSnapshot(snap));
    }
}
BENCHMARK(BM_SnapshotTakeTypical)->Unit(benchmark::kMillisecond);

void BM_SnapshotRestoreTypical(benchmark::State& state)
{
    static const std::unique_ptr<orvath> engine = typicalEngine();
    if (!engine) {
        state.SkipWithError("song did not load");
        return;
    }
    // Taken once before the loop; every iteration restores this same tree, with no packing,
    // unpacking or parse call in between.
    tess::CXmlTree snap;
    if (engine->saveSnapshot(snap) != tess::kOk) {
        state.SkipWithError("snapshot failed");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->restoreSnapshot(snap, true));
}
BENCHMARK(BM_SnapshotRestoreTypical)->Unit(benchmark::kMillisecond);

} // namespace
