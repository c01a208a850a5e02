// Converting every section of a typical three-minute song and laying out the
// style track: the conversion with the song quantised once per set of channel
// windows, the same with the song quantised again for every section, and the
// style track built from the converted sections.
#include "BenchSongs.h"
#include "engine/orvath.h"
#include "engine/parts/partAssigner.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <vector>

namespace {

using namespace tess;
using test::SongComposer;

// 90 bars at 120 beats per minute, sections as the composer wrote them.
std::unique_ptr<orvath> loadedSong()
{
    const SongComposer c = bench::threeMinuteSong();
    auto e = std::make_unique<orvath>();
    if (e->loadSmfBytes(c.smf(), u"bench"))
        return nullptr;
    for (const test::ComposedSection& s : c.sections()) {
        CSecInfo sec;
        sec.name = s.name;
        sec.timeS = int32_t(s.startTick);
        sec.timeE = int32_t(s.endTick);
        e->anadInfo.fabriSec.addSecInfo(sec);
    }
    return e;
}

void BM_ConvertSections(benchmark::State& state)
{
    auto e = loadedSong();
    if (!e) {
        state.SkipWithError("song not loaded");
        return;
    }
    for (auto _ : state) {
        CFabricateSec sections = e->anadInfo.fabriSec;
        auto images = std::make_unique<CSmf[]>(20);
        tStyleBuildPrm prm;
        tTempoPrm tempo;
        if (e->parser.analyzeSections(1, e->srcImage, 1, e->smfInfo, 0x21, std::span<CSmf>(images.get(), 20),
                                      e->mixer, sections, prm, tempo))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(images.get());
    }
}
BENCHMARK(BM_ConvertSections)->Unit(benchmark::kMillisecond);

// What the conversion costs when every section quantises the whole song.
void BM_ConvertSectionsQuantisingEach(benchmark::State& state)
{
    auto e = loadedSong();
    if (!e) {
        state.SkipWithError("song not loaded");
        return;
    }
    for (auto _ : state) {
        CFabricateSec sections = e->anadInfo.fabriSec;
        tStyleBuildPrm prm;
        tTempoPrm tempo;
        // The sections the conversion converts: the first of each kind.
        for (uint32_t kind = 0; kind < 20; ++kind) {
            const int32_t i = sections.findSecIndex(kind);
            if (i < 0)
                continue;
            CSmf image;
            if (e->parser.convertSection(1, e->srcImage, 1, e->smfInfo, 0x21, e->mixer, i, sections, image, prm,
                                         tempo))
                state.SkipWithError("conversion failed");
        }
    }
}
BENCHMARK(BM_ConvertSectionsQuantisingEach)->Unit(benchmark::kMillisecond);

// Conversion as the style build runs it, plus the layout and the file bytes.
void BM_BuildStyleTrack(benchmark::State& state)
{
    auto e = loadedSong();
    if (!e) {
        state.SkipWithError("song not loaded");
        return;
    }
    {
        auto images = std::make_unique<CSmf[]>(20);
        tStyleBuildPrm prm;
        tTempoPrm tempo;
        if (e->parser.analyzeSections(1, e->srcImage, 1, e->smfInfo, 0x21, std::span<CSmf>(images.get(), 20),
                                      e->mixer, e->anadInfo.fabriSec, prm, tempo)
            || partAssigner(&e->config, false, false).assignStyleParts(e->smfInfo, e->anadInfo.fabriSec, e->mixer)) {
            state.SkipWithError("analysis failed");
            return;
        }
    }
    for (auto _ : state) {
        CFabricateSec sections = e->anadInfo.fabriSec;
        mixerMngr mixer(e->mixer, &sections);
        tStyleBuildPrm prm;
        tTempoPrm tempo;
        std::vector<uint8_t> bytes;
        if (e->parser.buildStyle(1, 0, e->srcImage, mixer, bytes, sections, e->smfInfo, tempo, prm))
            state.SkipWithError("build failed");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_BuildStyleTrack)->Unit(benchmark::kMillisecond);

} // namespace
