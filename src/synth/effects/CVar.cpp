/*
 * Renders the variation effect by sending each chunk of audio through the network that the current
 * group selects. clearState fixes the group, and both the audio path and the register writes
 * follow it, so it has to run before a new algorithm's coefficients and delays arrive. The chorus,
 * reverb and reflection networks and the delay matrix share one ring buffer, which works because
 * one group runs at a time and the ring is wiped at each switch. The modulation effects have a
 * second buffer of their own.
 */
#include "synth/effects/CVar.h"

#include <algorithm>

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

// The ring holds 131072 samples, about 2.97 s at 44100. The size must stay a power of two, because
// positions are wrapped with this mask.
constexpr int kRingMask = 0x1FFFF;
constexpr int kChunk = 256;

} // namespace

CVar::CVar()
{
    // Aligning can move the start up by as many as 15 bytes, so m_memory needs that much room
    // beyond the ring itself.
    m_ring = reinterpret_cast<float*>(alignedStart(m_memory.data(), 16));
    m_chorus.attach(m_ring, kRingMask);
    m_reverb.attach(m_ring);
    m_refl.attach(m_ring, kRingMask);
    m_mod.attach(reinterpret_cast<float*>(alignedStart(m_second.data(), 16)));
}

bool CVar::render(EffectPair in, EffectPair out, int frames)
{
    for (int start = 0; start < frames; start += kChunk) {
        const int n = std::min(kChunk, frames - start);
        runChunk({in.left + start, in.right + start}, {out.left + start, out.right + start}, n);
    }
    // Signal at the input restarts the count too (see ReverbNetwork).
    if (peakReaches(in, kSignalThreshold, frames) || peakReaches(out, kSignalThreshold, frames)) {
        m_silence = 0;
        return true;
    }
    // Sound can sit in the ring for its whole length, so the block reports silence only after
    // 131072 quiet frames. With 64-frame calls, the first 2048 quiet calls still return true and
    // the next returns false.
    if (m_silence > kRingMask)
        return false;
    m_silence += frames;
    return true;
}

void CVar::runChunk(EffectPair in, EffectPair out, int n)
{
    switch (m_group) {
    case Group::None:
        // With no effect type, connection 0 passes the input through and other values give
        // silence.
        if (m_noTypeConnection == 0) {
            copyBlock(in.left, out.left, n);
            copyBlock(in.right, out.right, n);
        } else {
            fadePair(out, 0.0f, 0.0f, n);
        }
        return;
    case Group::Thru:
        copyBlock(in.left, out.left, n);
        copyBlock(in.right, out.right, n);
        return;
    case Group::Reverb:
    case Group::Karaoke:
        m_reverb.inputStage(in, out, n);
        m_reverb.network(out, n);
        break;
    case Group::Reflections: m_refl.process(in, out, n); break;
    case Group::Chorus:
    case Group::Flanger:
        m_chorus.inputStage(in, out, n);
        m_chorus.twoTap(out, n);
        break;
    case Group::Celeste:
    case Group::Symphonic:
        m_chorus.inputStage(in, out, n);
        m_chorus.fourTap(out, n);
        break;
    case Group::Tremolo:
    case Group::AutoPan:
    case Group::Rotary:
    case Group::Phaser:
    case Group::AutoWah:
        m_chorus.inputStage(in, out, n);
        // The input stage has already written to out, so the modulation works on it in place.
        m_mod.process(out, out, n);
        return;
    case Group::Drive:
    case Group::Amp:
    case Group::ThreeBandEq: m_mod.process(in, out, n); return;
    case Group::DelayLcr:
    case Group::DelayLr:
    case Group::Echo:
    case Group::CrossDelay:
        m_chorus.inputStage(in, out, n);
        delayMatrix(out, n);
        return; // dry and wet are in the matrix
    case Group::TwoBandEq: m_chorus.inputStage(in, out, n); return;
    }
    // Final stage: the wet network output with the dry input.
    mixScaled(out.left, m_wet, in.left, m_dry, out.left, n);
    mixScaled(out.right, m_wet, in.right, m_dry, out.right, n);
}

