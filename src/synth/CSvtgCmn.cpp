/*
 * Collects the voices of a block in lanes and turns them into bus signal in one pass at the
 * block's end. beginBlock clears the lane count, voices post their data and are counted by
 * voiceDone, and endBlock runs processGroups and then wipes the used groups for the next block.
 * The oscillator part, the filters and the mixer all work on the same work rows, so their order
 * matters. The step tables the voices read are built here for the current sample rate.
 */
#include "synth/CSvtgCmn.h"

#include <cmath>

#include "synth/CSvtgCmnDcf.h"
#include "synth/CSvtgCmnOsc.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgKernels.h"
#include "synth/SvtgTimeTables.h"

namespace tess::kvsyn::pelmar::svtg {

// Must run before init, which hands this object to the oscillator part and the filters so that
// they can copy the work pointer.
void CSvtgCmn::connect(float* work, CSvtgCmnOscIF* osc, CSvtgCmnDcfIF* const* filters, int filterCount)
{
    m_work = work;
    m_commonOsc = osc;
    m_filters = filters;
    m_filterCount = filterCount;
}

void CSvtgCmn::init(float* buses)
{
    m_groupCount = 0;
    m_buses = buses;
    // Sets the rate back to 44100 Hz, so a different rate has to be set after init, not before it.
    buildTables(44100.0f);
    for (int k = 0; k < 4; ++k) {
        // Buses lie one after another, 64 floats apart: pair 3 starts at floats 384 and 448.
        m_busPairs[k][0] = buses + 64 * (2 * k);
        m_busPairs[k][1] = buses + 64 * (2 * k + 1);
    }
    if (m_commonOsc)
        m_commonOsc->init(*this);
    for (int i = 0; i < m_filterCount; ++i)
        m_filters[i]->init(*this);
    resetGroups(kMaxGroups);
}

void CSvtgCmn::setSampleRate(float rate)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // rates.
    if (rate == m_sampleRate || !(rate > 0.0f))
        return;
    buildTables(rate);
}

void CSvtgCmn::buildTables(float rate)
{
    m_sampleRate = rate;
    const double fs = rate;
    // Octaves in 16.16 fixed point: 0 at 44100 Hz, -65536 (one octave down) at 88200 Hz.
    m_octaveShift = static_cast<std::int32_t>(std::log(44100.0 / fs) * 65536.0 / std::log(2.0));
    // Divided by a time in 44100 Hz samples, c gives the step per block that covers kFloorCode in
    // that time. At 44100 Hz a time of 6400 samples gives kFloorCode / 100, and 100 blocks of 64
    // are 6400 samples.
    const double c = 44100.0 / fs * m_blockSize * kFloorCode;
    for (int i = 0; i < 128; ++i) {
        m_timeA[i] = attackTimeSamples(i);
        m_timeB[i] = decayTimeSamples(i);
        m_timeC[i] = releaseTimeSamples(i);
        m_attackTable[i] = static_cast<std::int32_t>(c / m_timeA[i]);
        m_decayTable[i] = static_cast<std::int32_t>(c / m_timeB[i]);
        m_releaseTable[i] = i == 0 ? 0 : static_cast<std::int32_t>(c / m_timeC[i]);
        // Step per block in 1/65536 octave: at 44100 Hz and one second per octave, 64 x 65536 /
        // 44100 truncates to 95. The floor of 1 keeps a very slow glide from truncating to no
        // movement at all.
        const auto glide = static_cast<std::int32_t>(m_blockSize * 65536.0 / fs / glideSecondsPerOctave(i));
        m_glideTable[i] = glide < 1 ? 1 : glide;
    }
    // Ramp times halve with the index, from 2^20 samples at 0 to 2^6 = 64 samples, one block at
    // 44100 Hz, at 14.
    for (int k = 0; k < 15; ++k)
        m_rampTable[k] = static_cast<std::int32_t>(c / std::ldexp(1.0, 20 - k));
    m_rampTable[15] = static_cast<std::int32_t>(c);
    // Frequency ratios across one octave, cut down to multiples of 1/4096 before the rate
    // correction: entry 512 is 5792 / 4096 = 1.4140625 at 44100 Hz.
    for (int i = 0; i < 1024; ++i)
        m_pitchTable[i] = static_cast<float>(std::floor(4096.0 * std::exp2(i / 1024.0)) / 4096.0 * 44100.0 / fs);
}

void CSvtgCmn::beginBlock()
{
    // Wraps modulo 65536, which is 1024 blocks of 64, so differences should be taken in 16 bits.
    m_sampleCounter = static_cast<std::uint16_t>(m_sampleCounter + m_blockSize);
    m_groupCount = 0;
}

void CSvtgCmn::endBlock()
{
    if (m_groupCount != 0) {
        // m_groupCount counts lanes, not groups: 5 voices round up to 2 groups. The reset has to
        // follow processing, which still reads the posted records.
        const int groups = (m_groupCount + 3) / 4;
        processGroups(m_groupCount);
        m_groupCount = 0;
        resetGroups(groups);
    }
}

void CSvtgCmn::voiceDone()
{
    // Stops at 64 lanes, the size of the per-lane arrays.
    if (m_groupCount < 4 * kMaxGroups)
        ++m_groupCount;
}

std::uint16_t CSvtgCmn::sampleCounter(std::uint8_t reset)
{
    const std::uint16_t v = m_sampleCounter;
    if (reset == 1)
        m_sampleCounter = 0;
    return v;
}

void* CSvtgCmn::scalarAddress(int kind)
{
    switch (kind) {
    case 0: return &m_groupCount;
    case 1: return &m_sampleRate;
    case 2: return &m_octaveShift;
    default: return nullptr;
    }
}

void* CSvtgCmn::arrayAddress(int kind, int)
{
    if (kind == 0)
        return m_work;
    if (kind == 1)
        return m_buses;
    return nullptr; // the oscillator units interpolate straight into the work rows
}

void* CSvtgCmn::tableAddress(int kind, int n)
{
    // Only cases 8 and 9 use the filter; it is null when n is out of range. Case 14 reads n as a
    // bus pair of group 0 instead.
    CSvtgCmnDcfIF* dcf = filter(n);
    switch (kind) {
    case 0: return m_attackTable;
    case 1: return m_decayTable;
    case 2: return m_releaseTable;
    case 3: return m_glideTable;
    case 4: return m_rampTable;
    case 5: return m_pitchTable;
    case 6: return m_commonOsc ? m_commonOsc->laneParameters() : nullptr;
    case 7: return m_commonOsc ? m_commonOsc->reserved() : nullptr;
    case 8: return dcf ? dcf->laneArea() : nullptr;
    case 9: return dcf ? dcf->stateArea() : nullptr;
    case 10:
    case 11: return nullptr; // no equaliser units in this model
    case 12: return m_levels;
    case 13: return m_peakTargets;
    case 14: return n >= 0 && n < 4 ? &m_busRecords[n] : nullptr;
    default: return nullptr;
    }
}

namespace {

// Finds the first index whose time is no longer than t: with times 1000, 800, 600 and t = 700 it
// returns 2. When none of the entries before the last fits, the answer is 127.
std::int32_t firstAtMost(const double* table, std::uint32_t t)
{
    for (int i = 0; i < 127; ++i)
        if (table[i] <= static_cast<double>(t))
            return i;
    return 127;
}

} // namespace

std::int32_t CSvtgCmn::attackTime(int i) const { return static_cast<std::int32_t>(m_timeA[clampInt(i, 0, 127)]); }
std::int32_t CSvtgCmn::attackRateFor(std::uint32_t t) const { return firstAtMost(m_timeA, t); }
std::int32_t CSvtgCmn::decayTime(int i) const { return static_cast<std::int32_t>(m_timeB[clampInt(i, 0, 127)]); }
std::int32_t CSvtgCmn::decayRateFor(std::uint32_t t) const { return firstAtMost(m_timeB, t); }
std::int32_t CSvtgCmn::releaseTime(int i) const { return static_cast<std::int32_t>(m_timeC[clampInt(i, 0, 127)]); }
std::int32_t CSvtgCmn::releaseRateFor(std::uint32_t t) const { return firstAtMost(m_timeC, t); }

void CSvtgCmn::resetGroups(int groups)
{
    if (m_commonOsc)
        m_commonOsc->resetGroups(groups);
    for (int i = 0; i < m_filterCount; ++i)
        m_filters[i]->resetGroups(groups);
    for (int g = 0; g < groups && g < kMaxGroups; ++g) {
        m_levels[g] = LevelVectors{};
        for (int j = 0; j < 4; ++j) {
            // Clearing the targets keeps a lane from writing a peak through the pointer of a voice
            // from an earlier block.
            m_peakTargets[4 * g + j] = nullptr;
            m_busRecords[4 * g + j] = BusRecord{};
        }
    }
}

void CSvtgCmn::processGroups(int lanes)
{
    const int groups = (lanes + 3) / 4;
    const OscLaneParams* osc = m_commonOsc->laneParameters();

    // Lanes no unit wrote (past the last voice, or a silent unit with scale 0)
    // may hold an earlier block's signal: clear them.
    for (int g = 0; g < groups; ++g) {
        for (int j = 0; j < 4; ++j) {
            if (4 * g + j < lanes && osc[g].scale[j] != 0.0f)
                continue;
            // Lanes are interleaved, so one lane's samples are four floats apart.
            float* sig = m_work + kGroupFloats * g + j;
            for (int h = 0; h < m_blockSize; ++h)
                sig[4 * h] = 0.0f;
        }
    }

    // The meter (before the filter) takes each lane's peak of
    // |signal x envelope| on the unscaled words; the scale, a power of two,
    // is applied to the peak, which is exact.
    f4 raw[kMaxGroups];
    if (m_filterCount > 0) {
        // The first filter takes the scale into its input gain (exact as well).
        DcfLaneArea* dcf = m_filters[0]->laneArea();
        // Must precede process, since the rows still hold unscaled words and the filter applies
        // this gain on input.
        for (int g = 0; g < groups; ++g)
            dcf[g].inputGain *= osc[g].scale;
        m_filters[0]->process(groups, m_levels, raw);
        // Null levels switch off metering here: the peaks were already taken ahead of the first
        // filter.
        for (int i = 1; i < m_filterCount; ++i)
            m_filters[i]->process(groups, nullptr, nullptr);
    } else {
        // Metering comes before interpolate, which scales the rows in place; the other way round
        // the scale would count twice in the peak.
        meterGroups(m_work, m_levels, raw, groups);
        m_commonOsc->interpolate(groups);
    }
    for (int g = 0; g < groups; ++g) {
        // The posted peak acts as a lower bound: with 0.2 posted, a raw 16384 and a scale of
        // 1/32768, the result is 0.5.
        const f4 peak = vmax(m_levels[g].peak, raw[g] * osc[g].scale);
        for (int j = 0; j < 4; ++j)
            if (float* t = m_peakTargets[4 * g + j])
                *t = peak[j];
    }

    // Mixing comes last because it needs the rows scaled and filtered; the four records from 4 x g
    // on are the group's bus pairs.
    for (int g = 0; g < groups; ++g)
        mixGroup(m_work + kGroupFloats * g, &m_busRecords[4 * g], m_busPairs);
}

} // namespace tess::kvsyn::pelmar::svtg
