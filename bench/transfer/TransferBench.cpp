// The transfer's costs: the receive queue's push and pop, packing a 200 KB
// style, a whole send to the simulated instrument, and what a thread waiting
// for a reply burns while nothing arrives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "transfer/CMidiRcvDtModule.h"
#include "transfer/FileTransfer.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"
#include "transfer/TransferMessages.h"
#include "transfer/support/SimInstrument.h"

namespace {

using tess::test::Bytes;
using tess::test::styleBytes;

// One push and one pop of a 100-byte reply; the ring wraps every 655 rounds.
void BM_QueuePushPop(benchmark::State& state)
{
    auto queue = std::make_unique<tess::CMidiRcvDtModule>();
    Bytes message(100, 0x11);
    message[0] = 0xF0;
    message[1] = tess::kMakerId;
    message[2] = 0x50;
    message.back() = 0xF7;
    for (auto _ : state) {
        queue->push(message.data(), static_cast<uint32_t>(message.size()));
        uint32_t length = 0;
        benchmark::DoNotOptimize(queue->pop(length));
    }
}
BENCHMARK(BM_QueuePushPop);

void BM_Pack200K(benchmark::State& state)
{
    const Bytes file = styleBytes(204800);
    Bytes packed(tess::packedLength(file.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(tess::pack(file.data(), file.size(), packed.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 204800);
}
BENCHMARK(BM_Pack200K)->Unit(benchmark::kMicrosecond);

void BM_Unpack200K(benchmark::State& state)
{
    const Bytes file = styleBytes(204800);
    Bytes packed(tess::packedLength(file.size()));
    Bytes out(file.size());
    (void)tess::pack(file.data(), file.size(), packed.data()); // input only
    for (auto _ : state)
        benchmark::DoNotOptimize(tess::unpack(packed.data(), packed.size(), out.data()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 204800);
}
BENCHMARK(BM_Unpack200K)->Unit(benchmark::kMicrosecond);

// Connect, send 204800 bytes, disconnect; the simulator answers at once or
// after the given latency from its own thread (ms).
void BM_SendToSimulator(benchmark::State& state)
{
    tess::test::SimInstrument sim;
    sim.addFolder("1:\\STYLE");
    sim.latency = std::chrono::milliseconds(state.range(0));
    sim.attach();
    const Bytes file = styleBytes(204800);
    for (auto _ : state) {
        tess::resetTransferStateForTesting();
        if (tess::FileTransfer_Connect() != 0 ||
            tess::FileTransfer_SendFileOverwrite(file.data(), 204800, "bench.sty") != 0 ||
            tess::FileTransfer_Disconnect() != 0) {
            state.SkipWithError("the send failed");
            break;
        }
    }
    sim.detach();
}
BENCHMARK(BM_SendToSimulator)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A 1 s wait with nothing arriving: the waiting thread's own CPU time (ms).
void BM_IdleWaitCpu(benchmark::State& state)
{
    tess::CMidiRcvDtModule queue;
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuMs();
        const uint8_t* message = nullptr;
        uint32_t length = 0;
        benchmark::DoNotOptimize(tess::waitForMessage(queue, 1000, message, length));
        cpu += threadCpuMs() - before;
    }
    state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleWaitCpu)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
