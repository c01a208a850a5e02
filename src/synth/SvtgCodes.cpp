/*
 * Converts linear gains to attenuation codes and times to sample counts.
 */
#include "synth/SvtgCodes.h"

#include <algorithm>

namespace tess::kvsyn::pelmar::svtg {

std::int32_t codeOfLinear(float x)
{
    if (x >= 1.0f)
        return 0;
    const float v = x * 131071.0f;
    if (!(v >= 2.0f)) // also catches NaN
        return 0xFFFFF;
    std::int32_t iv = static_cast<std::int32_t>(v);
    int k = 0;
    // Takes at most 15 doublings, since iv is at least 2 here.
    while (iv < 0x10000) {
        iv <<= 1;
        ++k;
    }
    // For x = 0.5, v is 65535.5 and k is 1, so scaled is 0x1FFFF and the code 0x10000.
    const auto scaled = static_cast<std::int32_t>(static_cast<float>(1 << k) * v);
    return (k << 16) | (~scaled & 0xFFFF);
}

std::int32_t samplesOfTime(int hundredths, float rate)
{
    const int t = std::clamp(hundredths, 0, 2000);
    return static_cast<std::int32_t>(t * 0.01 * static_cast<double>(rate));
}

} // namespace tess::kvsyn::pelmar::svtg
