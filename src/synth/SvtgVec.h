#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar::svtg {

// Four lanes, one per voice of a mixing group (GCC/Clang vector extension).
using f4 = float __attribute__((vector_size(16)));
using i4 = std::int32_t __attribute__((vector_size(16)));

inline f4 vmin(f4 a, f4 b) { return a < b ? a : b; }
inline f4 vmax(f4 a, f4 b) { return a > b ? a : b; }
inline float hsum(f4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// {hsum(a), hsum(b), hsum(c), hsum(d)} by a transpose, for four frames at once.
inline f4 hsum4(f4 a, f4 b, f4 c, f4 d)
{
    const f4 ab = __builtin_shufflevector(a, b, 0, 4, 1, 5) + __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const f4 cd = __builtin_shufflevector(c, d, 0, 4, 1, 5) + __builtin_shufflevector(c, d, 2, 6, 3, 7);
    return __builtin_shufflevector(ab, cd, 0, 1, 4, 5) + __builtin_shufflevector(ab, cd, 2, 3, 6, 7);
}

} // namespace tess::kvsyn::pelmar::svtg
