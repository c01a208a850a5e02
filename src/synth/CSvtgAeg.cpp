#include "synth/CSvtgAeg.h"

#include <cmath>

#include "synth/CSvtgCmn.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgConstants.h"

namespace tess::kvsyn::pelmar::svtg {

namespace {

constexpr std::int32_t kHoldStart = 0x80000; // half the code range

// g / slope x rate, kept to a usable positive step; 0 when the slope is unusable.
std::int32_t scaledRate(float slope, std::int32_t rate)
{
    const double r = static_cast<double>(kFullRangeSlope) / slope * rate;
    if (!std::isfinite(r) || r <= 0.0)
        return 0;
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
    m_phase = 11;
    m_level = m_target = 0.0f;
    meter = 0.0f;
}

void CSvtgAeg::applyAttackRate(int v)
{
    m_attackRate = m_attackTable[clampInt(v, 0, 127)];
    m_attackPending = true;
}

void CSvtgAeg::applyDecay1Rate(int v) { m_decay1Rate = m_decayTable[clampInt(v, 1, 127)]; }
void CSvtgAeg::applyDecay2Rate(int v) { m_decay2Rate = m_decayTable[clampInt(v, 1, 127)]; }
void CSvtgAeg::applySustainRate(int v) { m_sustainRate = v > 0 ? m_decayTable[clampInt(v, 1, 127)] : 0; }

void CSvtgAeg::applyReleaseRate(int v)
{
    const int r = clampInt(v, 1, 127);
    m_lastReleaseRate = r;
    m_releaseRate = m_releaseTable[r];
    m_fastRelease = m_releasePending = r >= 96;
}

void CSvtgAeg::applyLevel1(int step) { m_level1Code = codeOfStep(step); }
void CSvtgAeg::applyLevel2(int step) { m_level2Code = codeOfStep(step); }

void CSvtgAeg::start(const _VTG_CHNL& r)
{
    m_phase = 0;
    applyAttackRate(r.aegAttackRate);
    applyDecay1Rate(r.aegDecay1Rate);
    applyDecay2Rate(r.aegDecay2Rate);
    applySustainRate(r.aegSustainRate);
    applyLevel1(r.aegLevel1);
    applyLevel2(r.aegLevel2);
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
    m_attackStartLinear = linearOfCode(m_attackPos);
    m_attackEndLinear = linearOfCode(m_attackEnd);
    m_phaseBlocks = 0;
}

int CSvtgAeg::reportedPhase() const
{
    switch (m_phase) {
    case 0:
    case 1: return 0;
    case 2:
    case 3: return 1;
    case 5: return 2;
    case 7: return 4;
    case 8: return 3;
    case 11: return 6;
    default: return 5;
    }
}

int CSvtgAeg::choiceAfterKeyOff() const
{
    if (!m_sustainFlag)
        return 9;
    if (m_code <= m_level1Code)
        return 4;
    if (m_code <= m_level2Code)
        return 6;
    return 9;
}

int CSvtgAeg::choicePostAttack() const { return m_mode == 2 ? 3 : choiceAfterKeyOff(); }

void CSvtgAeg::finish()
{
    m_target = 0.0f;
    m_phase = 11;
}

bool CSvtgAeg::step()
{
    const int before = reportedPhase();
    switch (m_phase) {
    case 1:
        if (m_mode == 0) {
            m_phase = choiceAfterKeyOff();
            m_code = codeOfLinear(m_target);
        }
        break;
    case 3:
        if (m_mode != 2)
            m_phase = (m_sustainFlag && m_code <= m_level2Code) ? 6 : 9;
        break;
    case 4: m_phase = m_sustainFlag ? choiceAfterKeyOff() : 9; break;
    case 6: m_phase = (m_sustainFlag && m_code <= m_level2Code) ? 6 : 9; break;
    case 7:
        if (m_sustainRate != 0)
            m_phase = 8;
        break;
    default: break;
    }
    m_phaseBlocks = reportedPhase() == before ? m_phaseBlocks + 1 : 1;
    m_level = m_target;

    const int stepBefore = reportedPhase();
    switch (m_phase) {
    case 0:
    case 1: stepAttack(); break;
    case 2:
    case 3:
    case 4: stepDecay1(); break;
    case 5:
    case 6: stepDecay2(); break;
    case 7:
        moveToward(m_code, m_level2Code, m_approachRate);
        m_target = linearOfCode(m_code);
        break;
    case 8:
        if (moveToward(m_code, kFloorCode, m_sustainRate))
            finish();
        else
            m_target = linearOfCode(m_code);
        break;
    case 9:
    case 10: stepRelease(); break;
    default: break;
    }
    if (reportedPhase() != stepBefore)
        m_phaseBlocks = 0;
    return m_phase == 11;
}

void CSvtgAeg::stepAttack()
{
    bool arrived = false;
    if (m_attackPending) {
        m_attackPos = codeOfLinear(m_attackStartLinear);
        const std::int32_t span = m_attackEnd - m_attackPos;
        std::int32_t rate = 0;
        if (span != 0) {
            m_slope = (m_attackEndLinear - m_attackStartLinear) / static_cast<float>(span);
            m_intercept = m_attackStartLinear - static_cast<float>(m_attackPos) * m_slope;
            rate = scaledRate(m_slope, m_attackRate);
        }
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
        m_attackStartLinear = static_cast<float>(m_attackPos) * m_slope + m_intercept;
        if (!m_attackFlat)
            m_target = m_attackStartLinear;
        return;
    }
    if (!m_attackFlat) {
        m_code = m_attackLevelCode;
        m_target = linearOfCode(m_code);
    }
    m_phase = m_phase == 1 ? choicePostAttack() : 2;
    if (m_attackLevelCode == m_level1Code) {
        m_decay1Hold = true;
        m_attackPos = kHoldStart;
    }
}

void CSvtgAeg::stepDecay1()
{
    bool arrived;
    if (m_decay1Hold && m_level1Code == m_attackLevelCode) {
        arrived = moveToward(m_attackPos, 0, m_decay1Rate);
    } else {
        m_decay1Hold = false;
        arrived = moveToward(m_code, m_level1Code, m_decay1Rate);
        m_target = linearOfCode(m_code);
    }
    int next = m_phase;
    if (m_phase == 4 && m_code > m_level1Code)
        next = m_code <= m_level2Code ? 6 : 9;
    else if (arrived) {
        if (m_phase == 2)
            next = 5;
        else if (m_phase == 3)
            next = (m_sustainFlag && m_code <= m_level2Code) ? 6 : 9;
        else
            next = m_code <= m_level2Code ? 6 : 9;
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
    if (m_phase == 6 && m_code > m_level2Code)
        m_phase = 9;
    else if (arrived)
        m_phase = m_phase == 5 ? (m_sustainRate != 0 ? 8 : 7) : 9;
}

void CSvtgAeg::stepRelease()
{
    if (m_releasePending) {
        m_releasePending = false;
        m_phase = 10;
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
    m_target = m_phase == 9 ? linearOfCode(m_code) : static_cast<float>(m_code) * m_slope + m_intercept;
}

void CSvtgAeg::release(const _VTG_CHNL& r, bool forced, bool live)
{
    const int before = reportedPhase();
    if (live) {
        applySustainFlag(r.aegSustainFlag);
        applyMode(r.aegMode);
        applyReleaseRate(forced ? (m_lastReleaseRate | 0x60) : r.aegReleaseRate);
    }
    if (m_fastRelease) {
        m_phase = 10;
    } else {
        switch (m_phase) {
        case 0:
            if (m_mode == 0) {
                m_phase = choiceAfterKeyOff(); // with the code from before the attack
                m_code = codeOfLinear(m_level);
            } else {
                m_phase = 1;
            }
            break;
        case 2: m_phase = choicePostAttack(); break;
        case 5: m_phase = (m_sustainFlag && m_code <= m_level2Code) ? 6 : 9; break;
        case 7:
        case 8: m_phase = 9; break;
        default: break;
        }
    }
    if (reportedPhase() != before)
        m_phaseBlocks = 0;
}

} // namespace tess::kvsyn::pelmar::svtg
