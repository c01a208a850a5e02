/*
 * Designs the effects' digital filters from small table numbers and rounds them to integer codes.
 * designCoefficients gets the prewarped frequency from filterFrequencyTan and its gains from
 * filterGain, then fills b0, b1, b2, a1 and a2 for the chosen kind. The a coefficients are written
 * with the sign that adds the feedback. One of the two quantizers then turns the result into codes
 * and nudges single codes so that rounding errors do not pile up in the sums that set the gain at
 * low frequencies.
 */
#include "synth/effects/EffectFilterDesign.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tess::kvsyn::kveff::tavom1 {

namespace {

constexpr std::array<int, kFilterFrequencies> kFrequencyHz = {
    20,   22,   25,   28,   32,   36,   40,   45,    50,    56,    63,    70,    80,    90,    100,   110,
    125,  140,  160,  180,  200,  225,  250,  280,   315,   355,   400,   450,   500,   560,   630,   700,
    800,  900,  1000, 1100, 1200, 1400, 1600, 1800,  2000,  2200,  2500,  2800,  3200,  3600,  4000,  4500,
    5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 20000};

constexpr double kRoot2 = 1.4142;

// Halves away from zero.
int roundCode(double x) { return static_cast<int>(std::lround(x)); }

} // namespace

int filterFrequencyHz(int frequency)
{
    return frequency >= 0 && frequency < kFilterFrequencies ? kFrequencyHz[static_cast<std::size_t>(frequency)] : 0;
}

// Gives tan(pi f / rate), the frequency term of the bilinear transform. A rate outside the list
// gives 0.
double filterFrequencyTan(int rate, int frequency)
{
    int top = 0; // highest usable frequency at the rate
    switch (rate) {
    case 11025: top = 5000; break;
    case 22050: top = 11000; break;
    case 33075: top = 16000; break;
    case 44100:
    case 48000:
    case 96000: top = 20000; break;
    default: return 0.0;
    }
    // The number is clamped to the table and the frequency to a top below half the rate, which
    // keeps the tangent finite and positive: number 60 at 22050 Hz is 11000 Hz, not 20000.
    int hz = filterFrequencyHz(frequency < 0 ? 0 : (frequency >= kFilterFrequencies ? kFilterFrequencies - 1 : frequency));
    if (hz > top)
        hz = top;
    return std::tan(std::numbers::pi * hz / rate);
}

// Two ranges in dB: 52..76 is the gain itself in 1 dB steps round 64, and 80..104 is the square
// root of the same gains, 28 numbers higher. 70 gives about 1.995 and 98 its root, about 1.41.
// Numbers outside the ranges and the four constants give 0.
double filterGain(int n)
{
    if (n >= 52 && n <= 76)
        return std::pow(10.0, (n - 64) / 20.0);
    if (n >= 80 && n <= 104)
        return std::pow(10.0, (n - 92) / 40.0);
    switch (n) {
    case 105: return 1.4142;
    case 106: return 10.0;
    case 107: return 18.0;
    case 108: return 128.0;
    default: return 0.0;
    }
}