// Works in place on what the input stage left in out. The position w moves down by one each
// sample, so a delay is the read offset minus the write offset: written at offset 100 and read at
// 400, a sample comes back 300 samples later.
void CVar::delayMatrix(EffectPair out, int n)
{
    const float* c = m_c; // c[0] left-in gain, c[k] = ck
    float* const ring = m_ring;
    int w = m_w;
    float ePrev = m_ePrev;
    float oPrev = m_oPrev;
    for (int i = 0; i < n; ++i) {
        const float l = out.left[i];
        const float r = out.right[i];
        const float e = ring[(w + m_a[2]) & kRingMask];
        const float o = ring[(w + m_a[3]) & kRingMask];
        // Each feedback path blends the current and previous ring sample, a first-order filter
        // inside the loop. The previous samples are saved in members so that the filter runs on
        // smoothly across chunks.
        const float a = ePrev * c[1] + e * c[2];
        const float h = o * c[3] + oPrev * c[4];
        ring[(w + m_a[0]) & kRingMask] = r * c[5] + l * c[0] + a * c[6] + h * c[7];
        ring[(w + m_a[1]) & kRingMask] = r * c[8] + h * c[9] + a * c[10];
        // These taps are read after the writes, so a tap at a write offset returns the sample just
        // stored. The feedback reads above come before the writes.
        const float x = ring[(w + m_a[4]) & kRingMask];
        const float y = ring[(w + m_a[5]) & kRingMask];
        out.left[i] = r * c[11] + l * c[12] + e * c[13] + x * c[14] + y * c[15];
        out.right[i] = r * c[16] + l * c[17] + o * c[18] + y * c[19] + x * c[20];
        ePrev = e;
        oPrev = o;
        // The mask also wraps below zero: from 0, w goes to 131071.
        w = (w - 1) & kRingMask;
    }
    m_w = w;
    m_ePrev = ePrev;
    m_oPrev = oPrev;
}

void CVar::onSampleRate(float rate)
{
    // The time conversions return 44100-based counts for 48000 and 96000 but true counts for lower
    // rates, hence the factor 1 there. At 96000 it is about 2.177, so 440 samples become 957.
    m_rateFactor = rate > 44100.0f ? rate / 44100.0f : 1.0f;
    m_chorus.setRate(rate);
    m_mod.setRate(rate);
    m_refl.setRate(rate);
    // Whatever the ring holds was stored at the old rate.
    clearState(m_algorithm, m_connection);
}

void CVar::clearState(int algorithm, int connection)
{
    m_group = groupOf(algorithm);
    m_noTypeConnection = static_cast<std::uint8_t>(connection);
    // With the whole ring at zero every position is equivalent, so m_w can stay where it is.
    std::fill(m_ring, m_ring + kRingMask + 1, 0.0f);
    std::fill(m_second.data(), m_second.data() + m_second.size(), static_cast<unsigned char>(0));
    m_chorus.clear();
    m_reverb.clear();
    m_mod.clear();
    m_refl.clear();
    switch (m_group) {
    case Group::Tremolo: m_mod.select(VariationModulation::Kind::Tremolo); break;
    case Group::AutoPan: m_mod.select(VariationModulation::Kind::AutoPan); break;
    case Group::Rotary: m_mod.select(VariationModulation::Kind::Rotary); break;
    case Group::Phaser: m_mod.select(VariationModulation::Kind::Phaser); break;
    case Group::AutoWah: m_mod.select(VariationModulation::Kind::AutoWah); break;
    case Group::Drive:
    case Group::Amp: m_mod.select(VariationModulation::Kind::Drive); break;
    case Group::ThreeBandEq: m_mod.select(VariationModulation::Kind::ThreeBandEq); break;
    default: m_mod.select(VariationModulation::Kind::None); break;
    }
    m_ePrev = m_oPrev = 0.0f;
}

void CVar::setCoefficient(int reg, float value)
{
    // Dry and wet are picked out before the range tests, so they reach the final mix whatever the
    // group.
    if (reg == varreg::kDry) {
        m_dry = value;
        return;
    }
    if (reg == varreg::kWet) {
        m_wet = value;
        return;
    }
    if (reg >= modreg::kLfoRate) {
        if (m_group == Group::Reflections)
            m_refl.setCoefficient(reg, value);
        else
            m_mod.setCoefficient(reg, value);
        return;
    }
    // Matrix gains are stored for every group, though only the delay groups read them.
    if (reg >= varreg::kLeftIn && reg <= varreg::kMatrix + 19) {
        m_c[reg - varreg::kLeftIn] = value;
        return;
    }
    if (m_group == Group::Reverb || m_group == Group::Karaoke)
        m_reverb.setCoefficient(reg, value);
    else if (m_group == Group::Reflections)
        m_refl.setCoefficient(reg, value);
    else
        m_chorus.setCoefficient(reg, value);
}

// Reverb receives the rate factor with each delay, whereas chorus and reflections were given the
// rate in onSampleRate and take the count unscaled. Groups not listed ignore delay writes.
void CVar::setDelay(int reg, int samples)
{
    switch (m_group) {
    case Group::Reverb:
    case Group::Karaoke: m_reverb.setDelay(reg, samples, m_rateFactor); break;
    case Group::Reflections: m_refl.setDelay(reg, samples); break;
    case Group::Chorus:
    case Group::Celeste:
    case Group::Symphonic:
    case Group::Flanger: m_chorus.setDelay(reg - varreg::kChorusAddressOffset, samples); break;
    case Group::DelayLcr:
    case Group::DelayLr:
    case Group::Echo:
    case Group::CrossDelay:
        if (reg >= varreg::kWrite1 && reg <= varreg::kTap4)
            m_a[reg - varreg::kWrite1] = static_cast<int>(static_cast<float>(samples) * m_rateFactor);
        break;
    default: break;
    }
}

} // namespace tess::kvsyn::kveff::tavom1
