#pragma once

#include "synth/CKvlibArray.h"
#include "synth/effects/CRevUpCalc.h"
#include "synth/effects/ReverbNetwork.h"

namespace tess::kvsyn::kveff::tavom1 {

// The reverb block's DSP side: the network over its own 2^17-float ring,
// which is part of the object (no allocation after construction).
class CRev : public CRevUpCalc {
public:
    CRev();

    bool render(EffectPair in, EffectPair out, int frames) override;
    void onSampleRate(float rate) override;
    void clearState(int algorithm, int connection) override;
    void setCoefficient(int reg, float value) override;
    void setDelay(int reg, int samples) override;

    float rateFactor() const { return m_rateFactor; }

private:
    CKvlibArray<unsigned char, 524304> m_memory;
    ReverbNetwork m_net;
    bool m_runNetwork = false;
    float m_rateFactor = 1.0f;
};

} // namespace tess::kvsyn::kveff::tavom1
