#include "synth/CSvtgCmnDcf.h"

#include <cstring>

#include "synth/CSvtgCmn.h"

namespace tess::kvsyn::pelmar::svtg {

void CSvtgCmnDcf::init(CSvtgCmn& common)
{
    m_signal = common.work();
    m_blockSize = common.blockSize();
}

void CSvtgCmnDcf::resetGroup()
{
    m_lanes = DcfLaneArea{};
    m_state = DcfStateArea{};
}

void CSvtgCmnDcf_00::process(int lanes)
{
    const f4 three = {3.0f, 3.0f, 3.0f, 3.0f};
    const f4 two = {2.0f, 2.0f, 2.0f, 2.0f};
    const f4 damping = m_lanes.damping;
    const f4 gInc = m_lanes.gIncrement;
    const f4 fInc = m_lanes.fIncrement;
    const f4 inGain = m_lanes.inputGain;
    f4 g = m_lanes.g;
    f4 f = m_lanes.f;
    f4 band = m_lanes.band;
    f4 low = m_lanes.low;
    const f4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int h = 0; h < m_blockSize; ++h) {
        f4 x;
        std::memcpy(&x, m_signal + 4 * h, sizeof x);
        // The damping floor keeps the filter stable as F approaches 2.
        const f4 d = vmin(damping, vmax(three - two * f, two - f));
        // band' = band + (x in - d band - low) g and low' = low + band' f,
        // expanded so both depend on the old state only: the coefficients are
        // off the loop-carried chain, which shortens it to one product and a sum.
        const f4 k = one - d * g;
        const f4 xg = x * inGain * g;
        const f4 bandNext = k * band - g * low + xg;
        const f4 lowNext = (one - f * g) * low + f * k * band + f * xg;
        band = bandNext;
        low = lowNext;
        g = g + gInc;
        f = f + fInc;
        std::memcpy(m_signal + 4 * h, &low, sizeof low);
    }
    for (int j = 0; j < lanes && j < 4; ++j) {
        if (m_state.band[j])
            *m_state.band[j] = band[j];
        if (m_state.low[j])
            *m_state.low[j] = low[j];
    }
}

} // namespace tess::kvsyn::pelmar::svtg
