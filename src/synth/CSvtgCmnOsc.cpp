#include "synth/CSvtgCmnOsc.h"

#include <cstring>

#include "synth/CSvtgCmn.h"

namespace tess::kvsyn::pelmar::svtg {

void CSvtgCmnOsc::init(CSvtgCmn& common)
{
    m_blockSize = common.blockSize();
    m_signal = common.work();
}

void CSvtgCmnOsc::resetGroup()
{
    m_lanes = OscLaneParams{};
}

void CSvtgCmnOsc_00::interpolate()
{
    const f4 scale = m_lanes.scale;
    const f4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // A lane nobody posted still holds the previous group's filter output: a
    // scale of 0 must clear it, whatever it holds.
    const auto posted = scale != zero;
    for (int h = 0; h < m_blockSize; ++h) {
        f4 s;
        std::memcpy(&s, m_signal + 4 * h, sizeof s);
        s = posted ? s * scale : zero;
        std::memcpy(m_signal + 4 * h, &s, sizeof s);
    }
}

} // namespace tess::kvsyn::pelmar::svtg
