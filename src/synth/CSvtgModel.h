#pragma once

#include "synth/CKvlibArray.h"
#include "synth/CSvtg.h"
#include "synth/CSvtgChModel.h"
#include "synth/CSvtgCmnModel.h"

namespace tess::kvsyn::pelmar::svtg::Sorrel032 {

// The concrete renderer: every pool and array held by value, so nothing is
// allocated once it is constructed.
class CSvtgModel : public CSvtg {
public:
    CSvtgModel();
    std::int32_t describe(SvtgDescription* description) override;

    CSvtgCmnModel& common() { return m_common; }

private:
    CSvtgCmnModel m_common;
    CSvtgChModel m_voicePool[64];
    CKvlibArray<_VTG_CHNL, 32> m_records;
    CKvlibArray<CSvtgChIF*, 64> m_voiceTable;
    CKvlibArray<CSvtgChIF*, 32> m_recordMap;
    CKvlibArray<VoiceState, 64> m_voiceStates;
    CKvlibArray<float, 64> m_randomValues;
};

} // namespace tess::kvsyn::pelmar::svtg::Sorrel032
