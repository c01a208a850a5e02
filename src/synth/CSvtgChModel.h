#pragma once

#include "synth/CKvlibArray.h"
#include "synth/CSvtgCh.h"
#include "synth/CSvtgLfoUnit.h"
#include "synth/CSvtgUnitDcf.h"
#include "synth/CSvtgUnitOsc.h"

namespace tess::kvsyn::pelmar::svtg {

// The renderer model's voice: owns its five oscillator units, one LFO unit and
// one filter unit, and no equaliser units.
class CSvtgChModel : public CSvtgCh {
public:
    CSvtgChModel();
    CSvtgChModel(const CSvtgChModel&) = delete;
    CSvtgChModel& operator=(const CSvtgChModel&) = delete;
    ~CSvtgChModel() override = default;

private:
    CSvtgUnitOsc m_oscSilent;
    CSvtgUnitOsc00_08 m_osc08;
    CSvtgUnitOsc00_16 m_osc16;
    CSvtgUnitOsc00_24 m_osc24;
    CSvtgUnitOsc00_32 m_osc32;
    CSvtgUnitOscIF* m_oscList[5];
    CSvtgLfoUnit m_lfo;
    CKvlibArray<CSvtgLfoUnit*, 1> m_lfoList;
    CSvtgUnitDcf_00 m_dcf;
    CKvlibArray<CSvtgUnitDcfIF*, 1> m_filterList;
};

} // namespace tess::kvsyn::pelmar::svtg
