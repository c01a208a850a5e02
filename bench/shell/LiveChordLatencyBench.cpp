// A chord played on the MIDI keyboard until the style engine follows it: the
// notes arrive on a driver thread through the logical input port, the
// window's 10 ms timer polls the detector and hands the chord to the
// engine. Measured from the last note-on to the engine's new chord; the
// target is 10 ms plus one event-loop turn.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/MainWindow.h"
#include "app/STYUiLogicAudition.h"
#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiPortMapper.h"
#include "styleplayer/AccEngineState.h"

namespace {

void BM_NoteInjectionToEngineChord(benchmark::State& state)
{
    auto loopback = tess::LoopbackMidi::create();
    loopback->addInputPort("Keys");
    tess::DeviceFactory::instance()->setMidiBackends({loopback});
    tess::MainWindow window;
    window.show();
    tess::discard(tess::MidiDevice::createInstance(), "once");
    auto holder = tess::MidiDevice::instance();
    tess::discard(holder->closeAll(), "rebuild");
    if (holder->init() != tess::kOk) {
        state.SkipWithError("no loopback MIDI input");
        return;
    }
    std::vector<int32_t> ports{-1, 0, -1, -1, -1};
    if (tess::changeMidiInPorts(5, ports.data()) != 0) {
        state.SkipWithError("port 1 not mapped");
        return;
    }
    tess::STYUiLogic_AuditionStyle().assign(1, 0); // the chord goes to the engine only with a style
    // Two chords in turn, so that every round is a change: A minor, D minor.
    const std::vector<std::vector<uint8_t>> chords[2] = {{{57}, {60}, {64}}, {{62}, {65}, {69}}};
    double worstMs = 0.0;
    int round = 0;
    for (auto _ : state) {
        const auto& notes = chords[round++ % 2];
        const uint32_t before = tess::g_acc.dwCurChord;
        // Let the timer's phase fall anywhere within its period.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 * (round % 10)));
        QElapsedTimer clock;
        std::thread input([&] {
            for (const auto& n : notes)
                loopback->inject("Keys", {0x90, n[0], 100});
            clock.start();
        });
        input.join();
        while (tess::g_acc.dwCurChord == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        worstMs = std::max(worstMs, ms);
        for (const auto& n : notes)
            loopback->inject("Keys", {0x80, n[0], 0});
    }
    state.counters["worst_ms"] = worstMs;
    tess::STYUiLogic_AuditionStyle().clear();
    std::vector<int32_t> none(5, -1);
    (void)tess::changeMidiInPorts(5, none.data());
    tess::discard(holder->closeAll(), "cleanup");
}
BENCHMARK(BM_NoteInjectionToEngineChord)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
