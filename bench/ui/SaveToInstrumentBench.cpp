// Save to Instrument through the window's transfer calls: connect with the
// model-name check, a 200 KB style under a checked name, mode off, against
// the simulated instrument answering at once. The calls' own pauses (five of
// 50 ms) are part of the figure; the counter gives the time beyond them.
#include "app/transfer/STYUiLogicTransfer.h"
#include "transfer/DriveKind.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/support/SimInstrument.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using namespace tess;

void BM_SaveToInstrument200K(benchmark::State& state)
{
    test::SimInstrument sim;
    sim.addFolder("1:\\STYLE");
    sim.attach();
    STYUiLogic_RegisterSysExSender();
    (void)STYUiLogic_SetHoxleyDrive(); // always 0
    std::vector<uint8_t> style(200 * 1000);
    for (size_t i = 0; i < style.size(); ++i)
        style[i] = static_cast<uint8_t>((i * 7) & 0x7F);
    double beyondPauses = 0;
    for (auto _ : state) {
        resetTransferStateForTesting();
        const auto start = std::chrono::steady_clock::now();
        if (!STYUiLogic_ConnectInstrument().empty() ||
            !STYUiLogic_ExportStyToInstrumentOverwrite(style.data(), static_cast<uint32_t>(style.size()),
                                                       QStringLiteral("bench.sty"))
                 .empty() ||
            !STYUiLogic_DisconnectInstrument().empty()) {
            state.SkipWithError("the send failed");
            break;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        beyondPauses += took.count() - 5 * 50.0;
    }
    state.counters["ms_beyond_pauses"] = beyondPauses / static_cast<double>(state.iterations());
    sim.detach();
}
BENCHMARK(BM_SaveToInstrument200K)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