// Computes the terms shared by the kinds, then fills in one kind. In the first-order kinds b2 and
// a2 are not assigned.
FilterCoefficients designCoefficients(int rate, int kind, int frequency, int gain, int width)
{
    const double t = filterFrequencyTan(rate, frequency);
    const double a = filterGain(gain);
    const bool cut = gain < 64;
    // A cut uses the gain of the matching boost: 58 (-6 dB) is looked up as 70 for ar and as 98
    // for its root.
    const double ar = cut ? filterGain(128 - gain) : 0.0;
    const double sr = cut ? filterGain(156 - gain) : 0.0;
    const double s = cut ? 0.0 : filterGain(gain + 28);
    // The width is ten times the Q, so 20 is a Q of 2. Zero is read as 1 to keep the division
    // defined.
    const double q = t * 10.0 / (width == 0 ? 1 : width);
    const double d = t * t;
    const double e = q + 1.0 + d;
    const double baseA1 = (2.0 - 2.0 * d) / e;
    const double baseA2 = (q - 1.0 - d) / e;
    FilterCoefficients c;
    switch (kind) {
    // First-order low-pass with gain a at zero frequency.
    case 0:
        c.b0 = c.b1 = t * a / (t + 1.0);
        c.a1 = (1.0 - t) / (1.0 + t);
        break;
    // First-order high-pass: b1 = -b0 puts the zero at zero frequency, and the gain reaches a at
    // half the rate.
    case 1:
        c.b0 = a / (t + 1.0);
        c.b1 = -c.b0;
        c.a1 = (1.0 - t) / (1.0 + t);
        break;
    case 3:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        // High shelf. The cut swaps numerator and denominator of the matching boost, so equal
        // boost and cut cancel exactly; change the two branches together.
        if (cut) {
            c.b0 = (1.0 + t) / (ar + t);
            c.b1 = (t - 1.0) / (ar + t);
            c.a1 = (ar - t) / (ar + t);
        } else {
            c.b0 = (a + t) / (1.0 + t);
            c.b1 = (t - a) / (1.0 + t);
            c.a1 = (1.0 - t) / (1.0 + t);
        }
        break;
    case 2:
    case 18:
    case 19:
        // Low shelf, with the same mirrored pair for cut and boost.
        if (cut) {
            c.b0 = (t + 1.0) / (t * ar + 1.0);
            c.b1 = (t - 1.0) / (t * ar + 1.0);
            c.a1 = (1.0 - t * ar) / (1.0 + t * ar);
        } else {
            c.b0 = (t * a + 1.0) / (t + 1.0);
            c.b1 = (t * a - 1.0) / (t + 1.0);
            c.a1 = (1.0 - t) / (1.0 + t);
        }
        // Kinds 18 and 19 scale the numerator alone, which raises the level by about 3 dB and
        // leaves the pole where it was.
        if (kind != 2) {
            c.b0 *= kRoot2;
            c.b1 *= kRoot2;
        }
        break;
    // Second-order low-pass with gain a at zero frequency; the next kind is the high-pass, with
    // gain a at half the rate.
    case 4:
        c.b0 = d * a / e;
        c.b1 = 2.0 * c.b0;
        c.b2 = c.b0;
        c.a1 = baseA1;
        c.a2 = baseA2;
        break;
    case 5:
        c.b0 = a / e;
        c.b1 = -2.0 * c.b0;
        c.b2 = c.b0;
        c.a1 = baseA1;
        c.a2 = baseA2;
        break;
    case 6:
    case 7: {
        // Second-order shelves (bilinear, Butterworth slope); v = the gain
        // on the shelf, its square root the table's S (or Sr for a cut).
        const double root = cut ? sr : s;
        const double v = root * root;
        const double rv = kRoot2 * root; // sqrt(2 v)
        const bool low = kind == 6;
        const double flat = 1.0 + kRoot2 * t + d;
        const double flatMinus = 1.0 - kRoot2 * t + d;
        const double shelf = low ? 1.0 + rv * t + v * d : v + rv * t + d;
        const double shelfMinus = low ? 1.0 - rv * t + v * d : v - rv * t + d;
        const double shelfB1 = low ? 2.0 * (v * d - 1.0) : 2.0 * (d - v);
        if (!cut) {
            c.b0 = shelf / flat;
            c.b1 = shelfB1 / flat;
            c.b2 = shelfMinus / flat;
            c.a1 = -2.0 * (d - 1.0) / flat;
            c.a2 = -flatMinus / flat;
        } else {
            c.b0 = flat / shelf;
            c.b1 = 2.0 * (d - 1.0) / shelf;
            c.b2 = flatMinus / shelf;
            c.a1 = -shelfB1 / shelf;
            c.a2 = -shelfMinus / shelf;
        }
        break;
    }
    // Band-pass with gain 1 at the centre; the gain number plays no part.
    case 8:
        c.b0 = q / e;
        c.b2 = -c.b0;
        c.a1 = baseA1;
        c.a2 = baseA2;
        break;
    // Notch: the numerator vanishes at the centre frequency, while zero frequency and half the
    // rate pass at gain 1.
    case 9:
        c.b0 = (d + 1.0) / e;
        c.b1 = (2.0 * d - 2.0) / e;
        c.b2 = c.b0;
        c.a1 = -c.b1;
        c.a2 = baseA2;
        break;
    case 10: {
        // Peaking: the boost widens the numerator's bandwidth term, the cut the
        // denominator's, so the centre gain is A (or 1/Ar).
        if (!cut) {
            c.b0 = (1.0 + a * q + d) / e;
            c.b1 = (2.0 * d - 2.0) / e;
            c.b2 = (1.0 - a * q + d) / e;
            c.a1 = baseA1;
            c.a2 = baseA2;
        } else {
            const double den = 1.0 + ar * q + d;
            c.b0 = e / den;
            c.b1 = (2.0 * d - 2.0) / den;
            c.b2 = (1.0 - q + d) / den;
            c.a1 = (2.0 - 2.0 * d) / den;
            c.a2 = (ar * q - 1.0 - d) / den;
        }
        break;
    }
    // A plain gain without feedback. Unlisted kinds return the coefficients as they were
    // constructed.
    case 11: c.b0 = a; break;
    default: break;
    }
    return c;
}

// Rounds b at 128 to 1.0 and a1 at 512, then corrects the numerator. With scaled values 10.4 and
// 20.4 the codes 10 and 20 are 0.8 short in sum, so b0 goes up to 11 and the error shrinks to 0.2.
FilterCodes quantizeFirstOrder(const FilterCoefficients& c)
{
    FilterCodes q;
    q.b0 = roundCode(c.b0 * 128.0);
    q.b1 = roundCode(c.b1 * 128.0);
    const double e0 = q.b0 - c.b0 * 128.0;
    const double e1 = q.b1 - c.b1 * 128.0;
    // The code rounded down furthest is raised; in the branch below, the one rounded up furthest
    // is lowered. That adds the least error to a single coefficient.
    if (e0 + e1 < -0.5) {
        if (e1 >= e0)
            ++q.b0;
        else
            ++q.b1;
    } else if (e0 + e1 > 0.5) {
        if (e1 < e0)
            --q.b0;
        else
            --q.b1;
    }
    q.a1 = roundCode(c.a1 * 512.0);
    return q;
}

// Here the a codes use 128 to 1.0 as well, unlike the 512 of the first-order form, so the two sets
// of codes cannot be exchanged.
FilterCodes quantizeSecondOrder(const FilterCoefficients& c)
{
    FilterCodes q;
    q.b0 = roundCode(c.b0 * 128.0);
    q.b1 = roundCode(c.b1 * 128.0);
    q.b2 = roundCode(c.b2 * 128.0);
    q.a1 = roundCode(c.a1 * 128.0);
    q.a2 = roundCode(c.a2 * 128.0);
    const double e0 = q.b0 - c.b0 * 128.0;
    const double e1 = q.b1 - c.b1 * 128.0;
    const double e2 = q.b2 - c.b2 * 128.0;
    const double sum = e0 + e1 + e2;
    // Three roundings can miss by up to 1.5 in sum, so one step of one code brings the sum back to
    // within 0.5. The comparisons find the smallest error here and the largest in the branch
    // below.
    if (sum < -0.5) {
        if (e1 <= e2) {
            if (e1 >= e0)
                ++q.b0;
            else
                ++q.b1;
        } else if (e0 <= e2) {
            ++q.b0;
        } else {
            ++q.b2;
        }
    } else if (sum > 0.5) {
        if (e1 > e2) {
            if (e1 < e0)
                --q.b0;
            else
                --q.b1;
        } else if (e0 > e2) {
            --q.b0;
        } else {
            --q.b2;
        }
    }
    const double ea1 = q.a1 - c.a1 * 128.0;
    const double ea2 = q.a2 - c.a2 * 128.0;
    // The feedback pair is corrected apart from the numerator. At low filter frequencies 1 - a1 -
    // a2 is close to zero, so a small error in the sum of the two would shift the gain at zero
    // frequency strongly.
    if (ea1 + ea2 < -0.5) {
        if (ea2 >= ea1)
            ++q.a1;
        else
            ++q.a2;
    } else if (ea1 + ea2 > 0.5) {
        if (ea2 < ea1)
            --q.a1;
        else
            --q.a2;
    }
    return q;
}

} // namespace tess::kvsyn::kveff::tavom1
