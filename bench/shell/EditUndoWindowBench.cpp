// One edit and one undo through the window, on songs of about 26 KB, 185 KB
// and 600 KB and on two dense ones (sixteenths on division 256) opened through the window's own open road (load, analysis,
// refresh) and shown on the edit page: the section editor the page calls
// takes the before state (the applied command's after stream), edits, takes
// and packs the after snapshot, pushes, and the push refreshes the views.
// Then the parts of it: the snapshot's document text written as lines,
// joined, parsed into its tree; packing it; the command's view refresh; and
// an undo's unpack and restore. The undo is timed twice: right after a redo
// (the worst case for the document read ahead) and at a person's pace.
#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "BenchShell.h"
#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "editing/SectionEditor.h"
#include "editing/VelbrookUndoCommandZlib.h"
#include "engine/VelbrookCore.h"
#include "model/CSmfUtilPacking.h"
#include "support/EventPause.h"
#include "support/RealLikeSongs.h"
#include "viewmodels/ScreenArrangement.h"

namespace {

using namespace tess;

enum Size { k26k, k185k, k600k, kDense26k, kDense190k };

std::vector<uint8_t> songOf(Size size)
{
    static constexpr std::string_view kNames[] = {test::realLike::kTypicalSmall, test::realLike::kTypicalLarge,
                                                  test::realLike::kNear600k, test::realLike::kDenseSmall,
                                                  test::realLike::kDenseLarge};
    return test::realLikeSong(kNames[size]);
}

// The window with one song opened through its open road and the edit page
// shown. One at a time: the window works on the process's one core.
struct Rig {
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    SectionEditor* editor = nullptr;
    std::size_t songBytes = 0;
    int kinds[2] = {-1, -1}; // two sections present, for edits that alternate
    bool ok = false;

