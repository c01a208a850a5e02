/*
 * Turns 7-bit controller values and scaled levels into attenuations. Three tables (level,
 * amplitude and cap) are filled once at program start by interpolating between anchor points, and
 * their lookup functions clamp the index before reading; the other two conversions are computed on
 * every call. The tables are dynamically initialised, so a static initialiser elsewhere must not
 * depend on these lookups.
 */
#include "synth/control/ControlTables.h"

#include <array>
#include <cmath>

namespace tess::kvsyn::pelmar {

namespace {

struct Anchor {
    double x, y;
};

// Straight lines between anchors on a log2 x axis (x > 0).
template <int N>
double logInterp(const Anchor (&a)[N], double x)
{
    // Values outside the anchors take the nearest end, with no extrapolation: level 255 lies past
    // the last anchor at 253 and gives 0.
    if (x <= a[0].x)
        return a[0].y;
    for (int k = 1; k < N; ++k) {
        if (x <= a[k].x) {
            // Equal ratios of x give equal steps of y: for x = 3 between (2, 206) and (4, 182), t
            // is 0.585 and the result 191.96, which buildLevel rounds to 192.
            const double t = (std::log2(x) - std::log2(a[k - 1].x)) / (std::log2(a[k].x) - std::log2(a[k - 1].x));
            return a[k - 1].y + (a[k].y - a[k - 1].y) * t;
        }
    }
    return a[N - 1].y;
}

std::array<std::int16_t, 256> buildLevel()
{
    static constexpr Anchor kA[] = {{1, 225}, {2, 206}, {4, 182},  {8, 155},
                                    {16, 126}, {32, 95}, {64, 64}, {128, 32}, {253, 0}};
    std::array<std::int16_t, 256> t{};
    // Set apart from the curve, which would clamp index 0 to the first anchor and give 225.
    t[0] = 257;
    for (int i = 1; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::lround(logInterp(kA, i)));
    return t;
}

// Row 0 and row 32 anchors of A; other rows below 64 scale between them and 0.
double amplitudeRow0(int v)
{
    static constexpr Anchor kA[] = {{1, 0}, {32, 13}, {64, 32}, {96, 64}, {126, 193}, {127, 257}};
    return v <= 1 ? 0.0 : logInterp(kA, v);
}
double amplitudeRow32(int v)
{
    static constexpr Anchor kA[] = {{1, 0}, {32, 12}, {64, 29}, {96, 57}, {126, 121}, {127, 128}};
    return v <= 1 ? 0.0 : logInterp(kA, v);
}

std::array<std::uint16_t, 257> buildCap()
{
    // 254 through entry 26, 253 for 27 to 31, then falling between the anchors.
    static constexpr Anchor kA[] = {{31, 253}, {64, 242}, {128, 204}, {192, 158}, {256, 121}};
    std::array<std::uint16_t, 257> t{};
    for (int i = 0; i < 257; ++i)
        t[static_cast<std::size_t>(i)] =
            static_cast<std::uint16_t>(i <= 26 ? 254 : (i <= 31 ? 253 : std::lround(logInterp(kA, i))));
    return t;
}

const std::array<std::int16_t, 256> kLevel = buildLevel();

std::int32_t computeAmplitudeControl(int depth, int value)
{
    if (depth == 64 || value <= 1)
        return 0;
    // Depth 96 folds to row 32, so value 127 gives -128. Depth 127 folds to row 1, not 0, so its
    // strongest result is -253 against +257 at depth 0.
    const int d = depth < 64 ? depth : 128 - depth; // mirror row
    double y;
    if (d <= 32)
        y = amplitudeRow0(value) + (amplitudeRow32(value) - amplitudeRow0(value)) * d / 32.0;
    else
        y = amplitudeRow32(value) * (64 - d) / 32.0;
    const auto r = static_cast<std::int32_t>(std::lround(y));
    return depth < 64 ? r : -r;
}

// A is read on every controller message: built once.
std::array<std::int16_t, 128 * 128> buildAmplitude()
{
    std::array<std::int16_t, 128 * 128> t{};
    for (int d = 0; d < 128; ++d)
        for (int v = 0; v < 128; ++v)
            t[static_cast<std::size_t>(d * 128 + v)] = static_cast<std::int16_t>(computeAmplitudeControl(d, v));
    return t;
}

const std::array<std::int16_t, 128 * 128> kAmplitude = buildAmplitude();
const std::array<std::uint16_t, 257> kCap = buildCap();

} // namespace

std::int32_t levelAttenuation(int scaled)
{
    return kLevel[static_cast<std::size_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled))];
}

std::int32_t amplitudeControl(int depth, int value)
{
    depth = depth < 0 ? 0 : (depth > 127 ? 127 : depth);
    value = value < 0 ? 0 : (value > 127 ? 127 : value);
    return kAmplitude[static_cast<std::size_t>(depth * 128 + value)];
}

std::uint8_t sendAttenuation(int value)
{
    // 255, 128, 112, 103, 96, 91, 87, 83 for the first values; 40 log10 curve on.
    static constexpr std::uint8_t kFirst[8] = {255, 128, 112, 103, 96, 91, 87, 83};
    if (value < 8)
        return kFirst[value < 0 ? 0 : value];
    const double steps = 32.0 * std::log2(127.0 / (value > 127 ? 127 : value)) + 0.0;
    // Scaled so that 7 would give 83, which joins the curve to the table above, and 127 gives 0;
    // 64 gives 20.
    return static_cast<std::uint8_t>(std::lround(steps * 83.0 / (32.0 * std::log2(127.0 / 7.0))));
}

std::uint8_t amplitudeDepth(int value)
{
    value = value < 0 ? 0 : (value > 127 ? 127 : value);
    return static_cast<std::uint8_t>(value / 2);
}

std::uint16_t stealCap(int index) { return kCap[static_cast<std::size_t>(index < 0 ? 0 : (index > 256 ? 256 : index))]; }

} // namespace tess::kvsyn::pelmar
