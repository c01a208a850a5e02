#pragma once

#include "synth/CSvtgCmn.h"
#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

// Coefficients and state a filter unit posts for its lane.
struct DcfLaneArea {
    f4 damping;
    f4 g;
    f4 f;
    f4 gIncrement;
    f4 fIncrement;
    f4 band;
    f4 low;
    f4 inputGain;   // 0 for an empty lane, so it stays silent
};

// Where the common filter writes each lane's state back after the block.
struct DcfStateArea {
    float* band[4];
    float* low[4];
};

class CSvtgCmnDcfIF {
public:
    virtual ~CSvtgCmnDcfIF() = default;
    virtual void init(CSvtgCmn& common) = 0;
    virtual void resetGroups(int groups) = 0;
    virtual DcfLaneArea* laneArea() = 0;   // [group]
    virtual DcfStateArea* stateArea() = 0; // [group]
    // Filters the first `groups` groups of the signal in place. With levels,
    // first sets rawPeaks[g] to each lane's max |input x level ramp|.
    virtual void process(int groups, const LevelVectors* levels, f4* rawPeaks) = 0;
};

class CSvtgCmnDcf : public CSvtgCmnDcfIF {
public:
    void init(CSvtgCmn& common) override;
    void resetGroups(int groups) override;
    DcfLaneArea* laneArea() override { return m_lanes; }
    DcfStateArea* stateArea() override { return m_state; }
    void process(int, const LevelVectors*, f4*) override {}

protected:
    float* m_signal = nullptr;
    int m_blockSize = 64;
    DcfLaneArea m_lanes[kMaxGroups]{};
    DcfStateArea m_state[kMaxGroups]{};
};

// Four-lane state-variable low-pass run in place on each group's signal.
class CSvtgCmnDcf_00 : public CSvtgCmnDcf {
public:
    void process(int groups, const LevelVectors* levels, f4* rawPeaks) override;
};

} // namespace tess::kvsyn::pelmar::svtg
