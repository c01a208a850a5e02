#pragma once

#include <cstdint>

#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

// Per-lane parameters an oscillator unit posts for the group.
struct OscLaneParams {
    f4 scale;      // sample-to-float factor, 0 for a silent lane
    i4 transform;  // XOR word applied to every fetched sample (0 for plain data)
};

class CSvtgCmnOscIF {
public:
    virtual ~CSvtgCmnOscIF() = default;
    virtual void init(CSvtgCmn& common) = 0;
    virtual void resetGroup() = 0;
    virtual OscLaneParams* laneParameters() = 0;
    virtual void* reserved() = 0;
    virtual void interpolate() = 0;
};

// Common oscillator. Each unit writes its interpolated (unscaled) sample words
// into its lane of the signal rows; this scales all four lanes at once and
// zeroes the lanes no unit posted.
class CSvtgCmnOsc : public CSvtgCmnOscIF {
public:
    void init(CSvtgCmn& common) override;
    void resetGroup() override;
    OscLaneParams* laneParameters() override { return &m_lanes; }
    void* reserved() override { return nullptr; }
    void interpolate() override {}

protected:
    int m_blockSize = 64;
    float* m_signal = nullptr;              // common work rows 0-255
    OscLaneParams m_lanes{};
};

class CSvtgCmnOsc_00 : public CSvtgCmnOsc {
public:
    void interpolate() override;
};

} // namespace tess::kvsyn::pelmar::svtg
