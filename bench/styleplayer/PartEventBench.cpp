// A dense section's notes through transposition and output: 16 parts, each
// a chord-following channel table, notes on and off under a changing chord.
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccHost.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace tess;

// Each override only increments a counter, so the benchmark's time is spent in the engine and not
// in output.
class CountingHost : public AccHost {
public:
    uint64_t messages = 0;
    void sendShortMessage(uint8_t, uint8_t, uint8_t, uint8_t) override { ++messages; }
    void sendSysEx(const uint8_t*, uint32_t) override { ++messages; }
    void sendParameterChange(uint8_t, uint8_t, uint8_t, const uint8_t*, uint32_t) override { ++messages; }
};

// Resets the engine, then binds one channel table to each of the first 16 parts. Binding passes
// raw pointers into the tables' buffers, so the caller must keep the returned vector alive while
// the parts are in use.
std::vector<std::vector<uint8_t>> bindSixteenParts()
{
    g_acc = AccEngine{};
    for (uint8_t m = 8; m <= 15; ++m)
        acc_InitOutputChannel(g_acc.outs[m - 8], m);
    // All 32 parts are reset, with channels repeating after 16: parts 0 and 16 both get channel 0.
    for (uint8_t i = 0; i < 32; ++i)
        acc_ResetPartChannel(g_acc.parts[i], uint8_t(i % 16));
    std::vector<std::vector<uint8_t>> tables;
    for (uint8_t ch = 0; ch < 16; ++ch) {
        std::vector<uint8_t> t(kCtb2RecordSize, 0);
        std::memcpy(t.data(), "Ctb2", 4);
        t[7] = kCtb2DataLength;
        t[ctb::kSrcCh] = ch;
        t[ctb::kDstCh] = uint8_t(8 + ch % 8);
        t[ctb::kEditable] = 0x80;
        t[19] = 0x0F, t[20] = 0xFF, t[21] = 0x07;
        t[22] = t[23] = t[24] = t[25] = 0xFF;
        t[ctb::kSrcType] = 2;
        t[ctb::kMidHigh] = 127;
        // Varies the pair by channel: 4 gives ntr 0 and ntt 4, 7 gives 1 and 7, 12 gives 0 and 1,
        // while 5 takes the fixed pair 2 and 0.
        const uint8_t ntr = ch % 3 == 2 ? 2 : ch % 2, ntt = ch % 3 == 2 ? 0 : uint8_t(ch % 11);
        // The three six-byte ranges are filled alike, so the range a note falls in does not change
        // its treatment.
        for (int r = 0; r < 3; ++r) {
            uint8_t* b = t.data() + ctb::kRange0 + 6 * r;
            b[0] = ntr, b[1] = ntt, b[2] = 7, b[3] = 24, b[4] = 108, b[5] = 1;
        }
        tables.push_back(t);
    }
    for (uint8_t ch = 0; ch < 16; ++ch)
        acc_BindCtb2(g_acc.parts[ch], tables[ch].data(), nullptr);
    acc_SetChordAll(0x22000800u | 9u); // A minor
    g_acc.state.bPlay = kAccOn;
    return tables;
}

// Rotates through the 16 parts while the note moves by 7 within 36 to 95. As 7 and 60 share no
// factor, all 60 notes occur before one repeats, and a part and note pair recurs only after 240
// rounds.
void BM_StyleNoteThroughTranspositionAndOutput(benchmark::State& state)
{
    CountingHost host;
    acc_SetHost(&host);
    const auto tables = bindSixteenParts();
    uint32_t i = 0;
    for (auto _ : state) {
        AccPartChannel& p = g_acc.parts[i % 16];
        const uint8_t note = uint8_t(36 + (i * 7) % 60);
        acc_PartNoteOn(p, note, 100);
        // Released in the same round on the same part, so held notes do not pile up as the run
        // goes on.
        acc_PartNoteOff(p, note);
        ++i;
    }
    // Two style events per iteration: the note-on and its note-off.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    // `host` is local, so the engine must drop its pointer before the function returns.
    acc_SetHost(nullptr);
}
BENCHMARK(BM_StyleNoteThroughTranspositionAndOutput);

} // namespace
