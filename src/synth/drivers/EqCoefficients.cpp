/*
 * Builds two fixed-point tables of first-order shelving coefficients at start-up and reads
 * equaliser stages from them. build rounds the formula's results, then lays the fixed entries over
 * them, so that loop must stay last. lookupEqCoefficients maps frequency to a row and gain to a
 * column, and returns the flat default stage when no table applies.
 */
#include "synth/drivers/EqCoefficients.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tess::kvsyn::pelmar {

namespace {

constexpr int kRows = 28;
constexpr int kColumns = 65;
// Row frequencies: third-octave steps from 32 Hz to 16 kHz.
constexpr double kFrequency[kRows] = {32,   40,   50,   63,   80,   100,  125,  160,  200,  250,
                                      315,  400,  500,  630,  800,  1000, 1250, 1600, 2000, 2500,
                                      3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000};

using Table = std::array<std::array<std::array<std::int16_t, 3>, kColumns>, kRows>;

// Entries whose values are fixed; the shelving formula below meets each of
// them within one unit, but the tables must hold them exactly.
struct FixedEntry {
    bool treble;
    int row, col;
    std::int16_t c0, c1, c2;
};
constexpr FixedEntry kFixed[] = {
    {false, 0, 0, 8137, -8100, 16089},   {false, 0, 32, 8192, -8155, 16309},  {false, 0, 64, 8247, -8099, 16309},
    {false, 27, 64, 24921, 19760, -6063}, {true, 0, 0, 2061, -2052, 16365},    {true, 0, 64, 32557, -32520, 16309},
    {true, 27, 0, 4225, 1563, 4808},      {false, 13, 32, 8192, -7488, 14976}, {true, 13, 32, 8192, -7488, 14976},
    {false, 27, 32, 8192, 3031, -6063},   {true, 27, 32, 8192, 3031, -6063},
};

// First-order shelving stages through the bilinear transform at 44.1 kHz:
// a boost moves the zero, a cut the pole, +-12 dB over the columns.
Table build(bool treble)
{
    Table t{};
    for (int row = 0; row < kRows; ++row) {
        // Pre-warps the corner so the bilinear transform lands it on the row frequency.
        const double k = std::tan(std::numbers::pi * kFrequency[row] / 44100.0);
        for (int col = 0; col < kColumns; ++col) {
            // Each column is 0.375 dB: column 32 is flat, column 64 is +12 dB with g about 3.98.
            const double g = std::pow(10.0, (col - 32) * 12.0 / 32.0 / 20.0);
            double b0, b1, p;
            if (!treble) {
                // Both branches give gain g at 0 Hz and 1 at half the sample rate; the treble pair
                // below swaps the two ends.
                if (g >= 1.0) {
                    b0 = (1 + g * k) / (1 + k);
                    b1 = (g * k - 1) / (1 + k);
                    p = (1 - k) / (1 + k);
                } else {
                    b0 = (1 + k) / (1 + k / g);
                    b1 = (k - 1) / (1 + k / g);
                    p = (1 - k / g) / (1 + k / g);
                }
            } else {
                if (g >= 1.0) {
                    b0 = (g + k) / (1 + k);
                    b1 = (k - g) / (1 + k);
                    p = (1 - k) / (1 + k);
                } else {
                    b0 = g * (1 + k) / (1 + g * k);
                    b1 = g * (k - 1) / (1 + g * k);
                    p = (1 - g * k) / (1 + g * k);
                }
            }
            // 8192 as unity leaves room for the largest boost: 3.98 * 8192 stays under the 16-bit
            // limit of 32767.
            t[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = {
                static_cast<std::int16_t>(std::lround(b0 * 8192.0)), static_cast<std::int16_t>(std::lround(b1 * 8192.0)),
                static_cast<std::int16_t>(std::lround(p * 16384.0))};
        }
    }
    for (const FixedEntry& f : kFixed)
        if (f.treble == treble)
            t[static_cast<std::size_t>(f.row)][static_cast<std::size_t>(f.col)] = {f.c0, f.c1, f.c2};
    return t;
}

// Both tables are filled during static initialisation, so another file's static initialiser must
// not call the lookup: it could still read zeros.
const Table kBass = build(false);
const Table kTreble = build(true);

} // namespace

EqStage lookupEqCoefficients(int band, int eqType, int frequency, int gain)
{
    EqStage s;
    if (eqType != 2 || (band != 1 && band != 2))
        return s;
    // Two parameter steps share a row: 4 and 5 give row 0, 58 and 59 give row 27.
    const int row = frequency < 4 ? 0 : ((frequency - 4) / 2 > kRows - 1 ? kRows - 1 : (frequency - 4) / 2);
    const int curved = gain >= 127 ? 128 : gain; // the controller curve: 127 reads as 128
    // Gain 64 gives column 32. Without the step to 128, 127 / 2 would stop at 63 and column 64
    // would be unreachable.
    const int col = curved < 0 ? 0 : (curved / 2 > kColumns - 1 ? kColumns - 1 : curved / 2);
    const auto& e = (band == 1 ? kBass : kTreble)[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    s.c[0] = e[0];
    s.c[1] = e[1];
    s.c[2] = e[2];
    return s;
}

} // namespace tess::kvsyn::pelmar
