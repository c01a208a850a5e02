// The synthesizer port's own cost on the audio thread: stamping a message on
// the sending side, and one 2048-frame render of the glue (ring scan, due
// messages, 16-bit conversion) around a tone generator that does no work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "devices/DeviceClock.h"
#include "devices/audio/SoftSynthCallBack.h"
#include "devices/audio/iSTGProcessor.h"

namespace {

class SilentToneGenerator final : public tess::ToneGeneratorIF {
public:
    void reset() override {}
    void setSampleRate(float) override {}
    void sendMidi(const uint8_t*, int32_t) override {}
    void render(float* left, float* right, int32_t frames) override
    {
        for (int32_t i = 0; i < frames; ++i)
            left[i] = right[i] = 0.25f;
    }
};

std::shared_ptr<tess::iSTGProcessor> makeProcessor()
{
    auto processor = std::make_shared<tess::iSTGProcessor>(
        [](std::vector<uint8_t>&) { return std::make_unique<SilentToneGenerator>(); }, tess::steadyCounterClock());
    const uint8_t image[] = {1};
    (void)processor->load(image, sizeof image);
    return processor;
}

void BM_ShortMessageStamp(benchmark::State& state)
{
    auto processor = makeProcessor();
    std::vector<float> l(2048), r(2048);
    int n = 0;
    for (auto _ : state) {
        if (!processor->shortMessage(0x90, 60, 100)) {
            state.PauseTiming();
            processor->reset();
            state.ResumeTiming();
        }
        if (++n % 1000 == 0)
            processor->render(l.data(), r.data(), 2048);
    }
}
BENCHMARK(BM_ShortMessageStamp);

void BM_RenderGlue2048(benchmark::State& state)
{
    auto processor = makeProcessor();
    tess::SoftSynthCallBack callback(processor);
    std::vector<int16_t> l(2048), r(2048);
    (void)processor->shortMessage(0x90, 60, 100);
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            (void)processor->shortMessage(0xB0, 7, static_cast<uint8_t>(i));
        benchmark::DoNotOptimize(callback.render(l.data(), r.data(), 2048));
    }
}
BENCHMARK(BM_RenderGlue2048);

} // namespace

#include "devices/audio/ToneGeneratorFactory.h"
#include "synth/TinyImage.h"

namespace {

// The whole audio callback on the real tone generator with 64 voices held:
// 64 notes on the tiny image's looped voice over 16 channels.
void BM_Render2048At64Voices(benchmark::State& state)
{
    auto processor = std::make_shared<tess::iSTGProcessor>(tess::defaultToneGeneratorMaker(),
                                                           tess::steadyCounterClock());
    const std::vector<uint8_t> image = tess::synthtest::buildTinyImage();
    if (!processor->load(image.data(), image.size())) {
        state.SkipWithError("no tone generator");
        return;
    }
    tess::SoftSynthCallBack callback(processor);
    std::vector<int16_t> l(2048), r(2048);
    for (int i = 0; i < 64; ++i) {
        const auto ch = static_cast<uint8_t>(i % 16 == 9 ? 0 : i % 16);
        (void)processor->shortMessage(static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(40 + i), 100);
    }
    for (int i = 0; i < 10; ++i) // past the 512-block delay: every note sounds
        (void)callback.render(l.data(), r.data(), 2048);
    for (auto _ : state)
        benchmark::DoNotOptimize(callback.render(l.data(), r.data(), 2048));
}
BENCHMARK(BM_Render2048At64Voices)->Unit(benchmark::kMicrosecond);

} // namespace
