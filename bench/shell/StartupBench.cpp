// Start-up of the window: the main window built and shown until its page has
// drawn its first frame, with and without the wave table (the synthesizer is
// loaded from it during the start), and the resident memory after the start.
#include <QApplication>
#include <QFile>
#include <QQuickWidget>
#include <QResource>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "BenchShell.h"
#include "app/BuiltInResources.h"
#include "app/MainWindow.h"
#include "devices/audio/SoftSynthHolder.h"

namespace {

// Reads the second field of statm, the resident page count, and scales it by the page size: 25600
// pages of 4096 bytes give 100. A file that cannot be opened or is too short gives 0.0, which the
// caller's running maximum ignores.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return 0.0;
    return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void startToFirstFrame(benchmark::State& state, bool withWaveTable)
{
    const QString rcc = QStringLiteral(TESS_WAVETABLE_RCC);
    if (withWaveTable && !QFile::exists(rcc)) {
        state.SkipWithError("no SorrelData.rcc: build the wavetable_rcc target");
        return;
    }
    double resident = 0.0;
    for (auto _ : state) {
        // Registered before the window is built, because the synthesizer loads from the resource
        // during construction.
        if (withWaveTable)
            QResource::registerResource(rcc);
        tess::MainWindow window;
        window.show();
        const QImage first = window.quickWidget->grabFramebuffer();
        benchmark::DoNotOptimize(first.constBits());
        // The memory reading and the synthesizer's clearing stay out of the measured time. The
        // window is still alive here, so its memory is counted.
        state.PauseTiming();
        resident = std::max(resident, residentMegabytes());
        // Emptied while its resource is still registered, and so that the next round has to load
        // it again.
        tess::SoftSynthHolder::get()->clear();
        if (withWaveTable)
            QResource::unregisterResource(rcc);
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
}

void BM_StartToFirstFrame_NoWaveTable(benchmark::State& state)
{
    startToFirstFrame(state, false);
}
BENCHMARK(BM_StartToFirstFrame_NoWaveTable)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartToFirstFrame_WithWaveTable(benchmark::State& state)
{
    startToFirstFrame(state, true);
}
BENCHMARK(BM_StartToFirstFrame_WithWaveTable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

namespace tess::bench {

namespace {
// A function-local static is built on first use, so registration does not depend on the
// initialization order of other files.
std::vector<std::function<void()>>& teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void beforeTheApplicationGoes(std::function<void()> teardown)
{
    teardowns().push_back(std::move(teardown));
}

void runTeardowns()
{
    // Last registered runs first: A, B, C run as C, B, A. A teardown must not register another
    // one, since growing the list would invalidate these iterators.
    for (auto it = teardowns().rbegin(); it != teardowns().rend(); ++it)
        (*it)();
    teardowns().clear();
}

} // namespace tess::bench

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is constructed, so this has to come first; a
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Declared before the application, so the folder is deleted only after the application is
    // destroyed.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    tess::registerBuiltInResources();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // Runs while the application object still exists; it is destroyed when main returns.
    tess::bench::runTeardowns();
    return 0;
}
