#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

// One voice's LFO: once per block it yields a pitch modulation (pitch code),
// an amplitude modulation (attenuation code), a filter modulation and a
// filter offset (pitch code). Final, so that the voice's calls once per block
// are direct.
class CSvtgLfoUnit final {
public:
    virtual ~CSvtgLfoUnit() = default;
    virtual void init(CSvtgCmn& common, int voiceIndex, const float* noiseValues);
    virtual void applyRate();
    virtual void applyPitchOffset();
    virtual void applyAmpOffset();
    virtual void applyFilterOffset();
    virtual void applyAmpOffsetRate();
    virtual void applyPitchDepth();
    virtual void applyAmpDepth();
    virtual void applyFilterDepth();
    // block: the voice's channel record's LFO block; it outlives the voice's use.
    virtual void setup(const VtgLfoBlock* block);
    virtual void step(float fade);
    // Adds the last step's four values into the voice's cleared outputs.
    virtual void outputs(std::int32_t* pitch, std::int32_t* amplitude, std::int32_t* filter,
                         std::int32_t* filterOffset) const;

    std::int32_t phase() const { return m_phase; }
    std::int32_t phaseIncrement() const { return m_phaseIncrement; }
    std::int32_t voicePhaseOffset() const { return m_voicePhaseOffset; }

    // Produced frequency of a rate in 1/100 Hz at an output rate, after
    // quantisation to a rate code (0 for rate 0).
    static double quantisedFactor(std::uint32_t rate, float outputRate, bool halve);

private:
    enum class Shape { Saw, Triangle, Square, SampleHold, Sine };

    float wave(int which) const;

    const float* m_sampleRate = nullptr;
    const std::int32_t* m_decayTable = nullptr;
    const float* m_noise = nullptr; // this voice's entry of the renderer's noise array
    int m_blockSize = 64;
    const VtgLfoBlock* m_block = nullptr;
    VtgLfoBlock m_defaultBlock{};   // used until the first setup from a record
    std::int32_t m_phase = 0;       // 20 bits per cycle
    std::int32_t m_phaseIncrement = 0;
    std::int32_t m_voicePhaseOffset = 0;
    bool m_sampleFlag = true;
    bool m_filterOffsetOn = true;
    bool m_fadePitch = false, m_fadeAmp = false, m_fadeFilter = false;
    Shape m_shape = Shape::Saw;
    std::int32_t m_waveOffset[3] = {0x80000, 0x80000, 0x80000}; // pitch, amp, filter
    float m_waveScale[3] = {};
    float m_waveBias[3] = {0.0f, 0.5f, 0.5f};
    float m_value[3] = {};
    float m_pitchOffset = 0.0f;
    float m_ampOffsetTarget = 0.0f;
    float m_ampOffsetCurrent = 0.0f;
    float m_ampOffsetRate = 0.0f;
    float m_filterOffset = 0.0f;
    float m_pitchDepth = 0.0f, m_ampDepth = 0.0f, m_filterDepth = 0.0f;
    float m_pitchCap = 0.0f, m_ampCap = 0.0f, m_filterCap = 0.0f;
    std::int32_t m_out[4] = {};
};

} // namespace tess::kvsyn::pelmar::svtg
