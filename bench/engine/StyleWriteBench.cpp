// Building and writing a style of 20 sections, 16 channel tables each, with a
// track of about 20 bars per section, "CASM" included.
#include "engine/CSmfStyle.h"
#include "model/NameTables.h"
#include "support/EventBuilders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tess;
using test::newEvent;
using test::newTextMeta;

std::vector<std::unique_ptr<CSection>> buildSections()
{
    std::vector<std::unique_ptr<CSection>> out;
    for (const auto name : kSecKindNames) {
        auto s = std::make_unique<CSection>();
        s->setNames({std::string(name)});
        for (uint8_t ch = 0; ch < 16; ++ch) {
            auto* t = new CCtabData;
            t->setChunkId(reinterpret_cast<const uint8_t*>(ch % 2 ? "Ctb2" : "Ctab"), 4);
            t->setSrcCh(ch);
            t->setDstCh(uint8_t(8 + ch % 8));
            t->setName(reinterpret_cast<const uint8_t*>("Chord1"), 6);
            for (uint32_t r = 0; r < 3; ++r) {
                t->setTransRule(r, uint8_t(r));
                t->setHiLim(r, 0x7F);
            }
            if (ch == 9) {
                t->setSpecialFlag(1);
                t->setSpecialFirst(0, 0x24);
                t->setSpecialSecond(0, 0x30);
            }
            s->addCtab(t);
        }
        auto* c = new CCnttData;
        c->setCnttSrcCh(9);
        s->addCntt(c);
        out.push_back(std::move(s));
    }
    return out;
}

void buildStyle(CSmfStyle& style, const std::vector<CSection*>& sections)
{
    style.clear();
    style.setHead(CHead(0, 1, 480));
    auto* trk = new CTrk;
    style.push(trk);
    trk->insertEvent(newTextMeta(0, 0x06, "SFF2"));
    uint32_t t = 1920;
    for (const auto name : kSecKindNames) {
        trk->insertEvent(newTextMeta(t, 0x06, name));
        for (uint32_t step = 0; step < 20 * 16; ++step) {
            const uint8_t ch = uint8_t(8 + step % 8);
            const uint8_t note = uint8_t(36 + step % 48);
            trk->insertEvent(newEvent(t + step * 120, 0x90, ch, note, 100));
            trk->insertEvent(newEvent(t + step * 120 + 60, 0x90, ch, note, 0));
        }
        t += 20 * 1920;
    }
    auto* eot = new CEvnt;
    eot->setStatus(0xFF);
    eot->setMetaType(0x2F);
    eot->setTime(t);
    trk->insertEvent(eot);
    style.setSections(sections);
}

void BM_BuildAndWriteStyle(benchmark::State& state)
{
    const auto owned = buildSections();
    std::vector<CSection*> sections;
    for (const auto& s : owned)
        sections.push_back(s.get());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        CSmfStyle style;
        buildStyle(style, sections);
        if (style.writeToBytes(out) != kOk)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_BuildAndWriteStyle)->Unit(benchmark::kMillisecond);

// The "CASM" chunk alone: 20 sections, 320 tables.
void BM_WriteCasm(benchmark::State& state)
{
    const auto owned = buildSections();
    std::vector<CSection*> sections;
    for (const auto& s : owned)
        sections.push_back(s.get());
    std::vector<uint8_t> out;
    for (auto _ : state) {
        CSmfStyle::writeCasmChunk(out, sections);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_WriteCasm)->Unit(benchmark::kMicrosecond);

// Reading the written style back, "CASM" included.
void BM_ReadStyle(benchmark::State& state)
{
    const auto owned = buildSections();
    std::vector<CSection*> sections;
    for (const auto& s : owned)
        sections.push_back(s.get());
    CSmfStyle style;
    buildStyle(style, sections);
    std::vector<uint8_t> bytes;
    style.writeToBytes(bytes);
    for (auto _ : state) {
        CSmfStyle back;
        if (back.readFromBytes(bytes) != kOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back.getSections().data());
    }
}
BENCHMARK(BM_ReadStyle)->Unit(benchmark::kMillisecond);

} // namespace
