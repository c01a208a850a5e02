#pragma once
// Song sequencer tests: a microsecond clock that a driver thread moves twice
// as fast as real time, small songs built by hand, and helpers over
// what the loopback output recorded.
#include "DeviceTestSupport.h"

#include <chrono>
#include <thread>

#include "model/CHead.h"
#include "model/CSmf.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

namespace tess::test {

inline std::atomic<uint64_t> g_fakeMicros{1000000};

inline uint64_t fakeMicros()
{
    return g_fakeMicros.load();
}

class FakeMicroClock {
public:
    FakeMicroClock()
    {
        setMicrosecondSource(&fakeMicros);
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                g_fakeMicros.fetch_add(200);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    }
    ~FakeMicroClock()
    {
        m_stop = true;
        m_thread.join();
        setMicrosecondSource(nullptr);
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A one-track song at 480 ticks per quarter.
inline std::unique_ptr<CSmf> makeSong(const std::vector<CEvnt*>& events)
{
    auto song = std::make_unique<CSmf>();
    discard(song->setHead(CHead(0, 1, 480)), "fixture");
    auto* track = new CTrk;
    for (CEvnt* e : events)
        discard(track->insertEvent(e), "fixture");
    discard(song->push(track), "fixture");
    return song;
}

// Waits (real time) until pred holds; false after the limit, which only ends
// a hang: a busy machine can play a few seconds of music far slower.
template <class Pred>
bool waitFor(Pred pred, int limitMs = 120000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool isNote(const std::vector<uint8_t>& b, uint8_t kind)
{
    return b.size() == 3 && (b[0] & 0xF0) == kind;
}

// True when every note-on is followed by its note-off or an all-notes-off
// (or all-sound-off) of its channel.
inline bool noNoteLeftSounding(const std::vector<LoopbackMidi::Sent>& sent)
{
    int held[16][128] = {};
    for (const auto& s : sent) {
        const auto& b = s.bytes;
        if (b.size() < 2)
            continue;
        const int ch = b[0] & 0x0F;
        if (isNote(b, 0x90) && b[2] > 0)
            held[ch][b[1]] = 1;
        else if (isNote(b, 0x80) || (isNote(b, 0x90) && b[2] == 0))
            held[ch][b[1]] = 0;
        else if ((b[0] & 0xF0) == 0xB0 && b.size() == 3 && (b[1] == 0x78 || b[1] == 0x7B))
            for (auto& k : held[ch])
                k = 0;
    }
    for (auto& ch : held)
        for (int k : ch)
            if (k)
                return false;
    return true;
}

} // namespace tess::test
