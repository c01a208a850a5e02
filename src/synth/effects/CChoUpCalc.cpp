/*
 * Holds the chorus block's parameter tables and turns a selected type into register values.
 * chorusAlgorithmOfType maps an XG type to an algorithm number 0..17, which indexes the defaults,
 * ranges and output scale. Selecting an algorithm copies its defaults, sets up the registers,
 * applies the parameters and pushes the result.
 */
#include "synth/effects/CChoUpCalc.h"

#include "synth/effects/ChorusNetwork.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

// Rows go by algorithm and columns by parameter index. Row 0 is all zeros and serves algorithm 0
// and out-of-range numbers.
constexpr std::int16_t kDefaults[18][16] = {
    {},
    {6, 54, 77, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {8, 63, 64, 30, 0, 28, 62, 42, 58, 64, 46, 64, 10, 0, 0, 0},
    {4, 44, 64, 110, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0},
    {12, 32, 64, 0, 0, 28, 64, 46, 64, 127, 40, 68, 10, 0, 0, 0},
    {28, 18, 90, 2, 0, 28, 62, 42, 60, 84, 40, 68, 10, 0, 0, 0},
    {4, 63, 44, 2, 0, 28, 64, 46, 68, 127, 40, 68, 10, 0, 0, 0},
    {14, 14, 104, 2, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 1, 0},
    {32, 17, 26, 2, 0, 28, 64, 46, 60, 96, 40, 64, 10, 4, 1, 0},
    {9, 32, 69, 104, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0},
    {8, 29, 64, 0, 0, 28, 64, 51, 66, 127, 40, 68, 10, 0, 1, 0},
    {4, 109, 109, 2, 0, 28, 64, 46, 64, 127, 40, 64, 10, 4, 1, 0},
    {9, 10, 64, 109, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {26, 34, 67, 105, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {9, 34, 69, 105, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0},
    {26, 29, 75, 102, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {6, 43, 107, 111, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},
    {3, 21, 120, 1, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 0, 0},
};

// In 64ths: algorithms reached through MSB 65 get 63, those of MSB 66 get 48 (0.75) and those of
// MSB 67 get 45.
constexpr int kOutputScale[18] = {0, 63, 63, 63, 48, 48, 48, 45, 45, 63, 48, 45, 63, 63, 63, 63, 63, 45};

constexpr ParamRange kRanges[16] = {{0, 127}, {0, 127}, {1, 127}, {0, 127}, {0, 0}, {8, 40}, {52, 76}, {28, 58},
                                    {52, 76}, {0, 0},   {0, 0},   {0, 0},   {0, 0}, {0, 0},  {0, 1},   {0, 0}};
// Differs from kRanges in two places: parameter 3 stops at 63, and parameter 13 is open from 4 to
// 124.
constexpr ParamRange kFlangerRanges[16] = {{0, 127}, {0, 127}, {1, 127}, {0, 63}, {0, 0},   {8, 40},
                                           {52, 76}, {28, 58}, {52, 76}, {0, 0},  {0, 0},   {0, 0},
                                           {0, 0},   {4, 124}, {0, 1},   {0, 0}};

} // namespace

CUpPrm chorusParamSet(int algorithm)
{
    CUpPrm p;
    const int a = algorithm >= 0 && algorithm <= 17 ? algorithm : 0;
    p.defaults = kDefaults[a];
    // Algorithm 0 keeps the ranges CUpPrm starts with.
    if (a != 0)
        p.ranges = chorusIsFlanger(a) ? kFlangerRanges : kRanges;
    return p;
}

int chorusAlgorithmOfType(int msb, int lsb)
{
    // An LSB without its own case falls back to the basic type of its MSB, so 65/20 gives
    // algorithm 1; an unknown MSB gives 0.
    switch (msb) {
    case 65:
        switch (lsb) {
        case 1: return 2;
        case 2: return 3;
        case 8: return 9;
        case 3: return 12;
        case 4: return 13;
        case 5: return 14;
        case 6: return 15;
        case 7: return 16;
        default: return 1;
        }
    case 66:
        switch (lsb) {
        case 1: return 5;
        case 2: return 6;
        case 8: return 10;
        default: return 4;
        }
    case 67:
        switch (lsb) {
        case 1: return 8;
        case 8: return 11;
        case 7: return 17;
        default: return 7;
        }
    default: return 0;
    }
}

int chorusOutputScale(int algorithm) { return algorithm >= 0 && algorithm <= 17 ? kOutputScale[algorithm] : 0; }

std::uint8_t CChoUpCalc::coefficientFormat(int reg) const { return chorusCoefficientFormat(reg); }

void CChoUpCalc::updateParameter(int index)
{
    chorusUpdateParameter(*this, m_algorithm, m_outputScale, index, 0, chorusBlockRightLine(*this));
}

void CChoUpCalc::pushAll()
{
    pushAddresses(kChorusAddressCount, kChorusAddresses);
    pushCoefficients(kChorusCoefficientCount, kChorusCoefficients);
}

void CChoUpCalc::selectAlgorithm(int algorithm, int connection)
{
    m_connection = static_cast<std::uint8_t>(connection);
    // The algorithm and the scale must be stored before updateParameter runs, because it passes
    // both on.
    m_algorithm = static_cast<std::uint16_t>(algorithm);
    m_outputScale = chorusOutputScale(algorithm);
    (void)chorusParamSet(algorithm).copyDefaults(m_effective); // byte count
    chorusRegisterDefaults(*this, algorithm, 0);
    updateParameter(kAll);
    pushAll();
}

void CChoUpCalc::reloadAll()
{
    // Unlike selectAlgorithm, this does not copy the parameter defaults into m_effective, so
    // values set since then are kept.
    chorusRegisterDefaults(*this, m_algorithm, 0);
    updateParameter(kAll);
    pushAll();
}

} // namespace tess::kvsyn::kveff::tavom1
