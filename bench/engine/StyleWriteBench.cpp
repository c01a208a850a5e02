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

// Makes one section for each name in kSecKindNames. The returned vector owns the sections, while
// the benchmarks pass plain pointers to them on, so a caller has to keep this vector for as long
// as those pointers are in use.
std::vector<std::unique_ptr<CSection>> buildSections()
{
    std::vector<std::unique_ptr<CSection>> out;
    for (const auto name : kSecKindNames) {
        auto s = std::make_unique<CSection>();
        discard(s->setNames({std::string(name)}), "bench");
        for (uint8_t ch = 0; ch < 16; ++ch) {
            auto* t = new CCtabData;
            // Even channels get the id "Ctab" and odd ones "Ctb2", so both kinds of table are in
            // the measurement. The length 4 leaves out the string's terminating zero.
            discard(t->setChunkId(reinterpret_cast<const uint8_t*>(ch % 2 ? "Ctb2" : "Ctab"), 4), "bench");
            discard(t->setSrcCh(ch), "bench");
            // Folds 16 source channels onto destinations 8 to 15, so two tables share each one:
            // sources 1 and 9 both go to 9.
            discard(t->setDstCh(uint8_t(8 + ch % 8)), "bench");
            discard(t->setName(reinterpret_cast<const uint8_t*>("Chord1"), 6), "bench");
            for (uint32_t r = 0; r < 3; ++r) {
                discard(t->setTransRule(r, uint8_t(r)), "bench");
                discard(t->setHiLim(r, 0x7F), "bench");
            }
            // Only the table of source channel 9 gets the special fields; the other 15 keep what
            // the constructor gave them.
            if (ch == 9) {
                discard(t->setSpecialFlag(1), "bench");
                discard(t->setSpecialFirst(0, 0x24), "bench");
                discard(t->setSpecialSecond(0, 0x30), "bench");
            }
            discard(s->addCtab(t), "bench");
        }
        auto* c = new CCnttData;
        discard(c->setCnttSrcCh(9), "bench");
        discard(s->addCntt(c), "bench");
        out.push_back(std::move(s));
    }
    return out;
}

// Fills the style from an empty state: head, one track, events in rising time order, then the
// section list. The sections stay owned by the caller's vector.
void buildStyle(CSmfStyle& style, const std::vector<CSection*>& sections)
{
    discard(style.clear(), "bench");
    discard(style.setHead(CHead(0, 1, 480)), "bench");
    auto* trk = new CTrk;
    discard(style.push(trk), "bench");
    discard(trk->insertEvent(newTextMeta(0, 0x06, "SFF2")), "bench");
    // The first bar holds only the "SFF2" text: at division 480 a 4/4 bar is 4 * 480 = 1920 ticks,
    // and the first section starts after it.
    uint32_t t = 1920;
    for (const auto name : kSecKindNames) {
        discard(trk->insertEvent(newTextMeta(t, 0x06, name)), "bench");
        // 320 steps of 120 ticks fill exactly the 38400 ticks that t advances per section. The
        // last note ends at t + 319 * 120 + 60 = t + 38340, before the next section's name.
        for (uint32_t step = 0; step < 20 * 16; ++step) {
            // Channel and note both follow step, and 8 divides 48, so a channel sees only every
            // eighth note: channel 8 gets 36, 44, 52 up to 76.
            const uint8_t ch = uint8_t(8 + step % 8);
            const uint8_t note = uint8_t(36 + step % 48);
            discard(trk->insertEvent(newEvent(t + step * 120, 0x90, ch, note, 100)), "bench");
            discard(trk->insertEvent(newEvent(t + step * 120 + 60, 0x90, ch, note, 0)), "bench");
        }
        t += 20 * 1920;
    }
    // The end-of-track event carries the final t, the end of the last section, so no event lies
    // behind it.
    auto* eot = new CEvnt;
    discard(eot->setStatus(0xFF), "bench");
    discard(eot->setMetaType(0x2F), "bench");
    discard(eot->setTime(t), "bench");
    discard(trk->insertEvent(eot), "bench");
    discard(style.setSections(sections), "bench");
}

// The sections are made once outside the loop; each iteration times building the style, writing it
// and destroying it.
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
        discard(CSmfStyle::writeCasmChunk(out, sections), "bench");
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
    // Declared after the vector that owns the sections, so it is destroyed before them.
    CSmfStyle style;
    buildStyle(style, sections);
    std::vector<uint8_t> bytes;
    discard(style.writeToBytes(bytes), "bench");
    // Only parsing is timed, with a fresh object per iteration so that nothing read earlier is
    // left in it.
    for (auto _ : state) {
        CSmfStyle back;
        if (back.readFromBytes(bytes) != kOk)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(back.getSections().data());
    }
}
BENCHMARK(BM_ReadStyle)->Unit(benchmark::kMillisecond);

} // namespace
