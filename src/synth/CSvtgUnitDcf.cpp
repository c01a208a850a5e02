/*
 * Turns a voice's filter block into per-lane coefficients that ramp across one audio block. After
 * init(), setup() converts the block and makes start and end coefficients equal; update(), run
 * once per block, then moves the cutoff code and turns the old end into the new start. post()
 * writes the result into one lane, along with pointers to the band and low state. Cutoffs are
 * octave codes with 16 fraction bits throughout.
 */
#include "synth/CSvtgUnitDcf.h"

#include <algorithm>
#include <cmath>

#include "synth/CSvtgCmn.h"
#include "synth/CSvtgCmnDcf.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgResonanceTables.h"

namespace tess::kvsyn::pelmar::svtg {

namespace {

constexpr std::int32_t kLowestCutoff = 0x10000;

} // namespace

float CSvtgUnitDcf::coefficientOf(std::int32_t code)
{
    // Codes run from 0x10000 up to at most 17 octaves: 2^((x >> 16) - 32) from a table.
    constexpr float kOctave[18] = {0x1p-32f, 0x1p-31f, 0x1p-30f, 0x1p-29f, 0x1p-28f, 0x1p-27f,
                                   0x1p-26f, 0x1p-25f, 0x1p-24f, 0x1p-23f, 0x1p-22f, 0x1p-21f,
                                   0x1p-20f, 0x1p-19f, 0x1p-18f, 0x1p-17f, 0x1p-16f, 0x1p-15f};
    // The clamp keeps the table index within 1..17. Inside an octave the result rises linearly,
    // not exponentially: 0x100000 gives 0x10000 x 2^-16 = 1.0 and 0x108000 gives 1.5.
    const std::int32_t x = std::clamp(code, kLowestCutoff, 0x11FFFF);
    return static_cast<float>((x & 0xFFFF) + 0x10000) * kOctave[x >> 16];
}

void CSvtgUnitDcf::init(CSvtgCmn& common, int unitIndex)
{
    m_lanes = static_cast<DcfLaneArea*>(common.tableAddress(8, unitIndex));
    m_state = static_cast<DcfStateArea*>(common.tableAddress(9, unitIndex));
    m_blockSize = common.blockSize();
    m_blockInverse = 1.0f / static_cast<float>(m_blockSize);
    m_firstUnit = unitIndex == 0;
    // The pointer is kept, not the value, so each applyCutoff() picks up the current shift.
    m_octaveShift = common.octaveShiftPtr();
    m_decayTable = common.decayTable();
    m_modelMinCode = common.modelConstant(3) != 0 ? 0x80000 : kLowestCutoff;
    m_block = nullptr;
}

void CSvtgUnitDcf::applyCutoff()
{
    if (!m_block)
        return;
    const int cutoff = m_block->cutoff;
    if (cutoff >= 0) {
        // 1200 units make one octave: 9600 x 4096 / 75 = 0x80000. Limiting before multiplying
        // keeps the product within 32 bits. Only the target changes here; update() moves
        // m_cutoffCode toward it.
        m_cutoffTarget = std::min(cutoff, 24000) * 4096 / 75 + *m_octaveShift;
        m_minCode = m_modelMinCode;
        m_pinned = false;
    } else {
        m_cutoffTarget = m_minCode = kLowestCutoff;
        m_pinned = true;
    }
}

void CSvtgUnitDcf::applyCutoffRate()
{
    if (m_block)
        m_cutoffRate = m_decayTable[clampInt(m_block->cutoffRate, 0, 127)];
}

void CSvtgUnitDcf::applyResonance()
{
    if (!m_block)
        return;
    int r;
    if (m_type == 6 || m_type == 7)
        r = 32;
    else if (m_type == 8 || m_type == 9)
        r = 0;
    else
        r = clampInt(m_block->resonance, -223, 32);
    const int i = 32 - r;
    // Every 32 steps of i halve the damping, with straight lines between: r = 32 gives 64/32 = 2,
    // r = 0 gives 64/64 = 1, r = -223 gives 33/4096.
    m_damping = static_cast<float>(64 - (i & 31)) / static_cast<float>(1 << ((i >> 5) + 5));
    m_resonanceCap = resonanceCeiling(resonanceGroupOfType(m_type), m_wide, i) * 256 + m_tableOffset;
}

std::int32_t CSvtgUnitDcf::limitedCutoff(std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset) const
{
    if (m_pinned)
        return kLowestCutoff;
    std::int32_t x = m_cutoffCode;
    if (m_addEnvelope)
        x += envelope;
    x = std::clamp(x, m_minCode, m_maxCode);
    if (m_addLfo) {
        x += lfoOffset;
        x = std::clamp(x, m_minCode, m_maxCode);
    }
    x = std::min(x, m_resonanceCap);
    // Subtracted after the resonance cap, so a negative lfoMod can lift the code above the cap,
    // though not above m_maxCode; a positive one can take it below m_minCode, down to 0x10000.
    if (m_addLfo)
        x -= lfoMod;
    x = std::min(x, m_maxCode);
    return std::max(x, kLowestCutoff);
}

void CSvtgUnitDcf::setup(const VtgFilterBlock* block, std::int32_t wideRange, std::int32_t /*spare*/,
                         std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset)
{
    m_block = block;
    if (!m_block)
        return;
    m_type = block->type;
    m_wide = wideRange == 1;
    m_maxCode = (16 + (m_wide ? 1 : 0)) * 0x10000;
    m_tableOffset = (m_wide ? 1 : 0) * 0x10000;

    const int gs = clampInt(block->gainStep, -4, 3);
    m_gainStep = 8.0f * linearOfCode((3 - gs) * 0x10000);
    const int level = block->level;
    m_levelGain = level < -206 ? 0.0f : 8.0f * linearOfCode((48 - std::min(level, 48)) * 4096);
    m_addEnvelope = block->addEnvelope == 1;
    m_addLfo = block->addLfo == 1;

    // These calls read m_type, m_wide and m_tableOffset, and limitedCutoff() needs their results,
    // so this order must hold. Copying the target starts a new voice at its cutoff instead of
    // gliding there.
    applyCutoff();
    applyCutoffRate();
    applyResonance();
    m_cutoffCode = m_cutoffTarget;

    m_fStart = m_fEnd = coefficientOf(limitedCutoff(envelope, lfoMod, lfoOffset));
    m_gFixed = m_type == 8 || m_type == 9;
    m_gStart = m_gEnd = m_gFixed ? 1.0f : m_fEnd;
    m_band = m_low = 0.0f;

    if (m_type == 0 || m_type == 8)
        m_inputGain = m_firstUnit ? m_levelGain * m_gainStep : 1.0f;
    else
        m_inputGain = 0.0f;
}

void CSvtgUnitDcf::update(std::int32_t envelope, std::int32_t lfoMod, std::int32_t lfoOffset)
{
    if (!m_block)
        return;
    moveToward(m_cutoffCode, m_cutoffTarget, m_cutoffRate);
    // Starting from the previous end keeps the coefficient continuous across blocks.
    m_fStart = m_fEnd;
    m_fEnd = coefficientOf(limitedCutoff(envelope, lfoMod, lfoOffset));
    if (!m_gFixed) {
        m_gStart = m_gEnd;
        m_gEnd = m_fEnd;
    }
}

void CSvtgUnitDcf::post(int lane)
{
    // Four lanes share a group: lane 6 is slot 2 of group 1.
    DcfLaneArea& a = m_lanes[lane >> 2];
    const int j = lane & 3;
    a.damping[j] = m_damping;
    a.g[j] = m_gStart;
    a.f[j] = m_fStart;
    a.gIncrement[j] = (m_gEnd - m_gStart) * m_blockInverse;
    a.fIncrement[j] = (m_fEnd - m_fStart) * m_blockInverse;
    a.band[j] = m_band;
    a.low[j] = m_low;
    a.inputGain[j] = m_inputGain;
    // These are addresses of members, so the unit must stay in place until the filter has run.
    m_state[lane >> 2].band[j] = &m_band;
    m_state[lane >> 2].low[j] = &m_low;
}

} // namespace tess::kvsyn::pelmar::svtg