    explicit Rig(Size size)
    {
        QMLDialog::setAnswerHook([](const QMLDialog::Request&) { return QStringLiteral("YES"); });
        const std::vector<uint8_t> smf = songOf(size);
        songBytes = smf.size();
        const QString path = folder.filePath(QStringLiteral("song.mid"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(reinterpret_cast<const char*>(smf.data()), static_cast<qint64>(smf.size())) !=
                static_cast<qint64>(smf.size()))
            return;
        f.close();
        window = std::make_unique<MainWindow>();
        window->show();
        if (!window->processOpenFiles(0, {QUrl::fromLocalFile(path)}))
            return;
        window->screenArrangement()->setFtMode(1);
        QCoreApplication::processEvents();
        editor = qobject_cast<SectionEditor*>(
            window->quickWidget->engine()->rootContext()->contextProperty(QStringLiteral("sectionEditor")).value<QObject*>());
        int found = 0;
        for (int kind = 0; kind < 20 && found < 2; ++kind) {
            uint32_t s = 0, e = 0;
            if (VelbrookCore::instance().getSectionRange(static_cast<uint32_t>(kind), s, e) && s < e)
                kinds[found++] = kind;
        }
        ok = editor != nullptr && found == 2;
    }
    ~Rig()
    {
        window.reset();
        VelbrookCore::instance().clear();
        QMLDialog::setAnswerHook({});
    }
    QUndoStack& stack() { return *window->undoStack(); }
    VelbrookCore& core() { return VelbrookCore::instance(); }
    // A key edit alternating between the two sections, so no two steps merge
    // and every step changes the document.
    void keyEdit(int i) { editor->editSetctionKeySignature(kinds[i % 2], i % 12, true); }
    // Leaves one applied step on a cleared stack; the key it gave the first
    // section.
    int firstStep()
    {
        stack().clear();
        for (int key = 0; key < 12; ++key) {
            editor->editSetctionKeySignature(kinds[0], key, true);
            if (stack().count() > 0)
                return key;
        }
        return 0;
    }
    // A change over the first step, undone back to it each time.
    void nextKey(int key) { editor->editSetctionKeySignature(kinds[0], (key + 1) % 12, true); }
};

std::unique_ptr<Rig>& theRig()
{
    static std::unique_ptr<Rig> rig;
    return rig;
}

Rig* rigOf(benchmark::State& state, Size size)
{
    std::unique_ptr<Rig>& rig = theRig();
    static Size current = k26k;
    if (!rig || current != size) {
        if (!rig) // the window must go before the application does
            tess::bench::beforeTheApplicationGoes([] { theRig().reset(); });
        rig.reset();
        rig = std::make_unique<Rig>(size);
        current = size;
    }
    if (!rig->ok) {
        state.SkipWithError("song did not open");
        return nullptr;
    }
    state.counters["song_bytes"] = static_cast<double>(rig->songBytes);
    return rig.get();
}

// One edit: before state, the change, the after snapshot packed, the push
// with its refresh; then the events the page has left (its bindings).
void BM_WindowEdit(benchmark::State& state, Size size)
{
    Rig* rig = rigOf(state, size);
    if (!rig)
        return;
    rig->stack().clear();
    rig->keyEdit(1); // the stack holds an applied command from here on
    int i = 1;
    for (auto _ : state) {
        rig->keyEdit(++i);
        QCoreApplication::processEvents();
    }
    state.counters["steps"] = rig->stack().count();
}

// An undo straight after a redo: the redo's read-ahead of the document the
// undo restores has only just started.
void BM_WindowUndo(benchmark::State& state, Size size)
{
    Rig* rig = rigOf(state, size);
    if (!rig)
        return;
    const int key = rig->firstStep();
    rig->nextKey(key);
    rig->stack().undo();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        rig->stack().redo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        rig->stack().undo();
        QCoreApplication::processEvents();
    }
    state.counters["index"] = rig->stack().index();
    state.counters["count"] = rig->stack().count();
}

// An undo as a user gives it: an edit, a pause of a person's pace (in which
// the worker reads the document the undo will restore), then the undo.
void BM_WindowUndoAtUserPace(benchmark::State& state, Size size)
{
    Rig* rig = rigOf(state, size);
    if (!rig)
        return;
    const int key = rig->firstStep();
    for (auto _ : state) {
        state.PauseTiming();
        rig->nextKey(key);
        test::pauseFor(150);
        state.ResumeTiming();
        rig->stack().undo();
        QCoreApplication::processEvents();
    }
    state.counters["index"] = rig->stack().index();
    state.counters["count"] = rig->stack().count();
}

enum Part { kWriteLines, kJoin, kParse, kSnapshot, kSnapshotText, kPack, kRefresh, kUnpack, kRestore };

// The parts of an edit and an undo on the same document.
void BM_Part(benchmark::State& state, Size size, Part part)
{
    Rig* rig = rigOf(state, size);
    if (!rig)
        return;
    rig->firstStep();
    if (rig->stack().count() == 0) {
        state.SkipWithError("no key edit made a step");
        return;
    }
    orvath& engine = rig->core().engine;
    CXmlTree tree;
    if (engine.saveSnapshot(tree) != kOk) {
        state.SkipWithError("snapshot failed");
        return;
    }
    tXmlLines lines;
    discard(engine.writeProjectXml(true, lines), "bench");
    const VelbrookUndoCommandZlib::Packed packed = VelbrookUndoCommandZlib::pack(tree);
    auto* applied = static_cast<VelbrookUndoCommandZlib*>(const_cast<QUndoCommand*>(rig->stack().command(0)));
    for (auto _ : state) {
        switch (part) {
        case kWriteLines: {
            tXmlLines l;
            benchmark::DoNotOptimize(engine.writeProjectXml(true, l));
            break;
        }
        case kJoin: {
            std::string text;
            lines.appendTo(text);
            benchmark::DoNotOptimize(text.data());
            break;
        }
        case kParse: {
            CXmlTree t;
            benchmark::DoNotOptimize(t.parse(tree.text));
            break;
        }
        case kSnapshot: {
            CXmlTree t;
            benchmark::DoNotOptimize(engine.saveSnapshot(t));
            break;
        }
        case kSnapshotText: {
            std::string text;
            benchmark::DoNotOptimize(engine.saveSnapshotText(text));
            break;
        }
        case kPack:
            benchmark::DoNotOptimize(VelbrookUndoCommandZlib::pack(tree));
            break;
        case kRefresh:
            applied->refresh();
            QCoreApplication::processEvents();
            break;
        case kUnpack: {
            CXmlTree t;
            benchmark::DoNotOptimize(VelbrookUndoCommandZlib::unpackSnapshot(packed->bytes(), t));
            break;
        }
        case kRestore:
            benchmark::DoNotOptimize(rig->core().restoreSnapshot(tree));
            break;
        }
    }
    state.counters["document_bytes"] = static_cast<double>(tree.text.size());
    state.counters["packed_bytes"] = static_cast<double>(packed->bytes().size());
}

void registerAll()
{
    static const std::pair<Size, const char*> kSizes[] = {
        {k26k, "26k"}, {k185k, "185k"}, {k600k, "600k"}, {kDense26k, "dense26k"}, {kDense190k, "dense190k"}};
    static const std::pair<Part, const char*> kParts[] = {
        {kWriteLines, "write_lines"}, {kJoin, "join"},       {kParse, "parse"},     {kSnapshot, "snapshot"},
        {kSnapshotText, "snapshot_text"},
        {kPack, "pack"},              {kRefresh, "refresh"}, {kUnpack, "unpack"},   {kRestore, "restore"}};
    for (const auto& [size, name] : kSizes) {
        const std::string n(name);
        // On the wall clock: a step may wait for a worker.
        benchmark::RegisterBenchmark(("BM_WindowEdit/" + n).c_str(), BM_WindowEdit, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_WindowUndo/" + n).c_str(), BM_WindowUndo, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_WindowUndoAtUserPace/" + n).c_str(), BM_WindowUndoAtUserPace, size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(24);
        for (const auto& [part, partName] : kParts)
            benchmark::RegisterBenchmark(("BM_EditPart/" + n + "/" + partName).c_str(), BM_Part, size, part)
                ->Unit(benchmark::kMillisecond);
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace
