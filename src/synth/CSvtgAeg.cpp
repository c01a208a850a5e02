/*
 * Steps one voice's amplitude envelope as a state machine. The level is kept as a code in which
 * larger means quieter, and is turned into a linear value for output. start() loads the record and
 * enters the attack; step() moves on through the decays to sustain; release() switches to the
 * phases after key-off. Attack and fast release follow a straight line in linear level, the other
 * moving phases follow the code. step() returns true once the envelope has finished.
 */
#include "synth/CSvtgAeg.h"

#include <cmath>

#include "synth/CSvtgCmn.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgConstants.h"

namespace tess::kvsyn::pelmar::svtg {

using enum AegPhase;

namespace {

// Where two neighbouring levels are equal there is no distance to time a phase by, so a counter
// runs from here to 0 at the phase's rate instead.
constexpr std::int32_t kHoldStart = 0x80000; // half the code range

// g / slope x rate, kept to a usable positive step; 0 when the slope is unusable.
std::int32_t scaledRate(float slope, std::int32_t rate)
{
    // Makes the linear level move by kFullRangeSlope x rate per step whatever the line's slope. A
    // line half as steep doubles the step: rate 100 becomes 200. A zero slope or one of the
    // opposite sign ends as 0.
    const double r = static_cast<double>(kFullRangeSlope) / slope * rate;
    if (!std::isfinite(r) || r <= 0.0)
        return 0;
    // Limited before the cast, since converting an oversized double to an integer is undefined. A
    // step of 0.3 becomes 1, so the ramp still advances.
    return r >= 2147483647.0 ? 2147483647 : (r < 1.0 ? 1 : static_cast<std::int32_t>(r));
}

} // namespace

void CSvtgAeg::init(CSvtgCmn& common)
{
    m_attackTable = common.attackTable();
    m_decayTable = common.decayTable();
    m_releaseTable = common.releaseTable();
    m_approachRate = m_decayTable[clampInt(common.modelConstant(7), 0, 127)];
    m_lastReleaseRate = 96;
    m_releaseRate = m_releaseTable[96];
    m_fastRelease = true;
    m_releasePending = false;
    // An envelope that has not been started counts as finished, so step() returns true.
    m_phase = Finished;
    m_level = m_target = 0.0f;
    meter = 0.0f;
}

void CSvtgAeg::applyAttackRate(int v)
{
    m_attackRate = m_attackTable[clampInt(v, 0, 127)];
    // Makes the next stepAttack() build its line again from the level reached, so a new rate
    // causes no jump.
    m_attackPending = true;
}

void CSvtgAeg::applyDecay1Rate(int v) { m_decay1Rate = m_decayTable[clampInt(v, 1, 127)]; }
void CSvtgAeg::applyDecay2Rate(int v) { m_decay2Rate = m_decayTable[clampInt(v, 1, 127)]; }
// Unlike the decay rates, 0 is kept here: it means the sustain level is held.
void CSvtgAeg::applySustainRate(int v) { m_sustainRate = v > 0 ? m_decayTable[clampInt(v, 1, 127)] : 0; }

void CSvtgAeg::applyReleaseRate(int v)
{
    const int r = clampInt(v, 1, 127);
    m_lastReleaseRate = r;
    m_releaseRate = m_releaseTable[r];
    // Rates from 96 up release along a straight line; 95 still follows the code curve.
    m_fastRelease = m_releasePending = r >= 96;
}

void CSvtgAeg::applyLevel1(int step) { m_level1Code = codeOfStep(step); }
void CSvtgAeg::applyLevel2(int step) { m_level2Code = codeOfStep(step); }

void CSvtgAeg::start(const _VTG_CHNL& r)
{
    m_phase = Attack;
    applyAttackRate(r.aegAttackRate);
    applyDecay1Rate(r.aegDecay1Rate);
    applyDecay2Rate(r.aegDecay2Rate);
    applySustainRate(r.aegSustainRate);
    applyLevel1(r.aegLevel1);
    applyLevel2(r.aegLevel2);
    // Mode and sustain flag start cleared; a live release() loads them from the record.
    m_mode = 0;
    m_sustainFlag = false;
    m_decay1Hold = m_decay2Hold = false;

    m_code = codeOfStep(r.aegInitialLevel);
    m_attackLevelCode = codeOfStep(r.aegAttackLevel);
    m_level = m_target = m_attackStartLinear = linearOfCode(m_code);
    m_attackFlat = m_code == m_attackLevelCode;
    if (m_attackFlat) {
        // The attack becomes a hold at the initial level.
        m_attackPos = kHoldStart;
        m_attackEnd = 0;
    } else {
        m_attackPos = m_code;
        m_attackEnd = m_attackLevelCode;
    }
    // Replaces the value set along with m_level: in a hold these are the ends of the counter's
    // ramp, not the level heard.
    m_attackStartLinear = linearOfCode(m_attackPos);
    m_attackEndLinear = linearOfCode(m_attackEnd);
    m_phaseBlocks = 0;
}

// Folds the internal phases into the outward codes. m_phaseBlocks compares these codes, so going
// from Attack to AttackAfterKeyOff, both 0, does not restart the count.
int CSvtgAeg::reportedPhase() const
{
    switch (m_phase) {
    case Attack:
    case AttackAfterKeyOff: return 0;
    case Decay1:
    case Decay1Mode2: return 1;
    case Decay2: return 2;
    case Sustain: return 4;
    case SustainDecay: return 3;
    case Finished: return 6;
    default: return 5; // every phase after key-off
    }
}

AegPhase CSvtgAeg::choiceAfterKeyOff() const
{
    if (!m_sustainFlag)
        return Release;
    // With level codes 1000 and 2000, a code of 500 goes to decay 1, 1500 to decay 2 and 2500 to
    // release.
    if (m_code <= m_level1Code)
        return Decay1AfterKeyOff;
    if (m_code <= m_level2Code)
        return Decay2AfterKeyOff;
    return Release; // already below both levels: nothing left to decay toward
}

// Mode 2 finishes decay 1 before the sustain flag is looked at.
AegPhase CSvtgAeg::choicePostAttack() const { return m_mode == 2 ? Decay1Mode2 : choiceAfterKeyOff(); }

AegPhase CSvtgAeg::decay2OrRelease() const
{
    return (m_sustainFlag && m_code <= m_level2Code) ? Decay2AfterKeyOff : Release;
}

void CSvtgAeg::finish()
{
    m_target = 0.0f;
    m_phase = Finished;
}

bool CSvtgAeg::step()
{
    const int before = reportedPhase();
    // A mode, sustain flag or sustain rate changed by a setter takes effect here.
    switch (m_phase) {
    case AttackAfterKeyOff:
        if (m_mode == 0) {
            // The choice uses m_code from before the attack; only afterwards is it set to the
            // level reached. Swapping the two lines could change the phase chosen.
            m_phase = choiceAfterKeyOff();
            m_code = codeOfLinear(m_target);
        }
        break;
    case Decay1Mode2:
        if (m_mode != 2)
            m_phase = decay2OrRelease();
        break;
    case Decay1AfterKeyOff: m_phase = m_sustainFlag ? choiceAfterKeyOff() : Release; break;
    case Decay2AfterKeyOff: m_phase = decay2OrRelease(); break;
    case Sustain:
        if (m_sustainRate != 0)
            m_phase = SustainDecay;
        break;
    default: break;
    }
    m_phaseBlocks = reportedPhase() == before ? m_phaseBlocks + 1 : 1;
    // The step runs from where the last one ended, m_level, to the new m_target.
    m_level = m_target;

    const int stepBefore = reportedPhase();
    switch (m_phase) {
    case Attack:
    case AttackAfterKeyOff: stepAttack(); break;
    case Decay1:
    case Decay1Mode2:
    case Decay1AfterKeyOff: stepDecay1(); break;
    case Decay2:
    case Decay2AfterKeyOff: stepDecay2(); break;
    case Sustain:
        // Stays put unless a setter moved level 2, which is then approached gradually.
        moveToward(m_code, m_level2Code, m_approachRate);
        m_target = linearOfCode(m_code);
        break;
    case SustainDecay:
        if (moveToward(m_code, kFloorCode, m_sustainRate))
            finish();
        else
            m_target = linearOfCode(m_code);
        break;
    case Release:
    case FastRelease: stepRelease(); break;
    case Finished: break;
    }
    // Zero here makes the next step count as the first of the new phase.
    if (reportedPhase() != stepBefore)
        m_phaseBlocks = 0;
    return m_phase == Finished;
}

void CSvtgAeg::stepAttack()
{
    bool arrived = false;
    if (m_attackPending) {
        m_attackPos = codeOfLinear(m_attackStartLinear);
        const std::int32_t span = m_attackEnd - m_attackPos;
        std::int32_t rate = 0;
        if (span != 0) {
            // The line through both ends. For illustration, from code 800 at level 0.2 to code 300
            // at 0.7 the slope is -0.001 and the intercept 1.0, so code 550 gives 0.45, halfway.
            m_slope = (m_attackEndLinear - m_attackStartLinear) / static_cast<float>(span);
            m_intercept = m_attackStartLinear - static_cast<float>(m_attackPos) * m_slope;
            rate = scaledRate(m_slope, m_attackRate);
        }
        // The table rate is replaced by the scaled one, so this block must run once per
        // applyAttackRate() or the rate would be scaled twice.
        m_attackRate = rate;
        m_attackPending = false;
        if (rate == 0) {
            // Nothing left to cover (or no usable slope): the attack ends now.
            m_attackPos = m_attackEnd;
            arrived = true;
        }
    }
    if (!arrived)
        arrived = moveToward(m_attackPos, m_attackEnd, m_attackRate);
    if (!arrived) {
        // Kept up to date as the starting point for a rate change in mid-attack.
        m_attackStartLinear = static_cast<float>(m_attackPos) * m_slope + m_intercept;
        if (!m_attackFlat)
            m_target = m_attackStartLinear;
        return;
    }
    if (!m_attackFlat) {
        m_code = m_attackLevelCode;
        m_target = linearOfCode(m_code);
    }
    m_phase = m_phase == AttackAfterKeyOff ? choicePostAttack() : Decay1;
    // Decay 1 would have no distance to cover, so it becomes a timed hold.
    if (m_attackLevelCode == m_level1Code) {
        m_decay1Hold = true;
        m_attackPos = kHoldStart;
    }
}

void CSvtgAeg::stepDecay1()
{
    bool arrived;
    // A setter that changes level 1 during the hold ends it, and the decay then starts from
    // m_code.
    if (m_decay1Hold && m_level1Code == m_attackLevelCode) {
        arrived = moveToward(m_attackPos, 0, m_decay1Rate);
    } else {
        m_decay1Hold = false;
        arrived = moveToward(m_code, m_level1Code, m_decay1Rate);
        m_target = linearOfCode(m_code);
    }
    AegPhase next = m_phase;
    // Without this test the level would climb back up to level 1 after key-off.
    if (m_phase == Decay1AfterKeyOff && m_code > m_level1Code) // already below level 1
        next = m_code <= m_level2Code ? Decay2AfterKeyOff : Release;
    else if (arrived) {
        if (m_phase == Decay1)
            next = Decay2;
        else if (m_phase == Decay1Mode2)
            next = decay2OrRelease();
        else
            next = m_code <= m_level2Code ? Decay2AfterKeyOff : Release;
    }
    if (next != m_phase) {
        m_phase = next;
        if (m_level1Code == m_level2Code) {
            m_decay2Hold = true;
            m_attackPos = kHoldStart;
        }
    }
}

void CSvtgAeg::stepDecay2()
{
    bool arrived;
    if (m_decay2Hold && m_level2Code == m_level1Code) {
        arrived = moveToward(m_attackPos, 0, m_decay2Rate);
    } else {
        m_decay2Hold = false;
        arrived = moveToward(m_code, m_level2Code, m_decay2Rate);
        m_target = linearOfCode(m_code);
    }
    // Before key-off, arrival leads to sustain, decaying or held by the sustain rate; after
    // key-off it leads to release.
    if (m_phase == Decay2AfterKeyOff && m_code > m_level2Code) // already below level 2
        m_phase = Release;
    else if (arrived)
        m_phase = m_phase == Decay2 ? (m_sustainRate != 0 ? SustainDecay : Sustain) : Release;
}

void CSvtgAeg::stepRelease()
{
    if (m_releasePending) {
        m_releasePending = false;
        m_phase = FastRelease;
        // Taken from the level heard, because m_code is not updated while an attack is running.
        m_code = codeOfLinear(m_level);
        // At or below the floor there is nothing to release (and the slope
        // would divide by zero): finish at once.
        if (m_code >= kFloorCode) {
            finish();
            return;
        }
        m_slope = (kFloorLinear - m_level) / static_cast<float>(kFloorCode - m_code);
        m_intercept = m_level - static_cast<float>(m_code) * m_slope;
        m_releaseRate = scaledRate(m_slope, m_releaseRate);
        if (m_releaseRate == 0) {
            finish();
            return;
        }
    }
    if (moveToward(m_code, kFloorCode, m_releaseRate)) {
        finish();
        return;
    }
    m_target = m_phase == Release ? linearOfCode(m_code) : static_cast<float>(m_code) * m_slope + m_intercept;
}

void CSvtgAeg::release(const _VTG_CHNL& r, bool forced, bool live)
{
    const int before = reportedPhase();
    if (live) {
        applySustainFlag(r.aegSustainFlag);
        applyMode(r.aegMode);
        // OR with 0x60 lifts any rate to at least 96, so a forced release is a fast one: 10
        // becomes 106.
        applyReleaseRate(forced ? (m_lastReleaseRate | 0x60) : r.aegReleaseRate);
    }
    if (m_fastRelease) {
        m_phase = FastRelease;
    } else {
        switch (m_phase) {
        case Attack:
            if (m_mode == 0) {
                m_phase = choiceAfterKeyOff(); // with the code from before the attack
                m_code = codeOfLinear(m_level);
            } else {
                // With a mode other than 0 the attack runs to its end before the key-off takes
                // effect.
                m_phase = AttackAfterKeyOff;
            }
            break;
        case Decay1: m_phase = choicePostAttack(); break;
        case Decay2: m_phase = decay2OrRelease(); break;
        // The sustain flag plays no part here, as both decays are already over.
        case Sustain:
        case SustainDecay: m_phase = Release; break;
        default: break; // already after key-off
        }
    }
    if (reportedPhase() != before)
        m_phaseBlocks = 0;
}

} // namespace tess::kvsyn::pelmar::svtg
