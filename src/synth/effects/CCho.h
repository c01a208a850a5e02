/*
 * Couples the chorus calculator with the network that makes the sound: the base class computes
 * register values and the overrides here hand them to the network.
 */
#pragma once

#include "synth/CKvlibArray.h"
#include "synth/effects/CChoUpCalc.h"
#include "synth/effects/ChorusNetwork.h"

namespace tess::kvsyn::kveff::tavom1 {

// The chorus block's DSP side over its own 2^15-float ring (part of the object).
class CCho : public CChoUpCalc {
public:
    enum class Routine { Clear, TwoTap, FourTap };

    CCho();

    bool render(EffectPair in, EffectPair out, int frames) override;
    void onSampleRate(float rate) override;
    void clearState(int algorithm, int connection) override;
    void setCoefficient(int reg, float value) override;
    void setDelay(int reg, int samples) override;

    Routine routine() const { return m_routine; }
    const ChorusNetwork& network() const { return m_net; }

private:
    // 2^15 floats take 131072 bytes; the 32 spare bytes let the constructor move the start up to a
    // 16-byte boundary.
    CKvlibArray<unsigned char, 131104> m_memory;
    ChorusNetwork m_net;
    Routine m_routine = Routine::Clear;
};

} // namespace tess::kvsyn::kveff::tavom1
