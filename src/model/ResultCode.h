#pragma once
// Result codes: 0 is success; a failing step returns 0x80000000 plus its step
// number; a caller that fails because a callee failed shifts the callee's code
// left (4 bits, or 8 where a step says so) and adds its own step, so the hex
// digits read as the path of steps from the outside in. Everything is computed
// in 32 bits: the oldest digits fall off the top.
//
// `Result` cannot be ignored: a call whose code is dropped does not compile
// (-Werror=unused-result). Where a caller really has nothing to do with a
// failure it says so, with a one-word reason:
//     tess::discard(track->sortByTime(), "best-effort");
// A cast to void is not the way to drop a result.
//
// Out of memory: running out of memory is a failure code like any other and
// never leaves a function that returns a Result as an exception: our objects
// are made with `new (std::nothrow)` and checked, and where a standard
// container or the pool may throw std::bad_alloc, the nearest function that
// returns a Result catches it (`noMemory` below) and returns its own code,
// its owners having freed what was half built.
#include <cstdint>
#include <new>

namespace tess {

// The 32-bit code itself, in a type the compiler will not let a caller drop.
// It converts to and from uint32_t so that codes compare with hex literals and
// go through switch, shifts and masks unchanged.
struct [[nodiscard]] Result {
    uint32_t code = 0;

    constexpr Result() noexcept = default;
    constexpr Result(uint32_t c) noexcept : code(c) {} // NOLINT: implicit on purpose
    constexpr operator uint32_t() const noexcept { return code; } // NOLINT
};

inline constexpr Result kOk = 0u;
inline constexpr uint32_t kFailBit = 0x80000000u;

// The code of a step that fails on its own.
constexpr Result fail(uint32_t step) noexcept
{
    return kFailBit | step;
}

// The code of a step that fails because a callee returned `inner`.
constexpr Result nest(Result inner, uint32_t step) noexcept
{
    return static_cast<uint32_t>(inner.code << 4) | kFailBit | step;
}

// The same with the 8-bit shift that some steps use.
constexpr Result nest8(Result inner, uint32_t step) noexcept
{
    return static_cast<uint32_t>(inner.code << 8) | kFailBit | step;
}

// Two failures reported in one code, their bits ORed (a step that fails after
// an earlier failure was already recorded keeps both).
constexpr Result merge(Result earlier, Result later) noexcept
{
    return earlier.code | later.code;
}

constexpr bool failed(Result r) noexcept
{
    return r.code != 0;
}

// Runs `body` (returning a Result) and turns a std::bad_alloc thrown inside it
// into `code`, the caller's own no-memory code.
template <class Body>
Result noMemory(Result code, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return code;
    }
}

// Why a result is deliberately dropped, in one word ("best-effort",
// "cleanup", "unchecked", ...); a reason with a space does not compile.
struct DiscardReason {
    const char* word;
    consteval DiscardReason(const char* w) : word(w) // NOLINT: implicit on purpose
    {
        for (const char* p = w; *p; ++p)
            if (*p == ' ')
                throw "a discard reason is one word";
    }
};

// Drops a result on purpose; grep for `discard(` to find every such place.
constexpr void discard(Result, DiscardReason) noexcept {}

} // namespace tess
