#include "synth/CSvtgModEg.h"
#include "synth/CSvtgCmn.h"
#include "synth/SvtgCodes.h"

namespace tess::kvsyn::pelmar::svtg {

void CSvtgModEg::init(CSvtgCmn& common, int approachConstant)
{
    m_decayTable = common.decayTable();
    m_approachRate = m_decayTable[clampInt(common.modelConstant(approachConstant), 0, 127)];
    m_phase = 7;
    m_value = 0;
}

void CSvtgModEg::applyDelay(const VtgEgBlock& b, float rate) { m_delay = samplesOfTime(b.delay, rate); }

void CSvtgModEg::applyRate(int n, int value)
{
    if (n >= 0 && n < 4)
        m_rate[n] = m_decayTable[clampInt(value, 0, 127)];
}

void CSvtgModEg::applyLevel(int n, int cents)
{
    if (n >= 0 && n < 4)
        m_level[n] = pitchOfCents(clampInt(cents, -9600, 9600));
}

void CSvtgModEg::start(const VtgEgBlock& b, float rate)
{
    m_timer = 0;
    if (b.enabled == 0) {
        m_phase = 7;
        m_value = 0;
        m_level[2] = 0;
        return;
    }
    m_value = pitchOfCents(clampInt(b.level0, -9600, 9600));
    applyDelay(b, rate);
    applyRate(0, b.rate1);
    applyRate(1, b.rate2);
    applyRate(2, b.rate3);
    applyLevel(0, b.level1);
    applyLevel(1, b.level2);
    applyLevel(2, b.level3);
    if (m_delay >= 1)
        m_phase = 0;
    else if (m_level[0] != m_value)
        m_phase = 1;
    else if (m_level[1] != m_level[0])
        m_phase = 3;
    else if (m_level[2] != m_level[1])
        m_phase = 5;
    else
        m_phase = 7;
}

int CSvtgModEg::nextPhaseAfter(int phase) const
{
    // Segments 1, 3, 5 aim at levels 1, 2, 3; skip those already reached.
    for (int p = phase == 0 ? 1 : phase + 2; p <= 5; p += 2)
        if (m_level[(p - 1) / 2] != m_value)
            return p;
    return 7;
}

void CSvtgModEg::step()
{
    switch (m_phase) {
    case 0:
        if (advanceTimer(m_timer, m_delay))
            m_phase = nextPhaseAfter(0);
        break;
    case 1:
    case 3:
    case 5: {
        const int n = (m_phase - 1) / 2;
        if (moveToward(m_value, m_level[n], m_rate[n]))
            m_phase = nextPhaseAfter(m_phase);
        break;
    }
    case 7: moveToward(m_value, m_level[2], m_approachRate); break;
    case 8:
        if (moveToward(m_value, m_level[3], m_rate[3]))
            m_phase = 10;
        break;
    default: break;
    }
}

void CSvtgModEg::release(const VtgEgBlock& b)
{
    applyRate(3, b.releaseRate);
    applyLevel(3, b.releaseLevel);
    m_phase = 8;
}

int CSvtgModEg::phaseClass() const
{
    switch (m_phase) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3:
    case 4: return 2;
    case 5:
    case 6: return 3;
    case 7: return 4;
    default: return 5;
    }
}

} // namespace tess::kvsyn::pelmar::svtg
