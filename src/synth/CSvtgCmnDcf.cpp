/*
 * Runs the shared filter over the work rows for whole groups and returns the state to the voices.
 * Filter units post coefficients and state pointers per lane, process uses them, and resetGroups
 * clears them for the next block.
 */
#include "synth/CSvtgCmnDcf.h"

#include "synth/CSvtgCmn.h"
#include "synth/SvtgKernels.h"

namespace tess::kvsyn::pelmar::svtg {

void CSvtgCmnDcf::init(CSvtgCmn& common)
{
    m_signal = common.work();
    m_blockSize = common.blockSize();
}

void CSvtgCmnDcf::resetGroups(int groups)
{
    for (int g = 0; g < groups && g < kMaxGroups; ++g) {
        m_lanes[g] = DcfLaneArea{};
        m_state[g] = DcfStateArea{};
    }
}

void CSvtgCmnDcf_00::process(int groups, const LevelVectors* levels, f4* rawPeaks)
{
    f4 band[kMaxGroups];
    f4 low[kMaxGroups];
    filterGroups(m_signal, m_lanes, levels, rawPeaks, band, low, groups);
    for (int g = 0; g < groups; ++g) {
        for (int j = 0; j < 4; ++j) {
            // A null pointer marks a lane with no state to return, as resetGroups leaves it.
            if (m_state[g].band[j])
                *m_state[g].band[j] = band[g][j];
            if (m_state[g].low[j])
                *m_state[g].low[j] = low[g][j];
        }
    }
}

} // namespace tess::kvsyn::pelmar::svtg
