/*
 * Declares the object that renders the variation block. CVarUpCalc does the parameter arithmetic,
 * and the overrides here take in its coefficients and delays, the sample rate and requests to
 * clear state. Because the buffers are held by value, one instance takes more than 526,000 bytes,
 * so creating it as a local variable can exhaust a thread's stack.
 */
#pragma once

#include "synth/CKvlibArray.h"
#include "synth/effects/CVarUpCalc.h"
#include "synth/effects/ChorusNetwork.h"
#include "synth/effects/ReflectionNetwork.h"
#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::kvsyn::kveff::tavom1 {

// The variation block's DSP side. Its memory (a 2^17-float main ring and a
// 512-float second area) is part of the object.
class CVar : public CVarUpCalc {
public:
    CVar();

    bool render(EffectPair in, EffectPair out, int frames) override;
    void onSampleRate(float rate) override;
    void clearState(int algorithm, int connection) override;
    void setCoefficient(int reg, float value) override;
    void setDelay(int reg, int samples) override;

    Group routineGroup() const { return m_group; }
    const VariationModulation& modulation() const { return m_mod; }
    const ChorusNetwork& chorusNetwork() const { return m_chorus; }
    const ReflectionNetwork& reflections() const { return m_refl; }

private:
    void runChunk(EffectPair in, EffectPair out, int frames);
    void delayMatrix(EffectPair out, int frames);

    // 524320 bytes are 131072 floats of 4 bytes, 524288, plus 32 spare; 2064 are 512 floats, 2048
    // bytes, plus 16 spare. Redo this sum when a length changes.
    CKvlibArray<unsigned char, 524320> m_memory;
    CKvlibArray<unsigned char, 2064> m_second;
    float* m_ring = nullptr;
    ChorusNetwork m_chorus;
    ReverbNetwork m_reverb;
    ReflectionNetwork m_refl;
    VariationModulation m_mod;
    Group m_group = Group::None;
    std::uint8_t m_noTypeConnection = 0;
    float m_rateFactor = 1.0f;
    int m_w = 0;
    int m_a[6] = {};    // write 1, write 2, taps 1..4
    float m_c[21] = {}; // left-in gain, then c1..c20
    float m_dry = 0.0f;
    float m_wet = 0.0f;
    float m_ePrev = 0.0f;
    float m_oPrev = 0.0f;
    std::int32_t m_silence = 0x20000;
};

} // namespace tess::kvsyn::kveff::tavom1
