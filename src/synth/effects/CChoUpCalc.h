#pragma once

#include "synth/effects/CUpCalc.h"

namespace tess::kvsyn::kveff::tavom1 {

CUpPrm chorusParamSet(int algorithm);
int chorusAlgorithmOfType(int msb, int lsb);
// Output scale (of 64) by chorus algorithm 0..17.
int chorusOutputScale(int algorithm);

// Calculator of the chorus block (chorus, celeste and flanger types).
class CChoUpCalc : public CUpCalc {
public:
    int algorithmOfType(int msb, int lsb) const override { return chorusAlgorithmOfType(msb, lsb); }
    CUpPrm paramSet(int algorithm) const override { return chorusParamSet(algorithm); }
    void updateParameter(int index) override;
    void reloadAll() override;
    void selectAlgorithm(int algorithm, int connection) override;
    std::uint8_t coefficientFormat(int reg) const override;

private:
    void pushAll();
    int m_outputScale = 0;
};

} // namespace tess::kvsyn::kveff::tavom1
