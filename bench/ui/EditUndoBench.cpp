// One edit and one undo through the section editor on the project of a
// typical analysed song, of the largest, densest song the engine takes, and
// of the two dense real-like songs as the analysis leaves them.
// An edit takes the after snapshot and packs it (its before state is the
// applied command's after stream); an undo reads the document back and
// restores it, after a pause or straight after a redo. The counters give the
// packed bytes that 50 steps hold.
#include "NoViews.h"
#include "editing/SectionEditViews.h"
#include "editing/SectionEditor.h"
#include "engine/VelbrookCore.h"
#include "support/EventPause.h"
#include "support/ProjectState.h"
#include "support/RealLikeSongs.h"
#include "viewmodels/PlayerController.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace tess;

using bench::NoViews;

// The idle read-ahead runs on a timer: the benchmark main makes no application.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals are gone before a static
    // application's destructor would run.
    static QCoreApplication* const app = new QCoreApplication(argc, argv);
    (void)app;
}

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

// An undo as a user takes it, on the wall clock (it may wait for a worker):
// after an edit and a pause of a person's pace, in which the document the
// undo restores is read ahead; or straight after a redo, whose read-ahead of
// that document has only just started.
enum Pace { kAfterPause, kAfterRedo };

void BM_UndoStep(benchmark::State& state, Song song, Pace pace)
{
    ensureApplication();
    Rig* rig = rigOf(state, song);
    if (!rig)
        return;
    // One applied step, then the same change over it each time, undone
    // back to it.
    rig->stack.clear();
    int key = 0;
    while (rig->stack.count() == 0 && key < 12)
        rig->editor.editSetctionKeySignature(0, key++, true);
    if (pace == kAfterRedo) {
        rig->editor.editSetctionKeySignature(0, key % 12, true);
        rig->stack.undo();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (pace == kAfterPause) {
            rig->editor.editSetctionKeySignature(0, key % 12, true);
            test::pauseFor(150);
        } else {
            rig->stack.redo();
        }
        state.ResumeTiming();
        rig->stack.undo();
    }
    state.counters["index"] = rig->stack.index();
    state.counters["count"] = rig->stack.count();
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
        benchmark::RegisterBenchmark(("BM_EditStep/" + n).c_str(), BM_EditStep, song)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_UndoStep/after_pause/" + n).c_str(), BM_UndoStep, song, kAfterPause)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(20);
        benchmark::RegisterBenchmark(("BM_UndoStep/after_redo/" + n).c_str(), BM_UndoStep, song, kAfterRedo)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace
