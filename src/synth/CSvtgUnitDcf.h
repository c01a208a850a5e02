/*
 * Declares the interface and implementation of a voice filter unit that keeps cutoff, resonance
 * and gain state between blocks. init() comes first, because it supplies the tables and lane areas
 * the other methods dereference; setup() then starts a voice, update() advances it and post()
 * publishes it. The apply methods each re-read one parameter from the record given to setup(), so
 * a change there takes effect without restarting the voice.
 */
#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;
struct DcfLaneArea;
struct DcfStateArea;

class CSvtgUnitDcfIF {
public:
    virtual ~CSvtgUnitDcfIF() = default;
    virtual void init(CSvtgCmn& common, int unitIndex) = 0;
    virtual void applyCutoff() = 0;
    virtual void applyCutoffRate() = 0;
    virtual void applyResonance() = 0;
    // A null block idles the unit: the apply methods and update() then return at once.
    virtual void setup(const VtgFilterBlock* block, std::int32_t wideRange, std::int32_t spare,
                       std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) = 0;
    virtual void update(std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) = 0;
    virtual void post(int lane) = 0;
};

class CSvtgUnitDcf : public CSvtgUnitDcfIF {
public:
    void init(CSvtgCmn& common, int unitIndex) override;
    void applyCutoff() override;
    void applyCutoffRate() override;
    void applyResonance() override;
    void setup(const VtgFilterBlock* block, std::int32_t wideRange, std::int32_t spare,
               std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) override;
    void update(std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) override;
    void post(int lane) override;

    // Coefficient F of a cutoff code: 2^(x >> 16) x ((x & 0xFFFF) + 0x10000) x 2^-32.
    static float coefficientOf(std::int32_t code);

    float damping() const { return m_damping; }
    float fEnd() const { return m_fEnd; }
    float gEnd() const { return m_gEnd; }
    float inputGain() const { return m_inputGain; }
    std::int32_t resonanceCap() const { return m_resonanceCap; }
    std::int32_t cutoffCode() const { return m_cutoffCode; }

protected:
    std::int32_t limitedCutoff(std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) const;

    DcfLaneArea* m_lanes = nullptr;  // [group]
    DcfStateArea* m_state = nullptr; // [group]
    int m_blockSize = 64;
    // Must stay the reciprocal of m_blockSize, or ramps miss their end value.
    float m_blockInverse = 1.0f / 64.0f;
    const VtgFilterBlock* m_block = nullptr; // the voice's channel record; outlives the voice's use
    std::int32_t m_type = 0;
    bool m_firstUnit = true;
    float m_gainStep = 1.0f;
    float m_levelGain = 1.0f;
    float m_inputGain = 0.0f;
    float m_damping = 2.0f;
    // Coefficients at the start and end of the block; equal values mean no ramp.
    float m_gStart = 0.0f, m_fStart = 0.0f, m_gEnd = 0.0f, m_fEnd = 0.0f;
    float m_band = 0.0f; // filter state, written back by the common filter
    float m_low = 0.0f;
    const std::int32_t* m_octaveShift = nullptr;
    const std::int32_t* m_decayTable = nullptr;
    // Set for types 8 and 9: g stays at 1.0 while f still follows the cutoff.
    bool m_gFixed = false;
    bool m_pinned = false; // negative cutoff: lowest cutoff whatever envelope and LFO do
    std::int32_t m_cutoffCode = 0, m_cutoffTarget = 0, m_cutoffRate = 0;
    // 0x100000 (coefficient 1.0), or 0x110000 (2.0) in wide range.
    std::int32_t m_maxCode = 0x100000;
    std::int32_t m_minCode = 0x80000;
    std::int32_t m_modelMinCode = 0x80000;
    // Highest code the resonance setting allows, applied before lfoMod is subtracted.
    std::int32_t m_resonanceCap = 0;
    std::int32_t m_tableOffset = 0;
    bool m_wide = false;
    bool m_addEnvelope = false;
    bool m_addLfo = false;
};

class CSvtgUnitDcf_00 : public CSvtgUnitDcf {};

} // namespace tess::kvsyn::pelmar::svtg
