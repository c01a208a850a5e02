// Reading and writing a song of about 768,000 bytes: 16 tracks of notes under
// running status with controllers, pitch bends, SysEx and meta events.
#include "model/CSmf.h"
#include "support/EventBuilders.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using tess::CEvnt;
using tess::CSmf;
using tess::CTrk;
using tess::test::newEvent;

// A song of `steps` rows: every row adds a note to each of the 16 tracks.
std::vector<uint8_t> makeSong(uint32_t steps)
{
    CSmf smf;
    discard(smf.setHead(tess::CHead(1, 16, 480)), "bench");
    std::vector<CTrk*> tracks;
    for (int i = 0; i < 16; ++i) {
        // The vector keeps plain pointers for filling the tracks later. The song receives the same
        // pointers through push, and nothing here deletes them.
        tracks.push_back(new CTrk);
        discard(smf.push(tracks.back()), "bench");
    }
    // Starts after the 0xF0, which is set as the event's status below, but includes the closing
    // 0xF7.
    const uint8_t xg[] = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x07, 0x01, 0xF7};
    for (uint32_t step = 0; step < steps; ++step) {
        for (uint8_t ch = 0; ch < 16; ++ch) {
            CTrk* trk = tracks[ch];
            const uint32_t t = step * 120;
            // Stays within 36 to 95: step 10 on channel 3 gives 73 % 60 = 13, so note 49.
            const uint8_t note = uint8_t(36 + (step * 7 + ch) % 60);
            discard(trk->insertEvent(newEvent(t, 0x90, ch, note, 100)), "bench");
            // The note off is a note on with velocity 0. The status byte stays the same from one
            // note event to the next, which is what lets running status leave it out. It is also
            // inserted before the controller at t + 10, so the calls within a row are not in time
            // order.
            discard(trk->insertEvent(newEvent(t + 60, 0x90, ch, note, 0)), "bench");
            if (step % 8 == 0)
                discard(trk->insertEvent(newEvent(t + 10, 0xB0, ch, 11, uint8_t(step % 128))), "bench");
            // Runs on multiples of 16 only, so the last data byte alternates between 64 and 80.
            if (step % 16 == 0)
                discard(trk->insertEvent(newEvent(t + 20, 0xE0, ch, 0, uint8_t(64 + step % 32))), "bench");
            // Every 64 rows each track gets one SysEx and one marker at the same tick.
            if (step % 64 == 0) {
                auto* sysEx = new CEvnt;
                discard(sysEx->setStatus(0xF0), "bench");
                discard(sysEx->setTime(t + 30), "bench");
                discard(sysEx->setData(xg, sizeof xg), "bench");
                discard(trk->insertEvent(sysEx), "bench");
                auto* marker = new CEvnt;
                discard(marker->setStatus(0xFF), "bench");
                discard(marker->setMetaType(0x06), "bench");
                discard(marker->setTime(t + 30), "bench");
                discard(marker->setData(reinterpret_cast<const uint8_t*>("Main A"), 6), "bench");
                discard(trk->insertEvent(marker), "bench");
            }
        }
    }
    // Comes after the last insertion, so the end mark closes the complete track.
    for (CTrk* trk : tracks)
        discard(trk->setEndOfTrack(), "bench");
    std::vector<uint8_t> bytes;
    discard(smf.writeToBytes(bytes), "bench");
    return bytes;
}

// About 768,000 bytes: scaled from a small sample.
std::vector<uint8_t> makeTargetSong()
{
    constexpr double kTarget = 768000;
    // The rarest events recur every 64 rows, so 1024 rows hold 16 whole cycles and give a fair
    // average. At 120 bytes a row, for example, the target would take 768000 / 120 = 6400 rows.
    // The header's bytes are spread over the rows too, so the size is close to the target but not
    // exact.
    const double perStep = double(makeSong(1024).size()) / 1024;
    return makeSong(uint32_t(kTarget / perStep));
}

const std::vector<uint8_t>& song()
{
    // Made once and shared by the three benchmarks, because it means composing and writing two
    // songs.
    static const std::vector<uint8_t> bytes = makeTargetSong();
    return bytes;
}

void BM_ReadSmf(benchmark::State& state)
{
    const auto& bytes = song();
    size_t events = 0;
    // Lives outside the loop so that the old image can be released while the clock is stopped.
    std::unique_ptr<CSmf> smf;
    for (auto _ : state) {
        // The previous image's destruction is not reading.
        state.PauseTiming();
        smf.reset();
        state.ResumeTiming();
        smf = std::make_unique<CSmf>();
        if (smf->readFromBytes(bytes) != tess::kOk)
            state.SkipWithError("read failed");
        // Reset in each pass, so the counter shows the events of one song.
        events = 0;
        for (const CTrk* t : smf->getTracks())
            events += t->getCount();
        benchmark::DoNotOptimize(events);
    }
    state.counters["bytes"] = double(bytes.size());
    state.counters["events"] = double(events);
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSmf)->Unit(benchmark::kMillisecond);

void BM_WriteSmf(benchmark::State& state)
{
    CSmf smf;
    discard(smf.readFromBytes(song()), "bench");
    // Kept across passes, so its storage can be reused and the figure is less about allocation
    // than about writing.
    std::vector<uint8_t> out;
    for (auto _ : state) {
        discard(smf.writeToBytes(out), "bench");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteSmf)->Unit(benchmark::kMillisecond);

// The song is local to the loop body, so its destruction is timed. Set against BM_ReadSmf, this
// shows roughly what the teardown costs.
void BM_ReadAndDestroySmf(benchmark::State& state)
{
    const auto& bytes = song();
    for (auto _ : state) {
        CSmf smf;
        discard(smf.readFromBytes(bytes), "bench");
        benchmark::DoNotOptimize(smf.getTracks().data());
    }
}
BENCHMARK(BM_ReadAndDestroySmf)->Unit(benchmark::kMillisecond);

} // namespace
