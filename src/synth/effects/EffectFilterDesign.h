#pragma once

namespace tess::kvsyn::kveff::tavom1 {

// Filter kinds of the effect calculators' designFilter.
enum class FilterKind : int {
    LowPass1 = 0,
    HighPass1 = 1,
    LowShelf1 = 2,
    HighShelf1 = 3,
    LowPass2 = 4,
    HighPass2 = 5,
    LowShelf2 = 6,
    HighShelf2 = 7,
    BandPass2 = 8,
    Notch2 = 9,
    Peaking2 = 10,
    Gain = 11,
    LowShelf1Boosted = 18,
};

inline constexpr int kFilterFrequencies = 61;

// tan(pi f / rate) for XG frequency number 0..60 (20 Hz .. 20 kHz); entries
// above the rate's usable band hold the band's top; 0 for unsupported rates.
double filterFrequencyTan(int rate, int frequency);
// XG frequency number 0..60 in Hz (0 outside).
int filterFrequencyHz(int frequency);
// The gain table G by gain number (0 where the table has no entry).
double filterGain(int gain);

// Exact (unquantized) coefficients b0, b1, b2, a1, a2 of a section; feedback
// is added (y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2).
struct FilterCoefficients {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
FilterCoefficients designCoefficients(int rate, int kind, int frequency, int gain, int width);

// Codes of a designed section: quantized so that the numerator's (and the
// denominator's) rounding errors nearly cancel. First order: b x 128, a x 512;
// second order: all x 128.
struct FilterCodes {
    int b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
FilterCodes quantizeFirstOrder(const FilterCoefficients& c);
FilterCodes quantizeSecondOrder(const FilterCoefficients& c);

} // namespace tess::kvsyn::kveff::tavom1
