#pragma once
// Event output: packed 32-bit event words and their senders, the part
// parameter message and the tempo scaling of style tempo events.
//
// Word layout: bits 31-24 a status 0x90-0xEF (channel in bits 27-24) or an
// XG address high 0x00-0x3F; bits 23-16 data 1 / address mid; bits 15-8
// data 2 / address low; bits 7-0 the parameter change's data byte.
#include <cstdint>

namespace tess {

// Every caller passes the format pair (4, 16); any other pair sends nothing.
void acc_SendEvent(uint32_t word, uint32_t a = 4, uint32_t b = 16) noexcept;
void acc_SendEventBlock(const uint32_t* words, uint32_t count, uint32_t a = 4, uint32_t b = 16) noexcept;
void acc_SendPartParam(uint8_t selector, uint8_t channel, uint8_t value) noexcept;

uint32_t acc_StyleTempo() noexcept;
uint32_t acc_TempoRatio(uint32_t a, uint32_t b) noexcept;
uint32_t acc_ScaleTempo(uint32_t t, uint32_t f) noexcept;
// A style tempo event as it is sent (mapped to the voice tempo when set).
uint32_t acc_StyleTempoEvent(uint32_t t) noexcept;

constexpr uint32_t accShortWord(uint8_t status, uint8_t d1, uint8_t d2 = 0) noexcept
{
    return uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8;
}
constexpr uint32_t accParamWord(uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v) noexcept
{
    return uint32_t(hh) << 24 | uint32_t(mm) << 16 | uint32_t(ll) << 8 | v;
}
inline void accSendControl(uint8_t ch, uint8_t cc, uint8_t v) noexcept
{
    acc_SendEvent(accShortWord(uint8_t(0xB0 | (ch & 0x0F)), cc, v));
}

} // namespace tess
