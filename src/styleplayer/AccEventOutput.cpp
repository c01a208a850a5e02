#include "styleplayer/AccEventOutput.h"

#include "styleplayer/AccEngineState.h"
#include "styleplayer/AccHost.h"

#include <algorithm>

namespace tess {

namespace {

AccHost* s_host = nullptr;

constexpr uint32_t kTempoMin = 120000, kTempoMax = 12000000;

bool formatOk(uint32_t a, uint32_t b) noexcept
{
    return a == 4 && b == 16;
}

} // namespace

void acc_SetHost(AccHost* host) noexcept
{
    s_host = host;
}

AccHost* acc_Host() noexcept
{
    return s_host;
}

void acc_SendEvent(uint32_t w, uint32_t a, uint32_t b) noexcept
{
    if (!formatOk(a, b) || !s_host)
        return;
    const uint8_t s = uint8_t(w >> 24), d1 = uint8_t(w >> 16), d2 = uint8_t(w >> 8), d3 = uint8_t(w);
    if (s < 0x40) {
        s_host->sendParameterChange(s, d1, d2, &d3, 1);
        return;
    }
    const uint8_t hi = s & 0xF0;
    if (hi >= 0x90 && hi <= 0xE0)
        s_host->sendShortMessage(hi, s & 0x0F, d1, d2);
}

void acc_SendEventBlock(const uint32_t* words, uint32_t n, uint32_t a, uint32_t b) noexcept
{
    if (!formatOk(a, b) || n == 0 || !words)
        return;
    n = std::min<uint32_t>(n, 255);
    bool consecutive = !(words[0] & 0x80000000u);
    for (uint32_t i = 1; i < n && consecutive; ++i)
        consecutive = (words[i] >> 8) == (words[i - 1] >> 8) + 1;
    if (!consecutive || !s_host) {
        for (uint32_t i = 0; i < n; ++i)
            acc_SendEvent(words[i]);
        return;
    }
    uint8_t data[255];
    for (uint32_t i = 0; i < n; ++i)
        data[i] = uint8_t(words[i]);
    s_host->sendParameterChange(uint8_t(words[0] >> 24), uint8_t(words[0] >> 16), uint8_t(words[0] >> 8), data, n);
}

void acc_SendPartParam(uint8_t selector, uint8_t channel, uint8_t value) noexcept
{
    if (selector < 0x60 || selector > 0x62 || !s_host)
        return;
    const uint8_t payload[9] = {0x43, 0x73, 0x01, 0x52, 0x33, uint8_t(channel & 0x7F), selector, 0x00,
                                uint8_t(value & 0x7F)};
    s_host->sendSysEx(payload, sizeof payload);
}

uint32_t acc_StyleTempo() noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    return s && s->dwTotalSize ? s->dwTempo : 500000;
}

uint32_t acc_TempoRatio(uint32_t a, uint32_t b) noexcept
{
    if (a == 0 || a == b)
        return 0x10000;
    const uint32_t whole = b / a, rest = b % a;
    const uint32_t f1 = uint32_t(uint64_t(rest) * 256 / a);
    const uint32_t f2 = uint32_t(uint64_t(uint64_t(rest) * 256 % a) * 256 / a);
    return (whole << 16) | (f1 & 0xFF) << 8 | (f2 & 0xFF);
}

uint32_t acc_ScaleTempo(uint32_t t, uint32_t f) noexcept
{
    uint64_t v = t;
    if (f != 0x10000)
        v = uint64_t(t) * f >> 16;
    return uint32_t(std::clamp<uint64_t>(v, kTempoMin, kTempoMax));
}

uint32_t acc_StyleTempoEvent(uint32_t t) noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    if (!s || s->dwVoiceTempo == 0)
        return t;
    return acc_ScaleTempo(s->dwVoiceTempo, acc_TempoRatio(s->dwTempo, t));
}

} // namespace tess
