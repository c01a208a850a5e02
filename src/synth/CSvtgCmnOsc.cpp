/*
 * Holds the scale posted for each lane and, when no filter takes it over, multiplies it into the
 * work rows.
 */
#include "synth/CSvtgCmnOsc.h"

#include <cstring>

#include "synth/CSvtgCmn.h"

namespace tess::kvsyn::pelmar::svtg {

void CSvtgCmnOsc::init(CSvtgCmn& common)
{
    m_blockSize = common.blockSize();
    m_signal = common.work();
}

void CSvtgCmnOsc::resetGroups(int groups)
{
    for (int g = 0; g < groups && g < kMaxGroups; ++g)
        m_lanes[g] = OscLaneParams{};
}

void CSvtgCmnOsc_00::interpolate(int groups)
{
    for (int g = 0; g < groups && g < kMaxGroups; ++g) {
        const f4 scale = m_lanes[g].scale;
        float* sig = m_signal + kGroupFloats * g;
        for (int h = 0; h < m_blockSize; ++h) {
            f4 s;
            // Copying through memcpy avoids any alignment or aliasing demand on the float rows;
            // one f4 holds the same frame of four voices.
            std::memcpy(&s, sig + 4 * h, sizeof s);
            s *= scale;
            std::memcpy(sig + 4 * h, &s, sizeof s);
        }
    }
}

} // namespace tess::kvsyn::pelmar::svtg
