#include "synth/CSvtgCmn.h"

#include <cmath>
#include <cstring>

#include "synth/CSvtgCmnDcf.h"
#include "synth/CSvtgCmnOsc.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgTimeTables.h"

namespace tess::kvsyn::pelmar::svtg {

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
    buildTables(44100.0f);
    for (int k = 0; k < 4; ++k) {
        m_busPairs[k][0] = buses + 64 * (2 * k);
        m_busPairs[k][1] = buses + 64 * (2 * k + 1);
    }
    if (m_commonOsc)
        m_commonOsc->init(*this);
    for (int i = 0; i < m_filterCount; ++i)
        m_filters[i]->init(*this);
    resetGroup();
}

void CSvtgCmn::setSampleRate(float rate)
{
    if (rate == m_sampleRate || !(rate > 0.0f))
        return;
    buildTables(rate);
}

void CSvtgCmn::buildTables(float rate)
{
    m_sampleRate = rate;
    const double fs = rate;
    m_octaveShift = static_cast<std::int32_t>(std::log(44100.0 / fs) * 65536.0 / std::log(2.0));
    const double c = 44100.0 / fs * m_blockSize * kFloorCode;
    for (int i = 0; i < 128; ++i) {
        m_timeA[i] = attackTimeSamples(i);
        m_timeB[i] = decayTimeSamples(i);
        m_timeC[i] = releaseTimeSamples(i);
        m_attackTable[i] = static_cast<std::int32_t>(c / m_timeA[i]);
        m_decayTable[i] = static_cast<std::int32_t>(c / m_timeB[i]);
        m_releaseTable[i] = i == 0 ? 0 : static_cast<std::int32_t>(c / m_timeC[i]);
        const auto glide = static_cast<std::int32_t>(m_blockSize * 65536.0 / fs / glideSecondsPerOctave(i));
        m_glideTable[i] = glide < 1 ? 1 : glide;
    }
    for (int k = 0; k < 15; ++k)
        m_rampTable[k] = static_cast<std::int32_t>(c / std::ldexp(1.0, 20 - k));
    m_rampTable[15] = static_cast<std::int32_t>(c);
    for (int i = 0; i < 1024; ++i)
        m_pitchTable[i] = static_cast<float>(std::floor(4096.0 * std::exp2(i / 1024.0)) / 4096.0 * 44100.0 / fs);
}

void CSvtgCmn::beginBlock()
{
    m_sampleCounter = static_cast<std::uint16_t>(m_sampleCounter + m_blockSize);
    std::memset(m_work, 0, sizeof(float) * 1024);
    m_groupCount = 0;
    resetGroup();
}

void CSvtgCmn::endBlock()
{
    if (m_groupCount != 0) {
        mixGroup(m_groupCount);
        m_groupCount = 0;
        resetGroup();
    }
}

void CSvtgCmn::voiceDone()
{
    ++m_groupCount;
    if (m_groupCount >= 4) {
        mixGroup(4);
        m_groupCount = 0;
        resetGroup();
    }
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
    case 12: return &m_levels;
    case 13: return m_peakTargets;
    case 14: return n >= 0 && n < 4 ? &m_busRecords[n] : nullptr;
    default: return nullptr;
    }
}

namespace {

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

void CSvtgCmn::resetGroup()
{
    if (m_commonOsc)
        m_commonOsc->resetGroup();
    for (int i = 0; i < m_filterCount; ++i)
        m_filters[i]->resetGroup();
    m_levels = LevelVectors{};
    for (auto& p : m_peakTargets)
        p = nullptr;
    for (auto& r : m_busRecords)
        r = BusRecord{};
}

void CSvtgCmn::mixGroup(int n)
{
    const int frames = m_blockSize;
    float* sig = m_work;
    m_commonOsc->interpolate();

    // Meter before the filter: peak of |signal x envelope| per lane.
    f4 peak = m_levels.peak;
    const f4 lvlStart = m_levels.start;
    const f4 lvlInc = m_levels.increment;
    for (int h = 0; h < frames; ++h) {
        f4 s;
        std::memcpy(&s, sig + 4 * h, sizeof s);
        const f4 hf = {static_cast<float>(h), static_cast<float>(h), static_cast<float>(h), static_cast<float>(h)};
        const f4 v = s * (lvlStart + hf * lvlInc);
        const f4 a = vmax(v, -v);
        peak = vmax(peak, a);
    }
    m_levels.peak = peak;
    for (int j = 0; j < n && j < 4; ++j)
        if (m_peakTargets[j])
            *m_peakTargets[j] = peak[j];

    for (int i = 0; i < m_filterCount; ++i)
        m_filters[i]->process(n);

    for (int k = 0; k < 4; ++k) {
        const BusRecord& r = m_busRecords[k];
        if (hsum(r.active) == 0.0f)
            continue;
        float* left = m_busPairs[k][0];
        float* right = m_busPairs[k][1];
        // Gains of four consecutive frames, each growing by 4 x increment per step.
        f4 gl[4];
        f4 gr[4];
        for (int i = 0; i < 4; ++i) {
            gl[i] = r.gainLeft + r.incLeft * static_cast<float>(i);
            gr[i] = r.gainRight + r.incRight * static_cast<float>(i);
        }
        const f4 stepLeft = r.incLeft * 4.0f;
        const f4 stepRight = r.incRight * 4.0f;
        for (int h = 0; h < frames; h += 4) {
            f4 s[4];
            std::memcpy(s, sig + 4 * h, sizeof s);
            f4 l;
            f4 rr;
            std::memcpy(&l, left + h, sizeof l);
            std::memcpy(&rr, right + h, sizeof rr);
            l += hsum4(s[0] * gl[0], s[1] * gl[1], s[2] * gl[2], s[3] * gl[3]);
            rr += hsum4(s[0] * gr[0], s[1] * gr[1], s[2] * gr[2], s[3] * gr[3]);
            std::memcpy(left + h, &l, sizeof l);
            std::memcpy(right + h, &rr, sizeof rr);
            for (int i = 0; i < 4; ++i) {
                gl[i] += stepLeft;
                gr[i] += stepRight;
            }
        }
    }
}

} // namespace tess::kvsyn::pelmar::svtg
