#pragma once
// Result codes: 0 is success; a failing step returns 0x80000000 plus its step
// number; a caller that fails because a callee failed shifts the callee's code
// left (4 bits, or 8 where a step says so) and adds its own step, so the hex
// digits read as the path of steps from the outside in. Everything is computed
// in 32 bits: the oldest digits fall off the top.
#include <cstdint>

namespace tess {

using Result = uint32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kFailBit = 0x80000000u;

// The code of a step that fails on its own.
constexpr Result fail(uint32_t step) noexcept
{
    return kFailBit | step;
}

// The code of a step that fails because a callee returned `inner`.
constexpr Result nest(Result inner, uint32_t step) noexcept
{
    return static_cast<Result>(inner << 4) | kFailBit | step;
}

// The same with the 8-bit shift that some steps use.
constexpr Result nest8(Result inner, uint32_t step) noexcept
{
    return static_cast<Result>(inner << 8) | kFailBit | step;
}

constexpr bool failed(Result r) noexcept
{
    return r != kOk;
}

} // namespace tess
