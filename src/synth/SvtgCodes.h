#pragma once

#include <cstdint>
#include <cstring>

#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

// Attenuation codes: 20 bits, 0x10000 per octave (6.02 dB), 0 = full level,
// 0x100000 and above = silent. Pitch and cutoff codes: 0x10000 per octave.
inline constexpr std::int32_t kSilentCode = 0x100000;
inline constexpr std::int32_t kFloorCode = 0xFF000; // end of every decay and release
inline constexpr std::int32_t kPitchLimit = 0x80000; // eight octaves either way
inline constexpr int kBlockSize = 64;

// Linear gain of an attenuation code; straight line inside each octave.
constexpr float linearOfCode(std::int32_t code)
{
    if (code < 1)
        return 1.0f;
    if (code >= kSilentCode)
        return 0.0f;
    // 1 / (2^octave x 131071) per octave: a product in place of a division.
    constexpr float kScale[16] = {
        1.0f / 131071.0f,        1.0f / 262142.0f,        1.0f / 524284.0f,        1.0f / 1048568.0f,
        1.0f / 2097136.0f,       1.0f / 4194272.0f,       1.0f / 8388544.0f,       1.0f / 16777088.0f,
        1.0f / 33554176.0f,      1.0f / 67108352.0f,      1.0f / 134216704.0f,     1.0f / 268433408.0f,
        1.0f / 536866816.0f,     1.0f / 1073733632.0f,    1.0f / 2147467264.0f,    1.0f / 4294934528.0f};
    const float num = static_cast<float>(0x10000 + (0xFFFF - (code & 0xFFFF)));
    return num * kScale[code >> 16];
}

// linearOfCode of four codes at once, to the bit: 2^-octave is built as float
// bits instead of read from the table (kScale[o] is 1/131071 x 2^-o exactly).
inline f4 linearOfCodes(i4 code)
{
    const i4 num = 0x1FFFF - (code & 0xFFFF);
    const i4 bits = (127 - ((code >> 16) & 15)) << 23; // octaves 0-15; others are replaced below
    f4 power;
    std::memcpy(&power, &bits, sizeof power);
    const f4 v = __builtin_convertvector(num, f4) * (1.0f / 131071.0f) * power;
    const f4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const f4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    return code < 1 ? one : (code >= kSilentCode ? zero : v);
}

// Attenuation code of a linear gain (inverse of linearOfCode).
std::int32_t codeOfLinear(float x);

// Record level step (1/16 octave): s x 4096, 0 for negative, silent from 255.
constexpr std::int32_t codeOfStep(int s)
{
    if (s < 0)
        return 0;
    if (s >= 255)
        return kSilentCode;
    return s * 4096;
}

// Cents to pitch code (c x 65536 / 1200, truncated toward zero).
constexpr std::int32_t pitchOfCents(std::int32_t cents)
{
    const std::int64_t mag = (cents < 0 ? -static_cast<std::int64_t>(cents) : cents) * 458129845LL >> 23;
    return static_cast<std::int32_t>(cents < 0 ? -mag : mag);
}

constexpr std::int32_t centsOfPitch(std::int32_t code)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(code) * 75) >> 12);
}

constexpr int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Hundredths of a second (0 to 2000) to samples at the given rate.
std::int32_t samplesOfTime(int hundredths, float rate);

// Moves v toward t by at most r; returns true once v equals t.
template <typename T>
constexpr bool moveToward(T& v, T t, T r)
{
    if (v > t && v - t > r) {
        v -= r;
        return false;
    }
    if (v < t && t - v > r) {
        v += r;
        return false;
    }
    v = t;
    return true;
}

// Block timer shared by delays and meters: true once the timer has reached target.
constexpr bool advanceTimer(std::int32_t& timer, std::int32_t target)
{
    if (timer == target)
        return true;
    timer += kBlockSize;
    if (timer <= target)
        return false;
    timer = target;
    return true;
}

} // namespace tess::kvsyn::pelmar::svtg
