// One edit and one undo through the section editor on the project of a
// typical analysed song and of the largest, densest song the engine takes.
// An edit takes the after snapshot and packs it (its before state is the
// applied command's after stream); an undo unpacks, parses and restores. The
// counters give the packed bytes that 50 steps hold.
#include "NoViews.h"
#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "viewmodels/PlayerController.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

namespace {

using namespace tess;

using bench::NoViews;

struct Rig {
    VelbrookCore core;
    QUndoStack stack;
    NoViews views;
    PlayerController player{nullptr, nullptr, &core};
    SectionEditor editor{&core, &stack, &views, &player};
};

std::unique_ptr<Rig> typicalRig()
{
    auto rig = std::make_unique<Rig>();
    const test::SongComposer song = test::typicalSong();
    if (rig->core.loadSmfBytes(song.smf(), u"typical") != kOk || test::fillAnalysis(rig->core.engine, song) != kOk)
        return nullptr;
    return rig;
}

std::unique_ptr<Rig> maximalRig()
{
    auto rig = std::make_unique<Rig>();
    uint32_t bars = 0;
    if (rig->core.loadSmfBytes(test::maximalDenseSong(bars), u"maximal") != kOk ||
        test::fillDenseAnalysis(rig->core.engine, bars) != kOk)
        return nullptr;
    return rig;
}

Rig* rigOf(benchmark::State& state, bool maximal)
{
    static std::unique_ptr<Rig> typical, largest;
    std::unique_ptr<Rig>& rig = maximal ? largest : typical;
    if (!rig)
        rig = maximal ? maximalRig() : typicalRig();
    if (!rig)
        state.SkipWithError("song did not load");
    return rig.get();
}

// Key edits alternate between two sections, so no two steps merge.
void BM_EditStep(benchmark::State& state, bool maximal)
{
    Rig* rig = rigOf(state, maximal);
    if (!rig)
        return;
    rig->stack.clear();
    rig->editor.editSetctionKeySignature(0, 1, true); // the stack holds an applied command from here on
    int i = 0;
    for (auto _ : state) {
        ++i;
        rig->editor.editSetctionKeySignature(i % 2, i % 12, true);
    }
    // Consecutive steps share a stream: count each stream once.
    std::set<const VelbrookUndoCommandZlib::Bytes*> streams;
    std::size_t bytes = 0;
    for (int c = 0; c < rig->stack.count(); ++c) {
        const auto* cmd = static_cast<const VelbrookUndoCommandZlib*>(rig->stack.command(c));
        for (const auto* b : {&cmd->beforeBytes(), &cmd->afterBytes()})
            if (streams.insert(b).second)
                bytes += b->size();
    }
    state.counters["steps"] = rig->stack.count();
    state.counters["packed_bytes_per_step"] = static_cast<double>(bytes) / rig->stack.count();
    state.counters["packed_bytes_50_steps"] = static_cast<double>(bytes) / rig->stack.count() * 50;
}

void BM_UndoStep(benchmark::State& state, bool maximal)
{
    Rig* rig = rigOf(state, maximal);
    if (!rig)
        return;
    rig->stack.clear();
    rig->editor.editSetctionKeySignature(0, 3, true);
    for (auto _ : state) {
        rig->stack.undo();
        state.PauseTiming();
        rig->stack.redo();
        state.ResumeTiming();
    }
}

// The phases alone: snapshot, deflate (an edit); inflate and parse, restore
// (an undo).
void BM_Phase(benchmark::State& state, bool maximal, int phase)
{
    Rig* rig = rigOf(state, maximal);
    if (!rig)
        return;
    CXmlTree tree;
    if (rig->core.saveSnapshot(tree) != kOk) {
        state.SkipWithError("snapshot failed");
        return;
    }
    const VelbrookUndoCommandZlib::Packed packed = VelbrookUndoCommandZlib::pack(tree);
    for (auto _ : state) {
        switch (phase) {
        case 0: {
            CXmlTree t;
            benchmark::DoNotOptimize(rig->core.saveSnapshot(t));
            break;
        }
        case 1:
            benchmark::DoNotOptimize(VelbrookUndoCommandZlib::pack(tree));
            break;
        case 2: {
            CXmlTree t;
            benchmark::DoNotOptimize(VelbrookUndoCommandZlib::unpackSnapshot(*packed, t));
            break;
        }
        default:
            benchmark::DoNotOptimize(rig->core.restoreSnapshot(tree));
            break;
        }
    }
    state.counters["document_bytes"] = static_cast<double>(tree.text.size());
    state.counters["packed_bytes"] = static_cast<double>(packed->size());
}

BENCHMARK_CAPTURE(BM_Phase, snapshot_typical, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, deflate_typical, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, inflate_parse_typical, false, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, restore_typical, false, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, snapshot_maximal, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, deflate_maximal, true, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, inflate_parse_maximal, true, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Phase, restore_maximal, true, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditStep, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditStep, maximal, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoStep, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoStep, maximal, true)->Unit(benchmark::kMillisecond);

} // namespace
