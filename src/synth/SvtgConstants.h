#pragma once

#include <array>
#include <cstdint>

#include "synth/SvtgCodes.h"

namespace tess::kvsyn::pelmar {

// Packed rate value a (1 .. 0xFFFFF): ((~a & 0xFFFF) + 65536) / (2^(bits 16..20) x 131071);
// 1.0 below 1, 0 from 0xFFFFF.
constexpr float decodePackedRate(std::int32_t a)
{
    if (a < 1)
        return 1.0f;
    if (a >= 0xFFFFF)
        return 0.0f;
    const std::int32_t mant = (~a & 0xFFFF) + 65536;
    const std::int32_t shift = (a >> 16) & 0x1F;
    return static_cast<float>(mant) / (static_cast<float>(1 << shift) * 131071.0f);
}

inline constexpr float kMinRateFactor = decodePackedRate(0x000FF000);
inline constexpr float kRateSlope = (kMinRateFactor - 1.0f) / 1044480.0f;

// Linear level of the silence code 0xFF000 and the full-range slope g of the
// amplitude envelope: (linear(0xFF000) - 1) / 0xFF000.
inline constexpr float kFloorLinear = svtg::linearOfCode(svtg::kFloorCode);
inline constexpr float kFullRangeSlope = (kFloorLinear - 1.0f) / static_cast<float>(svtg::kFloorCode);

// Interpolation record i: {1 - i/1024, i/1024, 0, 0}, indexed by the
// oscillator's 15-bit fraction >> 5.
struct InterpRecord {
    float w0, w1, pad0, pad1;
};

constexpr std::array<InterpRecord, 1024> buildInterpolationTable()
{
    std::array<InterpRecord, 1024> t{};
    for (int i = 0; i < 1024; ++i)
        t[i] = {static_cast<float>(32768 - 32 * i) / 32768.0f, static_cast<float>(32 * i) / 32768.0f, 0.0f, 0.0f};
    return t;
}

inline constexpr std::array<InterpRecord, 1024> kInterpolationTable = buildInterpolationTable();

} // namespace tess::kvsyn::pelmar
