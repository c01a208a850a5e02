#pragma once

#include <cstdint>

#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmnOscIF;
class CSvtgCmnDcfIF;

// Voices are mixed in groups of four lanes; a block holds up to 64 voices.
inline constexpr int kMaxGroups = 16;
inline constexpr int kGroupFloats = 4 * 64; // one group's signal: 64 frames x 4 lanes

// What a voice posts for one bus pair, one lane per voice of the group.
struct BusRecord {
    f4 active;      // 1.0 when the lane feeds this pair
    f4 gainLeft;    // gains at frame 0
    f4 gainRight;
    f4 incLeft;     // per-frame increments
    f4 incRight;
};

// Amplitude ramps of the group for the meter.
struct LevelVectors {
    f4 start;
    f4 increment;
    f4 peak;
};

// Shared machinery of the renderer: rate tables, work arrays and the mixing of
// voices in groups of four into the eight buses. Voices post during the block;
// every group is filtered and mixed at its end, so the filters of several
// groups run side by side. Audio thread only.
class CSvtgCmn {
public:
    CSvtgCmn() = default;
    CSvtgCmn(const CSvtgCmn&) = delete;
    CSvtgCmn& operator=(const CSvtgCmn&) = delete;
    virtual ~CSvtgCmn() = default;

    // buses: 8 x 64 floats owned by the caller; pair k = buses 2k and 2k + 1.
    virtual void init(float* buses);
    virtual void setSampleRate(float rate);
    virtual void beginBlock();
    virtual void endBlock();
    virtual void voiceDone();
    virtual int blockSize() const { return m_blockSize; }
    virtual std::uint16_t sampleCounter(std::uint8_t reset);
    virtual void* scalarAddress(int kind);
    virtual void* arrayAddress(int kind, int n);
    virtual void* tableAddress(int kind, int n);
    virtual std::int32_t modelConstant(int kind) const = 0;
    virtual std::int32_t attackTime(int i) const;
    virtual std::int32_t attackRateFor(std::uint32_t t) const;
    virtual std::int32_t decayTime(int i) const;
    virtual std::int32_t decayRateFor(std::uint32_t t) const;
    virtual std::int32_t releaseTime(int i) const;
    virtual std::int32_t releaseRateFor(std::uint32_t t) const;

    // Typed views of the same addresses, for the voice units. A lane number
    // counts the voices posted in this block: group lane / 4, lane % 4 in it.
    std::int32_t* groupCounter() { return &m_groupCount; }
    const float* sampleRatePtr() const { return &m_sampleRate; }
    const std::int32_t* octaveShiftPtr() const { return &m_octaveShift; }
    const std::int32_t* attackTable() const { return m_attackTable; }
    const std::int32_t* decayTable() const { return m_decayTable; }
    const std::int32_t* releaseTable() const { return m_releaseTable; }
    const std::int32_t* glideTable() const { return m_glideTable; }
    const std::int32_t* rampTable() const { return m_rampTable; }
    const float* pitchTable() const { return m_pitchTable; }
    float* work() { return m_work; }
    LevelVectors* levelVectors() { return m_levels; }    // [group]
    float** peakTargets() { return m_peakTargets; }      // [lane]
    BusRecord* busRecord(int k) { return &m_busRecords[k]; } // [4 x group + pair]
    CSvtgCmnOscIF* commonOsc() { return m_commonOsc; }
    CSvtgCmnDcfIF* filter(int n) { return n >= 0 && n < m_filterCount ? m_filters[n] : nullptr; }
    float sampleRate() const { return m_sampleRate; }

protected:
    // The model wires its members in; the arrays outlive this object's use of them.
    void connect(float* work, CSvtgCmnOscIF* osc, CSvtgCmnDcfIF* const* filters, int filterCount);

private:
    void buildTables(float rate);
    void resetGroups(int groups);
    void processGroups(int lanes);

    std::int32_t m_blockSize = 64;
    std::int32_t m_groupCount = 0;   // lanes posted in this block
    float m_sampleRate = 44100.0f;
    std::int32_t m_octaveShift = 0;
    float* m_buses = nullptr;
    float* m_work = nullptr;         // kMaxGroups x kGroupFloats: group g's rows at g x kGroupFloats
    std::int32_t m_attackTable[128] = {};
    std::int32_t m_decayTable[128] = {};
    std::int32_t m_releaseTable[128] = {};
    std::int32_t m_glideTable[128] = {};
    std::int32_t m_rampTable[16] = {};
    float m_pitchTable[1024] = {};
    double m_timeA[128] = {}, m_timeB[128] = {}, m_timeC[128] = {};
    std::uint16_t m_sampleCounter = 0;
    CSvtgCmnOscIF* m_commonOsc = nullptr;
    CSvtgCmnDcfIF* const* m_filters = nullptr;
    int m_filterCount = 0;
    float* m_busPairs[4][2] = {};
    LevelVectors m_levels[kMaxGroups]{};
    f4 m_peaks[kMaxGroups]{};
    float* m_peakTargets[4 * kMaxGroups] = {};
    BusRecord m_busRecords[4 * kMaxGroups]{};
};

} // namespace tess::kvsyn::pelmar::svtg
