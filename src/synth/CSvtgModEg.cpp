/*
 * Moves a pitch or filter value through an optional delay, up to three level segments and a
 * settling phase, then through a release. init() supplies the decay table that the rate lookups
 * index, so it precedes start(). start() loads the levels and rates and picks the first phase with
 * work to do; each step() makes one move and at most one phase change. Levels and rates applied
 * during play are picked up by the next step that uses them.
 */
#include "synth/CSvtgModEg.h"
#include "synth/CSvtgCmn.h"
#include "synth/SvtgCodes.h"

namespace tess::kvsyn::pelmar::svtg {

using enum ModEgPhase;

void CSvtgModEg::init(CSvtgCmn& common, int approachConstant)
{
    m_decayTable = common.decayTable();
    m_approachRate = m_decayTable[clampInt(common.modelConstant(approachConstant), 0, 127)];
    m_phase = Settle;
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
    // Zeroing level 3 as well as the value keeps Settle at 0; otherwise it would drift towards the
    // previous note's level.
    if (b.enabled == 0) {
        m_phase = Settle;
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
    // Segments with no distance to cover are skipped: with levels 0, 0 and 1200 for level0 to
    // level2 and no delay, the envelope begins at ToLevel2.
    if (m_delay >= 1)
        m_phase = Delay;
    else if (m_level[0] != m_value)
        m_phase = ToLevel1;
    else if (m_level[1] != m_level[0])
        m_phase = ToLevel2;
    else if (m_level[2] != m_level[1])
        m_phase = ToLevel3;
    else
        m_phase = Settle;
}

namespace {

constexpr ModEgPhase kSegments[3] = {ToLevel1, ToLevel2, ToLevel3};

// Index of the level a segment phase aims at: 0-2 for levels 1-3.
int segmentOf(ModEgPhase phase) { return (static_cast<int>(phase) - 1) / 2; }

} // namespace

// Delay needs its own case because segmentOf() maps it to 0 too, which would skip level 1.
// Comparing with the current value respects levels changed during play.
ModEgPhase CSvtgModEg::nextPhaseAfter(ModEgPhase phase) const
{
    // Skip the segments whose level has already been reached.
    for (int n = phase == Delay ? 0 : segmentOf(phase) + 1; n < 3; ++n)
        if (m_level[n] != m_value)
            return kSegments[n];
    return Settle;
}

void CSvtgModEg::step()
{
    switch (m_phase) {
    case Delay:
        if (advanceTimer(m_timer, m_delay))
            m_phase = nextPhaseAfter(Delay);
        break;
    case ToLevel1:
    case ToLevel2:
    case ToLevel3: {
        const int n = segmentOf(m_phase);
        if (moveToward(m_value, m_level[n], m_rate[n]))
            m_phase = nextPhaseAfter(m_phase);
        break;
    }
    case Settle: moveToward(m_value, m_level[2], m_approachRate); break;
    case Release:
        if (moveToward(m_value, m_level[3], m_rate[3]))
            m_phase = Held;
        break;
    case Held: break;
    }
}

// The value is left alone, so the release starts from wherever the envelope stands, even during
// the delay. Once Held is reached, step() ignores later changes to the release level.
void CSvtgModEg::release(const VtgEgBlock& b)
{
    applyRate(3, b.releaseRate);
    applyLevel(3, b.releaseLevel);
    m_phase = Release;
}

int CSvtgModEg::phaseClass() const
{
    switch (m_phase) {
    case Delay: return 0;
    case ToLevel1: return 1;
    case ToLevel2: return 2;
    case ToLevel3: return 3;
    case Settle: return 4;
    default: return 5;
    }
}

} // namespace tess::kvsyn::pelmar::svtg
