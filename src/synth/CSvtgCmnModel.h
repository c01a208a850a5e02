#pragma once

#include "synth/CKvlibArray.h"
#include "synth/CSvtgCmn.h"
#include "synth/CSvtgCmnDcf.h"
#include "synth/CSvtgCmnOsc.h"

namespace tess::kvsyn::pelmar::svtg {

// The renderer model's common part: owns its work arrays, the common
// oscillator and the one common filter, and fixes the model constants.
class CSvtgCmnModel : public CSvtgCmn {
public:
    CSvtgCmnModel();
    std::int32_t modelConstant(int kind) const override;

private:
    CKvlibArray<float, kMaxGroups * kGroupFloats> m_workArray;
    CSvtgCmnOsc_00 m_osc;
    CSvtgCmnDcf_00 m_dcf;
    CKvlibArray<CSvtgCmnDcfIF*, 1> m_filterList;
};

} // namespace tess::kvsyn::pelmar::svtg
