// A section auditioned on the window: the engine ticks on the style
// sequencer thread and reports the play time at every tick; the window hands
// it to the GUI thread at most once per event-loop turn. Measured over one
// second of play: the hand-overs, the engine's play-time reports, and the
// time the GUI thread spends in its event loop (every event, the hand-overs'
// slots among them).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "app/MainWindow.h"
#include "app/QMLDialog.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/sequencer/CMidiAccessor.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "engine/VelbrookCore.h"
#include "support/SongComposer.h"

namespace {

void BM_StylePlayHandOversPerSecond(benchmark::State& state)
{
    auto loopback = tess::LoopbackMidi::create();
    loopback->addOutputPort("Out");
    tess::DeviceFactory::instance()->setMidiBackends({loopback});
    tess::QMLDialog::setAnswerHook([](const tess::QMLDialog::Request&) { return QStringLiteral("NO"); });
    tess::MainWindow window;
    (void)tess::rescanMidiDevices();
    window.onChangeMidiOutDeviceNo(tess::midiDeviceFindByName(tess::kMidiOut, u"Out"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("song.mid"));
    {
        const auto song = tess::test::SongComposer()
                              .repeat("Main A", {"C", "Am", "F", "G"}, 4)
                              .section("Ending A", {"C"}, tess::test::Groove::Sparse)
                              .smf();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no song file");
            return;
        }
        f.write(reinterpret_cast<const char*>(song.data()), static_cast<qint64>(song.size()));
    }
    if (!window.processOpenFiles(0, {QUrl::fromLocalFile(path)})) {
        state.SkipWithError("the song did not open");
        return;
    }
    window.slotSectionChange(0, 1); // Main A, looping
    if (!tess::CMidiAccessor::instance().isSequencerRunning()) {
        state.SkipWithError("the style did not start");
        return;
    }
    double handOvers = 0;
    double reports = 0;
    double guiMs = 0;
    double seconds = 0;
    for (auto _ : state) {
        const uint64_t before = window.stylePlayTimeHandOvers();
        const uint64_t reportsBefore = window.stylePlayTimeReports();
        QElapsedTimer wall;
        wall.start();
        qint64 busyNs = 0;
        while (wall.elapsed() < 1000) {
            QElapsedTimer busy;
            busy.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            busyNs += busy.nsecsElapsed();
            QThread::usleep(200); // the rest of the turn: the GUI thread idles
        }
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        seconds += elapsed;
        handOvers += static_cast<double>(window.stylePlayTimeHandOvers() - before);
        reports += static_cast<double>(window.stylePlayTimeReports() - reportsBefore);
        guiMs += static_cast<double>(busyNs) / 1e6;
        state.SetIterationTime(elapsed);
    }
    state.counters["handovers_per_s"] = handOvers / seconds;
    state.counters["gui_ms_per_s"] = guiMs / seconds;
    state.counters["reports_per_s"] = reports / seconds;
    window.stopStylePlay();
    tess::QMLDialog::setAnswerHook({});
}
BENCHMARK(BM_StylePlayHandOversPerSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
