/*
 * Builds the lookup tables that turn level, pan and attenuation numbers into 1/64 octave units,
 * and turns such units back into a linear factor. forMode picks one of three sets, all built by
 * the first call and then shared, and lin reads the mantissa table of the set it is called on.
 */
#include "synth/effects/EffectLevelCurves.h"

#include <cmath>
#include <numbers>

namespace tess::kvsyn::pelmar::suef {

namespace {

struct Anchor {
    int index;
    int value;
};

// Linear between anchors (truncating); anchors must be increasing in index.
template <int N>
int between(const Anchor (&a)[N], int i)
{
    for (int k = 1; k < N; ++k) {
        // Index 10 falls in the first attenuation span: 0 + (-100 x 10) / 25 = -40. Past the last
        // anchor the last value holds.
        if (i <= a[k].index) {
            const int span = a[k].index - a[k - 1].index;
            return a[k - 1].value + (a[k].value - a[k - 1].value) * (i - a[k - 1].index) / span;
        }
    }
    return a[N - 1].value;
}

int roundTo4(double v) { return static_cast<int>(std::lround(v / 4.0)) * 4; }

// Constant-power pan side in level units for a pan index 2..128.
double panCurve(int p)
{
    const double angle = std::numbers::pi / 2.0 * (p - 1) / 126.0;
    // Index 64 gives pi / 4, so 64 log2(0.7071) = -32; index 128 would pass pi / 2 and is held
    // there. Index 1 would need log2(0), hence build sets 0 and 1 itself.
    const double s = std::sin(angle > std::numbers::pi / 2.0 ? std::numbers::pi / 2.0 : angle);
    return 64.0 * std::log2(s);
}

EffectLevelCurves build(bool alternative, bool linearMantissa)
{
    EffectLevelCurves c{};
    for (int k = 0; k < 64; ++k)
        c.mantissa[k] = linearMantissa ? 1.0f + static_cast<float>(k) / 64.0f : static_cast<float>(std::exp2(k / 64.0));
    c.level[0] = kLevelSilent;
    for (int v = 1; v < 128; ++v) {
        const double l = 64.0 * std::log2(v / 127.0);
        // Level 64 gives -63.3: -63 in the default set, -64 when rounded to fours. Level 0 has no
        // logarithm and is set apart.
        c.level[v] = alternative ? roundTo4(l) : static_cast<int>(std::lround(l));
    }
    c.pan[0] = c.pan[1] = kLevelSilent;
    for (int p = 2; p <= 128; ++p) {
        const double l = panCurve(p);
        c.pan[p] = alternative ? roundTo4(l) : static_cast<int>(std::lround(l));
        if (c.pan[p] > 0)
            c.pan[p] = 0;
    }
    if (!alternative) {
        static constexpr Anchor kPan[] = {{2, -411}, {3, -339}, {4, -304}, {8, -225}, {16, -156},
                                          {32, -90}, {64, -32}, {96, -7},   {112, -2}};
        // Must follow the computed curve, because the anchor values replace its entries.
        for (const Anchor& a : kPan)
            c.pan[a.index] = a.value;
        for (int p = 119; p <= 128; ++p)
            c.pan[p] = 0;
    } else {
        c.pan[2] = -408;
        c.pan[64] = -32;
        for (int p = 111; p <= 128; ++p)
            c.pan[p] = 0;
    }
    if (!alternative) {
        static constexpr Anchor kAtt[] = {{0, 0},      {25, -100},  {32, -127},  {64, -256},
                                          {96, -384}, {112, -448}, {124, -512}, {126, -576}};
        for (int i = 0; i < 256; ++i)
            c.attenuation[i] = i <= 126 ? between(kAtt, i) : kLevelSilent;
    } else {
        for (int i = 0; i < 256; ++i)
            c.attenuation[i] = i <= 254 ? -4 * i : kLevelSilent;
    }
    return c;
}

} // namespace

const EffectLevelCurves& EffectLevelCurves::forMode(int mode)
{
    static const EffectLevelCurves kDefault = build(false, false);
    static const EffectLevelCurves kLinear = build(true, true);
    static const EffectLevelCurves kAlternative = build(true, false);
    if (mode == 0)
        return kDefault;
    return mode == 1 ? kLinear : kAlternative;
}

float EffectLevelCurves::lin(std::int32_t x) const
{
    if (x < -1023)
        return 0.0f;
    // The mask and the arithmetic shift both round down, so negative levels split correctly: -65
    // is 63 - 2 x 64, giving mantissa[63] / 4.
    return std::ldexp(mantissa[x & 63], x >> 6);
}

} // namespace tess::kvsyn::pelmar::suef
