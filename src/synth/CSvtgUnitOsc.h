#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;
struct OscLaneParams;

class CSvtgUnitOscIF {
public:
    virtual ~CSvtgUnitOscIF() = default;
    virtual void init(CSvtgCmn& common) = 0;
    virtual void setup(const VtgOscBlock& block) = 0;
    virtual void setPitch(std::int32_t code) = 0;
    // Returns true when a one-shot wave has reached its end in this block.
    virtual bool renderLane(int lane) = 0;
    virtual bool renderSamples(int lane) = 0;
};

// Format-independent unit; as a plain object it is the silent unit.
class CSvtgUnitOsc : public CSvtgUnitOscIF {
public:
    void init(CSvtgCmn& common) override;
    void setup(const VtgOscBlock& block) override;
    void setPitch(std::int32_t code) override;
    bool renderLane(int lane) override;
    bool renderSamples(int) override { return false; }

    // Read-outs for tests and the voice.
    std::int32_t position() const { return m_position; }
    std::int32_t fraction() const { return m_fraction; }
    std::int32_t step() const { return m_step; }
    std::int32_t mode() const { return m_mode; }
    std::uint32_t loopLength() const { return m_loopLength; }
    std::uint32_t attackLength() const { return m_attackLength; }

protected:
    OscLaneParams* m_laneParams = nullptr; // [group]
    float* m_signal = nullptr;             // common work rows, four lanes interleaved per group
    int m_blockSize = 64;
    float m_scale = 0.0f;
    std::int32_t m_sampleTransform = 0;    // identity for plainly stored samples
    const std::uint8_t* m_data = nullptr;  // loop start point inside the checked sample area
    std::uint32_t m_attackLength = 0;
    std::uint32_t m_loopLength = 0;
    std::int32_t m_position = 0;           // samples from m_data, negative in the attack part
    std::int32_t m_fraction = 0;           // 1/32768 sample
    std::int32_t m_step = 0;               // 1/32768 sample per frame
    std::int32_t m_mode = 0;               // 0 silent, 1 looping, 2 one-shot
    const float* m_pitchTable = nullptr;
    std::int32_t m_pitchMax = 0x80000;
    std::int32_t m_pitchMin = -0x80000;
    std::int32_t m_loopTune = 0;           // pitch-code units
};

// Shared implementation of the four sample formats.
class CSvtgUnitOsc00 : public CSvtgUnitOsc {
public:
    void setup(const VtgOscBlock& block) override;
    // The two words at position and position + 1 (0 while silent). The frame
    // loop inlines the same fetch instead of calling this per frame.
    virtual void fetchPair(std::int32_t position, std::int32_t* first, std::int32_t* second) const = 0;

protected:
    CSvtgUnitOsc00(int bytesPerSample, float scale);

    // The per-frame loop, with the format's fetch inlined; bulk takes the
    // frames before the loop end first (fetchLoop16's contract) where it can.
    template <typename Fetch, typename Bulk>
    bool renderWith(int lane, Fetch fetch, Bulk bulk);

private:
    int m_bytesPerSample;
    float m_formatScale;
};

class CSvtgUnitOsc00_08 : public CSvtgUnitOsc00 {
public:
    CSvtgUnitOsc00_08();
    bool renderSamples(int lane) override;
    void fetchPair(std::int32_t position, std::int32_t* first, std::int32_t* second) const override;
};

class CSvtgUnitOsc00_16 : public CSvtgUnitOsc00 {
public:
    CSvtgUnitOsc00_16();
    bool renderSamples(int lane) override;
    void fetchPair(std::int32_t position, std::int32_t* first, std::int32_t* second) const override;
};

class CSvtgUnitOsc00_24 : public CSvtgUnitOsc00 {
public:
    CSvtgUnitOsc00_24();
    bool renderSamples(int lane) override;
    void fetchPair(std::int32_t position, std::int32_t* first, std::int32_t* second) const override;
};

class CSvtgUnitOsc00_32 : public CSvtgUnitOsc00 {
public:
    CSvtgUnitOsc00_32();
    bool renderSamples(int lane) override;
    void fetchPair(std::int32_t position, std::int32_t* first, std::int32_t* second) const override;
};

} // namespace tess::kvsyn::pelmar::svtg
