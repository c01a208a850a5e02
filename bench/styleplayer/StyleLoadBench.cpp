// Loading a large style (20 sections of 20 bars, notes on 16 channels, 16
// channel tables per section) into the engine's image, against reading the
// same bytes with the engine core's style reader.
#include "BenchStyles.h"
#include "styleplayer/StyleStreamLoader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tess;
using bench::largeStyle;

const std::vector<uint8_t>& styleBytes()
{
    static const std::vector<uint8_t> bytes = largeStyle();
    return bytes;
}

void BM_StreamLoadStyle(benchmark::State& state)
{
    const auto& bytes = styleBytes();
    for (auto _ : state) {
        acc_StreamInit(false, true);
        if (acc_StreamRun(bytes.data(), uint32_t(bytes.size()), false) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(acc_StreamHeader()->dwTotalSize);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["stored"] = double(acc_StreamHeader()->dwTotalSize);
}
BENCHMARK(BM_StreamLoadStyle)->Unit(benchmark::kMillisecond);

void BM_StyleReaderSameBytes(benchmark::State& state)
{
    const auto& bytes = styleBytes();
    for (auto _ : state) {
        CSmfStyle style;
        if (style.readFromBytes(bytes) != kOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(style.getSections().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_StyleReaderSameBytes)->Unit(benchmark::kMillisecond);

} // namespace
