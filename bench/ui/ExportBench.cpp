// The style export in both forms and one model-mode switch with its undo, on
// the project of the typical three-minute song (its known analysis). The
// switch goes from four Mains to two through the section pairs the chooser
// offers by default; the counters give the two packed snapshots it keeps.
#include "app/STYUiLogicExport.h"
#include "NoViews.h"
#include "editing/modelModeEditor.h"
#include "engine/ModelModeList.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "viewmodels/PlayerController.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using namespace tess;

// Times two style exports and a model-mode switch against one loaded project, which every
// benchmark fetches through rig() before its timed loop, so loading is never measured. Members are
// built top to bottom and destroyed in reverse; editor holds the addresses of core, stack, modes,
// views and player, so it must stay below them. Both exports write to the same path.
struct Rig {
    VelbrookCore core;
    ModelModeList modes{&core};
    QUndoStack stack;
    bench::NoViews views;
    PlayerController player{nullptr, nullptr, &core};
    modelModeEditor editor{&core, &stack, &modes, &views, &player};
    std::u16string out = (std::filesystem::temp_directory_path() / "tess-export-bench.sty").u16string();
};

// The first call builds the project and later calls return the same one, so changes a benchmark
// leaves behind reach the next. The || chain stops at the first failing step; the pointer is then
// cleared, the caller gets null with the state marked as skipped, and a later call tries again.
Rig* rig(benchmark::State& state)
{
    static std::unique_ptr<Rig> r;
    if (!r) {
        r = std::make_unique<Rig>();
        const test::SongComposer song = test::typicalSong();
        if (r->modes.select(ModelModeList::kHoxley) != kOk ||
            r->core.loadSmfBytes(song.smf(), u"typical") != kOk || test::fillAnalysis(r->core.engine, song) != kOk)
            r.reset();
    }
    if (!r)
        state.SkipWithError("song did not load");
    return r.get();
}

void BM_ExportStyle(benchmark::State& state)
{
    Rig* r = rig(state);
    if (!r)
        return;
    for (auto _ : state)
        if (STYUiLogic_ExportSty(r->core, r->out) != 0)
            state.SkipWithError(r->core.getErrorString().c_str());
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(std::filesystem::path(r->out)));
}

void BM_ExportStyleTwoMains(benchmark::State& state)
{
    Rig* r = rig(state);
    if (!r)
        return;
    const std::vector<tVariPair> pairs{{9, 8}, {0, 0}, {4, 4}, {1, 1}, {5, 5}, {13, 12}};
    for (auto _ : state)
        if (STYUiLogic_ExportStyAs(r->core, r->out, pairs) != 0)
            state.SkipWithError(r->core.getErrorString().c_str());
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(std::filesystem::path(r->out)));
}

void BM_ModeSwitchAndUndo(benchmark::State& state)
{
    Rig* r = rig(state);
    if (!r)
        return;
    CVariConvert record;
    r->core.getVariationInfo(record);
    variConverterInfoLst pairs;
    record.toPairs(pairs);
    size_t before = 0;
    size_t after = 0;
    for (auto _ : state) {
        // An empty stack makes the switch's command number 0, which the lookup after the undo
        // relies on.
        r->stack.clear();
        if (!r->editor.changeModelMode(ModelModeList::kLidwen, pairs)) {
            state.SkipWithError("switch refused");
            return;
        }
        // undo() steps back but keeps the command on the stack, so its snapshots can still be
        // read. It also restores the project for the next pass, which reuses the pairs gathered
        // before the loop.
        r->stack.undo();
        const auto* cmd = static_cast<const VelbrookUndoCommandZlib*>(r->stack.command(0));
        before = cmd->beforeBytes().size();
        after = cmd->afterBytes().size();
    }
    state.counters["before_snapshot_bytes"] = static_cast<double>(before);
    state.counters["after_snapshot_bytes"] = static_cast<double>(after);
}

BENCHMARK(BM_ExportStyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportStyleTwoMains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModeSwitchAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
