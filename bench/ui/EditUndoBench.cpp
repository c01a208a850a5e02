// One edit and one undo through the section editor on the project of a
// typical analysed song and of the largest, densest song the engine takes.
// An edit takes the after snapshot and packs it (its before state is the
// applied command's after stream); an undo unpacks, parses and restores. The
// counters give the packed bytes that 50 steps hold.
#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "viewmodels/PlayerController.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tess;

class NoViews : public SectionEditViews {
public:
    void selectSection(int) override {}
    void updateAndSelectSection(int) override {}
    void updateAndSelectFirstSection() override {}
    void updateTimeSignature() override {}
    void updatePartAndTrackLists() override {}
    void resetHoverAndLists() override {}
    void hideSectionPanel() override {}
    void setSelectRange(int, int) override {}
    void resetAreaSelection() override {}
    void refreshDetailEditWindow() override {}
    void closeDetailParameterWindow() override {}
};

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
    std::size_t bytes = 0;
    for (int c = 0; c < rig->stack.count(); ++c) {
        const auto* cmd = static_cast<const VelbrookUndoCommandZlib*>(rig->stack.command(c));
        bytes += cmd->beforeBytes().size() + cmd->afterBytes().size();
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

BENCHMARK_CAPTURE(BM_EditStep, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EditStep, maximal, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoStep, typical, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UndoStep, maximal, true)->Unit(benchmark::kMillisecond);

} // namespace
