// Loading a song into the engine (parse, preparation and scan, quantising,
// checks, mixer): a typical three-minute song of 16 channels, and the largest
// song file the engine takes (768000 bytes).
#include "engine/orvath.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void putVlq(Bytes& out, uint32_t v)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Byte by byte: GCC 12 at -O3 reports false overflows (-Wstringop-overflow)
// for vector::insert of a brace list into a vector that may be empty.
void putBytes(Bytes& out, std::initializer_list<uint8_t> bytes)
{
    for (const uint8_t b : bytes)
        out.push_back(b);
}

void put32(Bytes& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

void putChunk(Bytes& out, const char* id, const Bytes& body)
{
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// One channel's track: a program, volume and pan, then notes of `step`
// ticks (drums on channel 9 vary their note), each ended by a velocity-0
// note-on under running status, over `bars` bars of 4/4 at division 480.
Bytes channelTrack(uint8_t ch, uint32_t bars, uint32_t step, bool meta)
{
    Bytes t;
    if (meta) {
        putBytes(t, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 120 BPM
        putBytes(t, {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        putBytes(t, {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00});
    }
    putBytes(t, {0x00, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 5 % 128)});
    putBytes(t, {0x00, static_cast<uint8_t>(0xB0 | ch), 7, 100, 0x00, 10, 64});
    const uint32_t end = bars * 1920;
    const uint8_t on = static_cast<uint8_t>(0x90 | ch);
    t.push_back(0x00);
    t.push_back(on);
    bool first = true;
    uint32_t gap = 0;
    for (uint32_t tick = 0, i = 0; tick < end; tick += step, ++i) {
        const uint8_t note = ch == 9 ? static_cast<uint8_t>(35 + i % 12) : static_cast<uint8_t>(48 + (i * 7 + ch) % 24);
        if (!first)
            putVlq(t, gap);
        first = false;
        t.push_back(note);
        t.push_back(static_cast<uint8_t>(64 + i % 40));
        putVlq(t, step - step / 8);
        t.push_back(note);
        t.push_back(0);
        gap = step / 8;
    }
    putBytes(t, {0x00, 0xFF, 0x2F, 0x00});
    return t;
}

Bytes song(uint32_t bars, uint32_t step)
{
    Bytes out;
    putChunk(out, "MThd", {0x00, 0x01, 0x00, 0x10, 0x01, 0xE0});
    for (uint8_t ch = 0; ch < 16; ++ch)
        putChunk(out, "MTrk", channelTrack(ch, bars, ch == 9 ? step / 2 : step, ch == 0));
    return out;
}

// Three minutes at 120 BPM: 90 bars, eighth notes on every channel and
// sixteenths on the drums.
Bytes typicalSong()
{
    return song(90, 240);
}

// The largest song: as many bars of sixteenth notes as fit in 768000 bytes.
Bytes largestSong()
{
    // The size grows by the same bytes every bar: start from the estimate.
    const std::size_t one = song(1, 120).size();
    const std::size_t perBar = song(2, 120).size() - one;
    uint32_t bars = static_cast<uint32_t>((tess::orvath::kMaxSmfBytes - one) / perBar + 1);
    while (song(bars, 120).size() > tess::orvath::kMaxSmfBytes)
        --bars;
    return song(bars, 120);
}

void loadSong(benchmark::State& state, const Bytes& bytes)
{
    tess::orvath engine;
    for (auto _ : state) {
        const tess::Result r = engine.loadSmfBytes(bytes, u"bench");
        if (r != tess::kOk)
            state.SkipWithError("the song does not load");
        benchmark::DoNotOptimize(engine.smf.getTrackCount());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_LoadTypicalSong(benchmark::State& state)
{
    static const Bytes bytes = typicalSong();
    loadSong(state, bytes);
}
BENCHMARK(BM_LoadTypicalSong)->Unit(benchmark::kMillisecond);

void BM_LoadLargestSong(benchmark::State& state)
{
    static const Bytes bytes = largestSong();
    loadSong(state, bytes);
}
BENCHMARK(BM_LoadLargestSong)->Unit(benchmark::kMillisecond);

// The engine core's own share of a load: parse, division clamp, preparation
// and scan (no quantising, no channel description).
void prepareSong(benchmark::State& state, const Bytes& bytes)
{
    tess::OrvathConfig config;
    tess::StyleEnvPrm env;
    tess::parseSMF parser(&config, &env);
    for (auto _ : state) {
        tess::CSmfStyle image;
        tess::CInfoSmf info;
        tess::CSetupData setup(true);
        if (image.CSmf::readFromBytes(bytes) != tess::kOk)
            state.SkipWithError("the song does not parse");
        info.division = image.getHead().getDivision();
        if (parser.prepareSongImage(true, image, info, setup) != tess::kOk)
            state.SkipWithError("the song does not prepare");
        benchmark::DoNotOptimize(info.BarLine.size());
    }
}

void BM_PrepareTypicalSong(benchmark::State& state)
{
    static const Bytes bytes = typicalSong();
    prepareSong(state, bytes);
}
BENCHMARK(BM_PrepareTypicalSong)->Unit(benchmark::kMillisecond);

void BM_PrepareLargestSong(benchmark::State& state)
{
    static const Bytes bytes = largestSong();
    prepareSong(state, bytes);
}
BENCHMARK(BM_PrepareLargestSong)->Unit(benchmark::kMillisecond);

} // namespace
