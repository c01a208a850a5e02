/*
 * Gathers a voice's own oscillator, LFO and filter units into pointer lists for the base class.
 */
#include "synth/CSvtgChModel.h"

namespace tess::kvsyn::pelmar::svtg {

CSvtgChModel::CSvtgChModel() : m_oscList{&m_oscSilent, &m_osc08, &m_osc16, &m_osc24, &m_osc32}
{
    m_lfoList[0] = &m_lfo;
    m_filterList[0] = &m_dcf;
    attachUnits(m_oscList, m_lfoList.data(), 1, m_filterList.data(), 1);
}

} // namespace tess::kvsyn::pelmar::svtg
