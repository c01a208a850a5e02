/*
 * Holds the reverb block's parameter tables and converts a type choice into register values.
 * reverbAlgorithmOfType yields an algorithm number 0..18, reverbParamSet finds its defaults and
 * ranges, and selectAlgorithm copies the defaults before it builds and pushes the registers.
 * reloadAll rebuilds and pushes them for the stored algorithm without copying the defaults again.
 */
#include "synth/effects/CRevUpCalc.h"

#include "synth/effects/ReverbNetwork.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

// Thirteen rows serve nineteen algorithms through kDefaultRow, so a change to one row can alter
// several types: row 1 is used by algorithms 1 and 16.
constexpr std::int16_t kDefaults[13][16] = {
    {},
    {18, 10, 8, 13, 49, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},
    {25, 10, 28, 6, 46, 0, 0, 0, 0, 40, 13, 3, 74, 7, 64, 0},
    {5, 10, 16, 4, 49, 0, 0, 0, 0, 40, 5, 3, 64, 8, 64, 0},
    {12, 10, 5, 4, 38, 0, 0, 0, 0, 40, 0, 3, 50, 8, 64, 0},
    {9, 10, 47, 5, 36, 0, 0, 0, 0, 40, 0, 3, 60, 8, 64, 0},
    {19, 10, 16, 7, 54, 0, 0, 0, 0, 40, 0, 3, 64, 6, 64, 0},
    {11, 10, 16, 7, 51, 0, 0, 0, 0, 40, 2, 2, 64, 6, 64, 0},
    {25, 10, 6, 8, 49, 0, 0, 0, 0, 40, 2, 3, 64, 5, 64, 0},
    {9, 5, 11, 0, 46, 30, 50, 70, 7, 40, 34, 3, 64, 7, 64, 0},
    {48, 6, 19, 0, 44, 33, 52, 70, 16, 40, 20, 3, 64, 7, 64, 0},
    {59, 6, 63, 0, 45, 34, 62, 91, 13, 40, 25, 3, 64, 4, 64, 0},
    {3, 6, 3, 0, 34, 26, 29, 59, 15, 40, 32, 3, 64, 8, 64, 0},
};

// Algorithms 13..18 keep the defaults of 4, 3, 5, 1, 2, 8.
constexpr int kDefaultRow[19] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 4, 3, 5, 1, 2, 8};

constexpr ParamRange kRangesMain[16] = {{0, 69}, {0, 10}, {0, 63}, {0, 52}, {34, 60}, {0, 0}, {0, 0}, {0, 0},
                                        {0, 0},  {0, 0},  {0, 63}, {0, 3},  {1, 127}, {0, 0}, {1, 127}, {0, 0}};
// Gives real limits to parameters 5 to 8, which are 0..0 in kRangesMain; the other entries match.
constexpr ParamRange kRangesRoom[16] = {{0, 69}, {0, 10}, {0, 63}, {0, 52}, {34, 60}, {0, 37}, {0, 73}, {0, 104},
                                        {0, 30}, {0, 0},  {0, 63}, {0, 3},  {1, 127}, {0, 0},  {1, 127}, {0, 0}};

} // namespace

CUpPrm reverbParamSet(int algorithm)
{
    CUpPrm p;
    // Out-of-range numbers become 0, which has all-zero defaults and leaves the ranges as CUpPrm
    // sets them.
    const int a = algorithm >= 0 && algorithm <= 18 ? algorithm : 0;
    p.defaults = kDefaults[kDefaultRow[a]];
    if (a >= 9 && a <= 12)
        p.ranges = kRangesRoom;
    else if (a != 0)
        p.ranges = kRangesMain;
    return p;
}

int reverbAlgorithmOfType(int msb, int lsb)
{
    // An LSB without its own case takes the basic type of its MSB: 2/5 gives 13, while 2/3 gives
    // 3.
    switch (msb) {
    case 1:
        switch (lsb) {
        case 1: return 2;
        case 6: return 16;
        case 7: return 17;
        default: return 1;
        }
    case 2:
        switch (lsb) {
        case 1: return 4;
        case 2: return 5;
        case 5: return 13;
        case 6: return 14;
        case 7: return 15;
        default: return 3;
        }
    case 3: return lsb == 1 ? 7 : 6;
    case 4: return lsb == 7 ? 18 : 8;
    case 16: return 9;
    case 17: return 10;
    case 19: return 12;
    default: return 0;
    }
}

std::uint8_t CRevUpCalc::coefficientFormat(int reg) const { return reverbCoefficientFormat(reg); }

void CRevUpCalc::updateParameter(int index) { reverbUpdateParameter(*this, m_algorithm, index); }

void CRevUpCalc::pushAll()
{
    pushAddresses(kReverbAddressCount, kReverbAddresses);
    pushCoefficients(kReverbCoefficientCount, kReverbCoefficients);
}

void CRevUpCalc::selectAlgorithm(int algorithm, int connection)
{
    m_connection = static_cast<std::uint8_t>(connection);
    // Must be set before updateParameter, which reads it.
    m_algorithm = static_cast<std::uint16_t>(algorithm);
    (void)reverbParamSet(algorithm).copyDefaults(m_effective); // byte count
    reverbRegisterDefaults(*this, algorithm);
    // The order is register defaults, parameter values, push, so that what is sent carries the
    // parameter settings.
    updateParameter(kAll);
    pushAll();
}

void CRevUpCalc::reloadAll()
{
    reverbRegisterDefaults(*this, m_algorithm);
    updateParameter(kAll);
    pushAll();
}

} // namespace tess::kvsyn::kveff::tavom1
