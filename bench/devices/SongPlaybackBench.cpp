// Song playback through the loopback output on the real clock: how late each
// message leaves against its due time over 10 s of a dense song, and how long
// the chase burst after a seek takes to go out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "devices/DeviceFactory.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/midi/MidiDevice.h"
#include "devices/sequencer/MidiDeviceApi.h"
#include "devices/sequencer/MidiMngr.h"
#include "model/CHead.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

namespace {

using tess::test::newEvent;

// 10 s at 120 bpm: sixteenths on 8 channels, a controller sweep on each,
// program changes every bar. About 300 messages a second.
std::unique_ptr<tess::CSmf> denseSong(uint32_t ticks)
{
    auto song = std::make_unique<tess::CSmf>();
    tess::discard(song->setHead(tess::CHead(0, 1, 480)), "bench");
    auto* track = new tess::CTrk;
    // 120 ticks are a sixteenth at 480 to the quarter. The callers ask for 9600 ticks: 20 beats,
    // or 10 s at 120 bpm.
    for (uint32_t t = 0; t < ticks; t += 120)
        for (uint8_t ch = 0; ch < 8; ++ch) {
            // Tick 360 on channel 2 gives 48 + 6 + 3 = 57. The off event at t + 100 uses the same
            // key and falls 20 ticks before the next note.
            const auto key = static_cast<uint8_t>(48 + ch * 3 + (t / 120) % 5);
            tess::discard(track->insertEvent(newEvent(t, 0x90, ch, key, 90)), "bench");
            tess::discard(track->insertEvent(newEvent(t + 100, 0x80, ch, key, 0)), "bench");
            tess::discard(track->insertEvent(newEvent(t, 0xB0, ch, 11, static_cast<uint8_t>((t / 30 + ch) % 128))), "bench");
            // Bank select, controllers 0 and 32, goes in ahead of the program change because in
            // MIDI it takes effect with the next program change.
            if (t % 1920 == 0) {
                tess::discard(track->insertEvent(newEvent(t, 0xB0, ch, 0, 0)), "bench");
                tess::discard(track->insertEvent(newEvent(t, 0xB0, ch, 32, 0)), "bench");
                tess::discard(track->insertEvent(newEvent(t, 0xC0, ch, static_cast<uint8_t>(t / 1920 + ch), 0)), "bench");
                // These leave controller state for a seek to restore. The last bar start before
                // tick 5000 is 3840, where controller 74 holds 2 + 74 = 76. The largest value in
                // 9600 ticks is 4 + 93 = 97, within seven bits.
                for (int cc : {7, 10, 71, 72, 73, 74, 91, 93})
                    tess::discard(track->insertEvent(newEvent(t, 0xB0, ch, static_cast<uint8_t>(cc),
                                                              static_cast<uint8_t>(t / 1920 + static_cast<uint32_t>(cc)))),
                                  "bench");
            }
        }
    tess::discard(song->push(track), "bench");
    return song;
}

// The order matters: the port is added before the backend is installed, the backend before the
// device is created and initialised, and the output is selected last. "Out" is the first port
// added, so it is chosen as index 0.
std::shared_ptr<tess::LoopbackMidi> loopbackOutput()
{
    auto loopback = tess::LoopbackMidi::create();
    loopback->addOutputPort("Out");
    tess::DeviceFactory::instance()->setMidiBackends({loopback});
    tess::discard(tess::MidiDevice::createInstance(), "bench");
    tess::discard(tess::MidiDevice::instance()->init(), "bench");
    static_cast<void>(tess::changeMidiOutPort(0));
    return loopback;
}

// The callback is a plain function without a context argument, so its flag has to be global. It is
// atomic because the waiting thread does nothing but sleep and poll, so the callback must arrive
// on another thread.
std::atomic<bool> g_stopped{false};
void onStop(int32_t)
{
    g_stopped = true;
}

void BM_DueVersusSentJitter(benchmark::State& state)
{
    auto loopback = loopbackOutput();
    tess::addSequencerStopCallback(&onStop);
    const auto song = denseSong(9600);
    for (auto _ : state) {
        // Clear the record and the flag before playback starts. A flag left over from an earlier
        // run would end the wait at once.
        loopback->clearSent("Out");
        g_stopped = false;
        tess::MidiMngr mngr(song.get(), nullptr);
        mngr.setSongEndTicks(9600);
        mngr.startPlay();
        // The polling interval delays noticing the stop, not the recorded send times.
        while (!g_stopped.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Lateness is send time minus due time, in microseconds. It is signed, so an early message
        // counts as negative and doesn't wrap. Records without a due time are left out, as are
        // messages that aren't three bytes long, such as program changes, and pitch bends.
        std::vector<int64_t> late;
        for (const auto& s : loopback->sent("Out"))
            if (s.time != 0 && s.bytes.size() == 3 && (s.bytes[0] & 0xF0) != 0xE0)
                late.push_back(static_cast<int64_t>(s.microseconds) - static_cast<int64_t>(s.time));
        std::sort(late.begin(), late.end());
        // The lookups below need at least one element.
        if (late.empty())
            continue;
        state.counters["messages"] = static_cast<double>(late.size());
        // Indexes into the sorted list: with 2000 messages the median is element 1000 and the 99th
        // percentile element 1980.
        state.counters["median_us"] = static_cast<double>(late[late.size() / 2]);
        state.counters["p99_us"] = static_cast<double>(late[late.size() * 99 / 100]);
        state.counters["max_us"] = static_cast<double>(late.back());
    }
    // Registration outlasts this function, so without this the callback would still be called
    // during later benchmarks.
    tess::clearSequencerStopCallbacks();
}
// One pass takes the song's ten seconds. Real time is reported because this thread sleeps through
// most of it and would show hardly any CPU time.
BENCHMARK(BM_DueVersusSentJitter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChaseBurstAfterSeek(benchmark::State& state)
{
    auto loopback = loopbackOutput();
    const auto song = denseSong(9600);
    for (auto _ : state) {
        loopback->clearSent("Out");
        tess::MidiMngr mngr(song.get(), nullptr);
        mngr.setSongEndTicks(9600);
        // Tick 5000 lies between the sixteenths at 4920 and 5040, so no note starts on it.
        static_cast<void>(mngr.setPlayArea(5000, 5000));
        mngr.startPlay();
        // 300 ms are 288 ticks at this tempo, enough for the burst and a few notes after it.
        // Playback is stopped before the record is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mngr.stopPlay(tess::MidiMngr::kStopAsked);
        // The chase goes out with the first event after the seek, all due at
        // the first play time: from its first record to its last.
        const auto sent = loopback->sent("Out");
        // Finds the first nonzero due time, which the whole burst shares. If there is none, t0
        // stays 0, nothing matches below and both counters report 0.
        uint64_t t0 = 0;
        for (const auto& s : sent)
            if (s.time != 0) {
                t0 = s.time;
                break;
            }
        uint64_t first = 0, last = 0;
        size_t count = 0;
        for (const auto& s : sent)
            if (s.time == t0 && t0 != 0) {
                if (!count)
                    first = s.microseconds;
                last = s.microseconds;
                ++count;
            }
        state.counters["burst_records"] = static_cast<double>(count);
        // Measures from the first matching record to the last, so a single record gives 0.
        state.counters["burst_us"] = static_cast<double>(last - first);
    }
}
BENCHMARK(BM_ChaseBurstAfterSeek)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
