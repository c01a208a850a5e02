#pragma once

#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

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

// Where the common filter writes each lane's state back after the group.
struct DcfStateArea {
    float* band[4];
    float* low[4];
};

class CSvtgCmnDcfIF {
public:
    virtual ~CSvtgCmnDcfIF() = default;
    virtual void init(CSvtgCmn& common) = 0;
    virtual void resetGroup() = 0;
    virtual DcfLaneArea* laneArea() = 0;
    virtual DcfStateArea* stateArea() = 0;
    virtual void process(int lanes) = 0;
};

class CSvtgCmnDcf : public CSvtgCmnDcfIF {
public:
    void init(CSvtgCmn& common) override;
    void resetGroup() override;
    DcfLaneArea* laneArea() override { return &m_lanes; }
    DcfStateArea* stateArea() override { return &m_state; }
    void process(int) override {}

protected:
    float* m_signal = nullptr;
    int m_blockSize = 64;
    DcfLaneArea m_lanes{};
    DcfStateArea m_state{};
};

// Four-lane state-variable low-pass run in place on the group's signal.
class CSvtgCmnDcf_00 : public CSvtgCmnDcf {
public:
    void process(int lanes) override;
};

} // namespace tess::kvsyn::pelmar::svtg
