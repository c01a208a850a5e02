#pragma once

#include <cstdint>

#include "synth/CSvtgCmn.h"
#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

// Per-lane parameters an oscillator unit posts for the group.
struct OscLaneParams {
    f4 scale;      // sample-to-float factor, 0 for a silent lane
    i4 transform;  // XOR word applied to every fetched sample (0 for plain data)
};

class CSvtgCmnOscIF {
public:
    virtual ~CSvtgCmnOscIF() = default;
    virtual void init(CSvtgCmn& common) = 0;
    virtual void resetGroups(int groups) = 0;
    virtual OscLaneParams* laneParameters() = 0; // [group]
    virtual void* reserved() = 0;
    // Scales the first `groups` groups in place (only needed without a filter,
    // which takes the scale into its input gain).
    virtual void interpolate(int groups) = 0;
};

// Common oscillator. Each unit writes its interpolated (unscaled) sample words
// into its lane of the signal rows; the common part zeroes the lanes no unit
// wrote and the scale is applied with the filter's input gain.
class CSvtgCmnOsc : public CSvtgCmnOscIF {
public:
    void init(CSvtgCmn& common) override;
    void resetGroups(int groups) override;
    OscLaneParams* laneParameters() override { return m_lanes; }
    void* reserved() override { return nullptr; }
    void interpolate(int) override {}

protected:
    int m_blockSize = 64;
    float* m_signal = nullptr;              // common work rows, kGroupFloats per group
    OscLaneParams m_lanes[kMaxGroups]{};
};

class CSvtgCmnOsc_00 : public CSvtgCmnOsc {
public:
    void interpolate(int groups) override;
};

} // namespace tess::kvsyn::pelmar::svtg
