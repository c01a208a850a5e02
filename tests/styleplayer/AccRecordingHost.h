#pragma once
// A host that records everything the engine sends, as readable lines:
//   "90 3C 64"        short message (status with channel, data)
//   "P 02 01 42 7F 40" parameter change (address, data bytes)
//   "X 43 73 ..."     system exclusive payload
//   "T 500000"        tempo, "N 0" notification
#include "styleplayer/AccChannels.h"
#include "styleplayer/AccEngineState.h"
#include "styleplayer/AccHost.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tess::test {

class AccRecordingHost : public AccHost {
public:
    AccRecordingHost() { acc_SetHost(this); }
    ~AccRecordingHost() override { acc_SetHost(nullptr); }

    std::vector<std::string> lines;
    // Mixer filter: verdict and replacement values.
    AccMixerVerdict verdict = AccMixerVerdict::Keep;
    uint8_t replace[3] = {0, 0, 0};
    bool sequenceMode = false;

    AccMixerVerdict filterMixerEvent(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t* o1, uint8_t* o2,
                                     uint8_t* o3) override
    {
        *o1 = replace[0];
        *o2 = replace[1];
        *o3 = replace[2];
        return verdict;
    }
    void sendShortMessage(uint8_t st, uint8_t ch, uint8_t d1, uint8_t d2) override
    {
        char b[32];
        if (st == 0xC0 || st == 0xD0)
            std::snprintf(b, sizeof b, "%02X %02X", st | ch, d1);
        else
            std::snprintf(b, sizeof b, "%02X %02X %02X", st | ch, d1, d2);
        lines.emplace_back(b);
    }
    void sendSysEx(const uint8_t* p, uint32_t n) override
    {
        std::string s = "X";
        for (uint32_t i = 0; i < n; ++i)
            s += hex(p[i]);
        lines.push_back(s);
    }
    void sendParameterChange(uint8_t h, uint8_t m, uint8_t l, const uint8_t* d, uint32_t n) override
    {
        // Appended piece by piece: GCC 12 at -O3 reports a false overlap
        // (-Wrestrict) for a literal + string prepend.
        std::string s = "P";
        s += hex(h);
        s += hex(m);
        s += hex(l);
        for (uint32_t i = 0; i < n; ++i)
            s += hex(d[i]);
        lines.push_back(s);
    }
    bool isSongSequenceMode() override { return sequenceMode; }
    void setTempo(uint32_t t) override { lines.push_back("T " + std::to_string(t)); }
    void notifyStylePlay(uint8_t section) override { lines.push_back("S " + std::to_string(section)); }
    void notify(uint32_t code) override { lines.push_back("N " + std::to_string(code)); }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

private:
    static std::string hex(uint8_t v)
    {
        char b[4];
        std::snprintf(b, sizeof b, " %02X", v);
        return b;
    }
};

// The engine's channels freshly reset (no style).
inline void resetChannels()
{
    g_acc = AccEngine{};
    for (uint8_t m = 8; m <= 15; ++m)
        acc_InitOutputChannel(g_acc.outs[m - 8], m);
    for (uint8_t i = 0; i < 32; ++i)
        acc_ResetPartChannel(g_acc.parts[i], uint8_t(i % 16));
}

// A 65-byte table for one part: range parameters in all three ranges.
inline std::vector<uint8_t> table(uint8_t src, uint8_t dst, uint8_t ntr, uint8_t ntt, uint8_t highKey, uint8_t lo,
                                  uint8_t hi, uint8_t rtr = 1)
{
    std::vector<uint8_t> t(kCtb2RecordSize, 0);
    t[0] = 'C', t[1] = 't', t[2] = 'b', t[3] = '2';
    t[7] = kCtb2DataLength;
    t[ctb::kSrcCh] = src;
    t[ctb::kDstCh] = dst;
    t[ctb::kEditable] = 0x80;
    t[19] = 0x0F, t[20] = 0xFF;
    t[21] = 0x07, t[22] = t[23] = t[24] = t[25] = 0xFF;
    t[ctb::kSrcRoot] = 0;
    t[ctb::kSrcType] = 2;
    t[ctb::kMidLow] = 0;
    t[ctb::kMidHigh] = 127;
    for (int r = 0; r < 3; ++r) {
        uint8_t* b = t.data() + ctb::kRange0 + 6 * r;
        b[0] = ntr, b[1] = ntt, b[2] = highKey, b[3] = lo, b[4] = hi, b[5] = rtr;
    }
    return t;
}

// Binds a table to part channel `src` under a chord.
inline AccPartChannel& bindPart(const std::vector<uint8_t>& t, uint8_t root, uint8_t type)
{
    AccPartChannel& p = g_acc.parts[t[ctb::kSrcCh]];
    acc_BindCtb2(p, t.data(), nullptr);
    p.bRoot = root, p.bType = type, p.bBassRoot = root, p.bBassType = type;
    acc_EvalPartMute(p);
    return p;
}

} // namespace tess::test
