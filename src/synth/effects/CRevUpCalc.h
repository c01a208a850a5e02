#pragma once

#include "synth/effects/CUpCalc.h"

namespace tess::kvsyn::kveff::tavom1 {

// The reverb's parameter sets by algorithm (0..18; above 18 row 0).
CUpPrm reverbParamSet(int algorithm);
// The reverb's type table: XG reverb type to algorithm 0..18.
int reverbAlgorithmOfType(int msb, int lsb);

// Calculator of the reverb block: XG reverb types and parameters into the
// reverb network's registers.
class CRevUpCalc : public CUpCalc {
public:
    CRevUpCalc() { m_algorithm = 1; }

    int algorithmOfType(int msb, int lsb) const override { return reverbAlgorithmOfType(msb, lsb); }
    CUpPrm paramSet(int algorithm) const override { return reverbParamSet(algorithm); }
    void updateParameter(int index) override;
    void reloadAll() override;
    void selectAlgorithm(int algorithm, int connection) override;
    std::uint8_t coefficientFormat(int reg) const override;

private:
    void pushAll();
};

} // namespace tess::kvsyn::kveff::tavom1
