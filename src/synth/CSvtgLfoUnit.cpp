/*
 * Runs a voice's low-frequency modulation on a 20-bit phase in which 0x100000 is one cycle. init()
 * attaches the sample rate, decay table and noise entry and has to come first, because setup()
 * reads through them. setup() turns a parameter block into an increment, depths, caps and a
 * waveform row; the apply methods redo one field from that same block. step() evaluates the wave
 * for pitch, amplitude and filter at the current phase, scales the results and only then advances
 * the phase. outputs() adds the stored results to the caller's sums.
 */
#include "synth/CSvtgLfoUnit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "synth/CSvtgCmn.h"
#include "synth/SvtgCodes.h"

namespace tess::kvsyn::pelmar::svtg {

namespace {

constexpr std::int32_t kCycle = 0x100000;
constexpr std::int32_t kHalfRateWaveform = 3; // the first sample and hold runs at half the rate

// Indexed by syncPhase and converted to phase units in setup(): entry 9 is 90 degrees, which
// becomes 90 * 0x100000 / 360 = 0x40000.
constexpr std::int16_t kPhaseDegrees[36] = {0,   0,   30,  30,  45,  45,  60,  60,  90,  90,  90,  120,
                                            120, 135, 135, 150, 150, 180, 180, 180, 210, 210, 225, 225,
                                            240, 240, 270, 270, 270, 300, 300, 315, 315, 330, 330, 330};

float capped(float v, float cap) { return std::min(std::max(v, 0.0f), cap); }

} // namespace

// The factor counts units of 44100 / 4096, about 10.77 Hz, which applyRate() multiplies back in.
// The grid coarsens from 1/128 at the bottom to 2 at the top. A rate of 100 (1 Hz) gives d = 12
// and 12 / 128 = 0.09375, so about 1.009 Hz is produced.
double CSvtgLfoUnit::quantisedFactor(std::uint32_t rate, float outputRate, bool halve)
{
    // Stays just under half a cycle per 64-sample block: at 44100 the cap is 34108, or 341.08 Hz
    // against 689 blocks a second.
    const auto cap = static_cast<std::int64_t>(outputRate * 100.0f / 64.0f * 0.495f);
    std::int64_t r = std::min<std::int64_t>(cap, std::min<std::uint32_t>(rate, 200000));
    // Rounding up keeps a rate of 1 at 1, so halving cannot stop the LFO.
    if (halve && r != 0)
        r = (r + 1) / 2;
    if (r <= 0)
        return 0.0;
    // Rounds r * k / 4410000 to the nearest integer, 2205000 being half the divisor. Each band
    // picks k to land in 64-127 or 32-63 and subtracts the lower end to get its step number.
    auto d = [r](std::int64_t k) { return (r * k + 2205000) / 4410000; };
    auto clampL = [](std::int64_t v, std::int64_t hi) { return std::clamp<std::int64_t>(v, 0, hi); };
    // The lower clamp keeps slow rates moving: a rate of 1 gives d = 0 but still returns 1 / 128.
    if (r < 535)
        return static_cast<double>(std::clamp<std::int64_t>(d(0x80000), 1, 63)) / 128.0;
    if (r <= 1072)
        return 0.5 + static_cast<double>(clampL(d(0x80000) - 64, 63)) / 128.0;
    // At 2145 the division gives 128, and the clamp takes 128 - 64 = 64 back to 63 so the factor
    // stays below 2.0.
    if (r <= 2145)
        return 1.0 + static_cast<double>(clampL(d(0x40000) - 64, 63)) / 64.0;
    if (r <= 4290)
        return 2.0 + static_cast<double>(clampL(d(0x20000) - 64, 63)) / 32.0;
    // From here on a band has 32 steps instead of 64, so the spacing goes from 1/32 straight to
    // 1/8.
    if (r <= 8546)
        return 4.0 + static_cast<double>(clampL(d(0x8000) - 32, 31)) / 8.0;
    if (r <= 17092)
        return 8.0 + static_cast<double>(clampL(d(0x4000) - 32, 31)) / 4.0;
    if (r <= 34184)
        return 16.0 + static_cast<double>(clampL(d(0x2000) - 32, 31)) / 2.0;
    if (r <= 68368)
        return 32.0 + static_cast<double>(clampL(d(0x1000) - 32, 31));
    if (r <= 136736)
        return 64.0 + 2.0 * static_cast<double>(clampL(d(0x800) - 32, 31));
    return 126.0;
}

void CSvtgLfoUnit::init(CSvtgCmn& common, int voiceIndex, const float* noiseValues)
{
    m_sampleRate = common.sampleRatePtr();
    m_decayTable = common.decayTable();
    m_blockSize = common.blockSize();
    m_noise = noiseValues + voiceIndex;
    m_phase = 0;
    // Voices are spread 65 degrees apart, wrapped to one cycle: voice 6 is at 390 degrees and gets
    // 87381, which is 30 degrees. The product is 64-bit because it passes 2^31 for high voice
    // indices.
    m_voicePhaseOffset =
        static_cast<std::int32_t>((static_cast<std::int64_t>(voiceIndex) * 65 * kCycle / 360) & 0xFFFFF);
    m_defaultBlock = VtgLfoBlock{};
    m_defaultBlock.phaseRestart = 1;
    setup(&m_defaultBlock);
}

void CSvtgLfoUnit::applyRate()
{
    const double f = quantisedFactor(m_block->rate, *m_sampleRate, m_block->waveform == kHalfRateWaveform);
    // At 44100 Hz and 64-sample blocks a factor of 1.0 gives about 16384, so a cycle takes about
    // 64 blocks.
    m_phaseIncrement =
        static_cast<std::int32_t>(m_blockSize * static_cast<double>(kCycle) / *m_sampleRate * f * 44100.0 / 4096.0);
}

void CSvtgLfoUnit::applyPitchOffset()
{
    m_pitchOffset = static_cast<float>(pitchOfCents(clampInt(m_block->pitchOffset, -2400, 2400)));
}

void CSvtgLfoUnit::applyAmpOffset()
{
    // Sets only the target; step() glides the current offset towards it, while setup() jumps there
    // at once.
    m_ampOffsetTarget = static_cast<float>(clampInt(m_block->ampOffset, -255, 255) * 4096);
}

void CSvtgLfoUnit::applyFilterOffset()
{
    m_filterOffset = static_cast<float>(pitchOfCents(clampInt(m_block->filterOffset, -19200, 19200)));
}

void CSvtgLfoUnit::applyAmpOffsetRate()
{
    m_ampOffsetRate = static_cast<float>(m_decayTable[clampInt(m_block->ampOffsetRate, 0, 127)]);
}

void CSvtgLfoUnit::applyPitchDepth()
{
    m_pitchDepth = static_cast<float>(pitchOfCents(clampInt(m_block->pitchDepth, 0, 2400)));
}

void CSvtgLfoUnit::applyAmpDepth()
{
    m_ampDepth = static_cast<float>(clampInt(m_block->ampDepth, 0, 255) * 4096);
}

void CSvtgLfoUnit::applyFilterDepth()
{
    m_filterDepth = static_cast<float>(pitchOfCents(clampInt(m_block->filterDepth, 0, 19200)));
}

void CSvtgLfoUnit::setup(const VtgLfoBlock* block)
{
    m_block = block ? block : &m_defaultBlock;
    const VtgLfoBlock& b = *m_block;
    m_sampleFlag = true;
    m_fadePitch = b.fadePitch == 1;
    m_fadeAmp = b.fadeAmp == 1;
    m_fadeFilter = b.fadeFilter == 1;

    m_pitchCap = static_cast<float>(pitchOfCents(clampInt(b.pitchDepthMax, 0, 2400)));
    m_filterCap = static_cast<float>(pitchOfCents(clampInt(b.filterDepthMax, 0, 19200)));
    m_ampCap = static_cast<float>(clampInt(b.ampDepthMax, 0, 255) * 4096);

    applyRate();
    applyPitchOffset();
    applyAmpOffset();
    applyFilterOffset();
    applyAmpOffsetRate();
    applyPitchDepth();
    applyAmpDepth();
    applyFilterDepth();
    m_ampOffsetCurrent = m_ampOffsetTarget;

    // Without a restart the voice's offset is added to the phase already reached, so repeated
    // setups keep shifting it.
    if (b.phaseRestart == 1)
        m_phase = static_cast<std::int32_t>(static_cast<std::int64_t>(kPhaseDegrees[std::min<int>(b.syncPhase, 35)]) *
                                            kCycle / 360);
    else
        m_phase = (m_phase + m_voicePhaseOffset) & 0xFFFFF;

    // Sign of each scale: the table's sign when the polarity byte is 1, else the opposite.
    auto sign = [](bool negativeWithFlag, std::uint8_t flag) {
        // Pitch passes true, so polarity 1 inverts it. Waveform 0 passes false for amp and filter,
        // so there polarity 1 gives +1 and 0 gives -1.
        const bool negative = negativeWithFlag ? flag == 1 : flag != 1;
        return negative ? -1.0f : 1.0f;
    };
    const int w = b.waveform;
    // Rate, depths, caps and phase have already been replaced here; only the waveform's own fields
    // stay as they were.
    if (w < 0 || w > 12)
        return; // keep the previous shape
    // Per waveform 0..12: shape, pitch/amp/filter offsets, magnitude, and
    // whether the amp and filter scales take the table's negative sign.
    struct Wave {
        Shape shape;
        std::int32_t offset[3];
        float mag;
        bool ampFilterNegative;
    };
    // The magnitudes bring the shapes to a swing of 0.5 either way: the saw spans 0x100000 units,
    // the triangle and square 0x80000.
    constexpr float kFine = 1.0f / 1048576.0f;
    constexpr float kCoarse = 1.0f / 524288.0f;
    static constexpr Wave kWaves[13] = {
        {Shape::Saw, {0x80000, 0x80000, 0x80000}, kFine, false},
        {Shape::Triangle, {0x40000, -0x40000, -0x40000}, kCoarse, true},
        {Shape::Square, {0x80000, 0, 0}, kCoarse, true},
        {Shape::SampleHold, {0, 0, 0}, 0.5f, false},
        {Shape::Sine, {0, 0, 0}, 0.5f, false},
        {Shape::Saw, {0x80000, 0, 0}, kFine, true},
        {Shape::Triangle, {0x40000, 0, 0}, kCoarse, true},
        {Shape::Square, {0x80000, 0, 0}, kCoarse, true},
        {Shape::SampleHold, {0, 0, 0}, 0.5f, false},
        {Shape::Saw, {0x80000, 0, 0}, kFine, true},
        {Shape::Triangle, {0x40000, 0, 0}, kCoarse, true},
        {Shape::Square, {0x80000, 0, 0}, kCoarse, true},
        {Shape::SampleHold, {0, 0, 0}, 0.5f, false},
    };
    const Wave& wave = kWaves[w];
    m_shape = wave.shape;
    std::copy(std::begin(wave.offset), std::end(wave.offset), m_waveOffset);
    const float mag = wave.mag;
    const bool ampFilterNegative = wave.ampFilterNegative;
    m_waveScale[0] = mag * sign(true, b.pitchPolarity);
    m_waveScale[1] = mag * sign(ampFilterNegative, b.ampPolarity);
    m_waveScale[2] = mag * sign(ampFilterNegative, b.filterPolarity);
    m_waveBias[0] = 0.0f;
    // Pitch swings around zero, while amp and filter are lifted to run from 0 to 1.
    m_waveBias[1] = m_waveBias[2] = 0.5f;
    // Rows 5-8 of the table equal rows 9-12, so within this unit this flag is what tells them
    // apart.
    m_filterOffsetOn = !(w >= 5 && w <= 8);
}

float CSvtgLfoUnit::wave(int which) const
{
    // The mask also wraps negative offsets: -0x40000 at phase 0 becomes 0xC0000.
    const std::int32_t x = (m_phase + m_waveOffset[which]) & 0xFFFFF;
    float raw = 0.0f;
    switch (m_shape) {
    case Shape::Saw: raw = static_cast<float>(x - 0x80000); break;
    case Shape::Triangle: raw = static_cast<float>(((x & 0x80000) ? (~x & 0xFFFFF) : x) - 0x40000); break;
    case Shape::Square: raw = static_cast<float>((x & 0x80000) - 0x40000); break;
    case Shape::Sine: raw = static_cast<float>(std::sin(2.0 * std::numbers::pi * m_phase / static_cast<double>(kCycle))); break;
    case Shape::SampleHold: raw = *m_noise; break;
    }
    return raw * m_waveScale[which] + m_waveBias[which];
}

void CSvtgLfoUnit::step(float fade)
{
    // Sample and hold keeps its three values until the flag is raised, and all three come from the
    // same noise entry; the other shapes are recomputed on each step.
    if (m_shape != Shape::SampleHold || m_sampleFlag) {
        m_sampleFlag = false;
        for (int k = 0; k < 3; ++k)
            m_value[k] = wave(k);
    }
    moveToward(m_ampOffsetCurrent, m_ampOffsetTarget, m_ampOffsetRate);

    // The fade scales the depth but not the offset. The sum is limited to 0 and the cap
    // afterwards, so a large negative offset mutes the modulation instead of inverting it.
    const float pitch = capped((m_fadePitch ? m_pitchDepth * fade : m_pitchDepth) + m_pitchOffset, m_pitchCap);
    const float amp = capped(m_ampOffsetCurrent + (m_fadeAmp ? m_ampDepth * fade : m_ampDepth), m_ampCap);
    const float filter = capped((m_fadeFilter ? m_filterDepth * fade : m_filterDepth) + m_filterOffset, m_filterCap);
    m_out[0] = static_cast<std::int32_t>(pitch * m_value[0]);
    m_out[1] = static_cast<std::int32_t>(amp * m_value[1]);
    m_out[2] = static_cast<std::int32_t>(filter * m_value[2]);
    // Half the filter depth is the midpoint of the filter wave, whose bias makes it run from 0 to
    // 1.
    m_out[3] = m_filterOffsetOn ? static_cast<std::int32_t>(filter * 0.5f) : 0;

    const std::int32_t old = m_phase;
    m_phase = (m_phase + m_phaseIncrement) & 0xFFFFF;
    // The top two phase bits number the quarter: 0x3FF00 to 0x40100 goes from 0 to 1. The flag
    // takes effect on the next step, as this step's values are already computed.
    if ((old >> 18) != (m_phase >> 18))
        m_sampleFlag = true; // sample and hold takes four values per cycle
}

// Adding rather than assigning lets several units share the same sums. A second call without a
// step() between adds the same values again.
void CSvtgLfoUnit::outputs(std::int32_t* pitch, std::int32_t* amplitude, std::int32_t* filter,
                           std::int32_t* filterOffset) const
{
    *pitch += m_out[0];
    *amplitude += m_out[1];
    *filter += m_out[2];
    *filterOffset += m_out[3];
}

} // namespace tess::kvsyn::pelmar::svtg
