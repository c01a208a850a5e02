// One edit and one undo through the section editor on the project of a
// typical analysed song, of the largest, densest song the engine takes, and
// of the two dense real-like songs as the analysis leaves them.
// An edit takes the after snapshot and packs it (its before state is the
// applied command's after stream); an undo unpacks, parses and restores. The
// counters give the packed bytes that 50 steps hold.
#include "NoViews.h"
#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "support/ProjectState.h"
#include "support/RealLikeSongs.h"
#include "viewmodels/PlayerController.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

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

std::unique_ptr<Rig> analysedRig(std::string_view name)
{
    auto rig = std::make_unique<Rig>();
    if (rig->core.loadSmfBytes(test::realLikeSong(name), u"dense") != kOk || rig->core.analyze(0, true) != kOk)
        return nullptr;
    return rig;
}

enum Song { kTypical, kMaximal, kDense26k, kDense190k };

Rig* rigOf(benchmark::State& state, Song song)
{
    static std::unique_ptr<Rig> rigs[4];
    std::unique_ptr<Rig>& rig = rigs[song];
    if (!rig) {
        switch (song) {
        case kTypical:
            rig = typicalRig();
            break;
        case kMaximal:
            rig = maximalRig();
            break;
        case kDense26k:
            rig = analysedRig(test::realLike::kDenseSmall);
            break;
        case kDense190k:
            rig = analysedRig(test::realLike::kDenseLarge);
            break;
        }
    }
    if (!rig)
        state.SkipWithError("song did not load");
    return rig.get();
}

// Key edits alternate between two sections, so no two steps merge.
void BM_EditStep(benchmark::State& state, Song song)
{
    Rig* rig = rigOf(state, song);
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

void BM_UndoStep(benchmark::State& state, Song song)
{
    Rig* rig = rigOf(state, song);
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
void BM_Phase(benchmark::State& state, Song song, int phase)
{
    Rig* rig = rigOf(state, song);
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
            benchmark::DoNotOptimize(VelbrookUndoCommandZlib::unpackSnapshot(packed->bytes(), t));
            break;
        }
        default:
            benchmark::DoNotOptimize(rig->core.restoreSnapshot(tree));
            break;
        }
    }
    state.counters["document_bytes"] = static_cast<double>(tree.text.size());
    state.counters["packed_bytes"] = static_cast<double>(packed->bytes().size());
}

void registerAll()
{
    static const std::pair<Song, const char*> kSongs[] = {
        {kTypical, "typical"}, {kMaximal, "maximal"}, {kDense26k, "dense26k"}, {kDense190k, "dense190k"}};
    static const char* const kPhases[] = {"snapshot", "deflate", "inflate_parse", "restore"};
    for (const auto& [song, name] : kSongs) {
        const std::string n(name);
        for (int phase = 0; phase < 4; ++phase)
            benchmark::RegisterBenchmark(("BM_Phase/" + std::string(kPhases[phase]) + "_" + n).c_str(), BM_Phase, song,
                                         phase)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_EditStep/" + n).c_str(), BM_EditStep, song)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_UndoStep/" + n).c_str(), BM_UndoStep, song)->Unit(benchmark::kMillisecond);
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace
