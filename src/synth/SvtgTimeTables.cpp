/*
 * Turns a rate index from 0 to 127 into an envelope or glide time. The public functions clamp the
 * index, then read sparse anchors through fromAnchors; decay uses a closed formula below 72, and
 * release borrows the decay times below 96. Nothing here keeps state.
 */
#include "synth/SvtgTimeTables.h"

#include <cmath>

#include "synth/SvtgCodes.h"

namespace tess::kvsyn::pelmar::svtg {

namespace {

struct Anchor {
    int index;
    double value;
};

// Geometric interpolation between the two anchors around i.
template <int N>
double fromAnchors(const Anchor (&a)[N], int i)
{
    if (i <= a[0].index)
        return a[0].value;
    for (int k = 1; k < N; ++k) {
        if (i <= a[k].index) {
            const double t = static_cast<double>(i - a[k - 1].index) / (a[k].index - a[k - 1].index);
            // Equal index steps multiply the value by an equal factor, so anchor values must be
            // positive. Glide index 4 lies halfway between 100 and 11.0923 and gives about 33.3.
            return a[k - 1].value * std::pow(a[k].value / a[k - 1].value, t);
        }
    }
    return a[N - 1].value;
}

constexpr Anchor kAttack[] = {{0, 873373}, {8, 436474}, {16, 218029}, {24, 108810}, {32, 54205},
                              {40, 26906}, {48, 13261}, {56, 6443},   {64, 3037},   {72, 1339},
                              {80, 579},   {88, 314},   {96, 202},    {104, 154},   {112, 134},
                              {120, 129},  {127, 129}};

// Decay below 72 follows a formula; these anchors start at its value for 71.
constexpr Anchor kDecayHigh[] = {{72, 16383}, {80, 5461}, {88, 2340}, {96, 1092},
                                 {104, 528},  {112, 260}, {120, 129}, {127, 129}};

constexpr Anchor kReleaseHigh[] = {{96, 536}, {104, 271}, {112, 159}, {120, 111}, {127, 93}};

constexpr Anchor kGlide[] = {{0, 100},      {8, 11.0923},  {16, 5.3437},  {24, 3.1281},  {32, 2.024},
                             {40, 1.3987},  {48, 1.0154},  {56, 0.7673},  {64, 0.6},     {72, 0.4539},
                             {80, 0.3411},  {88, 0.2455},  {96, 0.167},   {104, 0.1049}, {112, 0.0579},
                             {120, 0.0244}, {127, 0.002}};

// Eight indices halve the time, and j divides it by 1 + j/8 in between. Index 71 gives 17475; 72
// would give 16383, the first value of kDecayHigh, so the two ranges join without a jump.
double decayFormula(int i)
{
    const int k = i / 8;
    const int j = i % 8;
    return std::round(8388096.0 / (std::ldexp(1.0, k) * (1.0 + j / 8.0)));
}

} // namespace

double attackTimeSamples(int i)
{
    return fromAnchors(kAttack, clampInt(i, 0, 127));
}

double decayTimeSamples(int i)
{
    i = clampInt(i, 0, 127);
    return i < 72 ? decayFormula(i) : fromAnchors(kDecayHigh, i);
}

double releaseTimeSamples(int i)
{
    i = clampInt(i, 0, 127);
    return i < 96 ? decayTimeSamples(i) : fromAnchors(kReleaseHigh, i);
}

double glideSecondsPerOctave(int i)
{
    return fromAnchors(kGlide, clampInt(i, 0, 127));
}

} // namespace tess::kvsyn::pelmar::svtg
