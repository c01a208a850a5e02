// Building the "CASM" of a 20-section style (16 channels per section) with a
// combiner and writing the style: the sections become channel tables and are
// spliced into the style track's bytes.
#include "document/CFabricateSec.h"
#include "engine/CasmCombiner.h"
#include "engine/CasmCombinerV2_0ForV2_0.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "model/NameTables.h"
#include "support/EventBuilders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace tess;
using test::newEvent;
using test::newTextMeta;

// One 4/4 bar at the 480 ticks per quarter note set in the header below: 4 * 480.
constexpr uint32_t kBar = 1920;
constexpr uint32_t kBarsPerSection = 4;

CFabricateSec sectionList()
{
    CFabricateSec f;
    for (const auto name : kSecKindNames) {
        CSecInfo s;
        s.name = std::string(name);
        // The number of sections already in the list, so the first gets 0, the second 1, and the
        // sections differ from one another.
        s.keySigEst = static_cast<uint8_t>(f.sections.size());
        s.trkInfo.resize(16);
        for (uint8_t ch = 0; ch < 16; ++ch) {
            tTrkAssign& a = s.trkInfo[ch].asgn;
            // Channels 0 to 7 share one part value, while 8 to 15 keep their own number; those
            // upper eight are also the channels that get notes in styleTrackBytes.
            a.part = ch < 8 ? 16 : ch;
            // The upper channels get eight different values below 13, for example 24 % 13 = 11 for
            // channel 8 and 27 % 13 = 1 for channel 9, so none meets the 13 of the lower ones.
            a.prmMain.ctab = static_cast<uint8_t>(ch < 8 ? 13 : (ch * 3) % 13);
            a.prmMain.conv = static_cast<uint8_t>(ch % 16);
            a.split = ch == 10 ? 40 : 0;
            a.prmLo.conv = 3;
            a.prmHi.ctab = ch == 12 ? 1 : 0;
            s.trkInfo[ch].agregate.hasLowNote = ch % 2;
        }
        f.addSecInfo(s);
    }
    return f;
}

// The style track as the track builder hands it over, without "CASM".
std::vector<uint8_t> styleTrackBytes()
{
    CSmf smf;
    discard(smf.setHead(CHead(0, 1, 480)), "bench");
    // The pointer stays in use after the push, and the track is filled in place inside the song.
    auto* trk = new CTrk;
    discard(smf.push(trk), "bench");
    discard(trk->insertEvent(newTextMeta(0, 0x06, "SFF2")), "bench");
    discard(trk->insertEvent(newTextMeta(0, 0x06, "SInt")), "bench");
    // The first section starts one bar in, at tick 1920, and the next 4 * 1920 ticks later, at
    // 9600.
    uint32_t t = kBar;
    for (const auto name : kSecKindNames) {
        discard(trk->insertEvent(newTextMeta(t, 0x06, name)), "bench");
        for (uint32_t step = 0; step < kBarsPerSection * 16; ++step) {
            for (uint8_t ch = 8; ch < 16; ++ch) {
                // Keeps the notes between 36 and 83: step 0 on channel 8 gives 44, and step 40
                // wraps round to 36.
                const uint8_t note = static_cast<uint8_t>(36 + (step + ch) % 48);
                discard(trk->insertEvent(newEvent(t + step * 120, 0x90, ch, note, 100)), "bench");
                // A note-on with velocity 0 ends the note, half a step after its start. The calls
                // are not in time order: the next channel's start at this step comes after this
                // later event.
                discard(trk->insertEvent(newEvent(t + step * 120 + 60, 0x90, ch, note, 0)), "bench");
            }
        }
        t += kBarsPerSection * kBar;
    }
    discard(trk->insertEvent(newTextMeta(t, 0x2F, "")), "bench");
    std::vector<uint8_t> bytes;
    discard(smf.writeToBytes(bytes), "bench");
    return bytes;
}

// Arg: the factory's selector (0 older format export, 2 newer format).
void BM_CombineStyle(benchmark::State& state)
{
    const CFabricateSec sections = sectionList();
    const std::vector<uint8_t> track = styleTrackBytes();
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        // Combining writes into the bytes, so every iteration starts again from the untouched
        // track; the copy is included in the time.
        bytes = track;
        auto combiner = CasmCombiner::create(static_cast<int32_t>(state.range(0)));
        if (!combiner->combine(sections, bytes))
            state.SkipWithError("combine failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CombineStyle)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

// The CASM sections alone: 20 sections, 16 channels each.
void BM_CreateCasmSections(benchmark::State& state)
{
    const CFabricateSec sections = sectionList();
    CasmCombinerV2_0ForV2_0 builder;
    for (auto _ : state) {
        std::vector<CSection*> list;
        discard(builder.createSections(sections, list), "bench");
        benchmark::DoNotOptimize(list.data());
        // The list holds raw pointers, so the sections are freed here in every iteration, within
        // the measured time.
        discard(CSection::deleteEntries(list), "bench");
    }
}
BENCHMARK(BM_CreateCasmSections)->Unit(benchmark::kMicrosecond);

} // namespace
