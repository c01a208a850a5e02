#include "synth/CSvtgCmnModel.h"

namespace tess::kvsyn::pelmar::svtg {

CSvtgCmnModel::CSvtgCmnModel()
{
    m_filterList[0] = &m_dcf;
    connect(m_workArray.data(), &m_osc, m_filterList.data(), 1);
}

std::int32_t CSvtgCmnModel::modelConstant(int kind) const
{
    switch (kind) {
    case 1: return 80;  // pitch envelope approach rate (decay table index)
    case 3: return 1;   // filter minimum cutoff 0x80000
    case 4: return 1;   // resonance tables for every resonance
    case 5: return 80;  // filter envelope approach rate
    case 7: return 80;  // amplitude envelope approach rate
    case 8: return 12;  // meter window 2^12 samples at 44100 Hz
    case 9: return 9;   // send ramp (ramp table index)
    case 10: return 7;  // pan ramp
    case 11: return 96; // output fade (decay table index)
    default: return 0;  // 0 pitch clamp, 2/6 hold modes off, 12 gain factor 1.0
    }
}

} // namespace tess::kvsyn::pelmar::svtg
