#include "synth/effects/VariationModulation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

constexpr std::uint32_t kPhaseMask = 0x7FFFFF;
constexpr int kShortLength = 256; // each position-modulation line
constexpr float kDriveLimit = 0.9999695f;

float clampUnit(float x) { return std::clamp(x, -0.99f, 0.99f); }

} // namespace

void VariationModulation::setRate(float rate)
{
    m_rateHz = rate;
    m_inverse = 44100.0f / rate;
    m_rateFactor = rate > 44100.0f ? rate / 44100.0f : 1.0f;
}

void VariationModulation::setCoefficient(int reg, float value)
{
    if (reg < modreg::kLfoRate || reg >= modreg::kLfoRate + kRegs)
        return;
    m_c[reg - modreg::kLfoRate] = value;
}

void VariationModulation::setDelay(int reg, int samples)
{
    if (reg >= modreg::kWrite && reg <= modreg::kTap + modreg::kTaps - 1)
        m_a[reg - modreg::kWrite] = static_cast<int>(static_cast<float>(samples) * m_rateFactor);
}

void VariationModulation::clear()
{
    if (m_second)
        std::fill(m_second, m_second + 2 * kShortLength, 0.0f);
    for (auto& pair : m_first)
        for (CSysFilter1F& f : pair)
            f.clear();
    for (CSysFilter2F& f : m_second2)
        f.clear();
    for (auto& s : m_allpassX)
        s[0] = s[1] = 0.0f;
    for (auto& s : m_allpassY)
        s[0] = s[1] = 0.0f;
    m_feedbackState[0] = m_feedbackState[1] = 0.0f;
    m_svfLow[0] = m_svfLow[1] = m_svfBand[0] = m_svfBand[1] = 0.0f;
    m_phase = 0;
    m_counter = 0;
    m_lfoL = m_lfoR = 0.0f;
}

float VariationModulation::lfo(std::uint32_t offset) const
{
    const std::uint32_t p = (m_phase - offset) & kPhaseMask;
    const std::uint32_t tri = p < 0x400000u ? p : p ^ kPhaseMask;
    return static_cast<float>(tri) / 2097152.0f - 1.0f; // -1..1
}

// Every fourth frame, as the chorus LFO.
void VariationModulation::stepLfo()
{
    if (m_counter == 0) {
        const auto inc = static_cast<std::uint32_t>(static_cast<double>(m_c[0]) * m_inverse * 16777216.0);
        m_phase = (m_phase + inc) & kPhaseMask;
        m_lfoL = lfo(0);
        m_lfoR = lfo(static_cast<std::uint32_t>(static_cast<std::int32_t>(m_c[3] * 4194304.0f)));
    }
    m_counter = (m_counter + 1) & 3;
}

float VariationModulation::shortTap(int channel, float delay) const
{
    const float* line = m_second + channel * kShortLength;
    const int whole = static_cast<int>(delay);
    const float frac = delay - static_cast<float>(whole);
    const float a = line[(m_shortW + whole) & (kShortLength - 1)];
    const float b = line[(m_shortW + whole + 1) & (kShortLength - 1)];
    return a + (b - a) * frac;
}

void VariationModulation::loadSections()
{
    for (int s = 0; s < 4; ++s) {
        for (CSysFilter1F& f : m_first[s]) {
            f.b0 = m_c[modreg::kFirst1 - modreg::kLfoRate + 3 * s];
            f.b1 = m_c[modreg::kFirst1 - modreg::kLfoRate + 3 * s + 1];
            f.a1 = m_c[modreg::kFirst1 - modreg::kLfoRate + 3 * s + 2];
        }
    }
    const float* c = m_c + (modreg::kSecond - modreg::kLfoRate);
    for (CSysFilter2F& f : m_second2) {
        f.b0 = c[0];
        f.b1 = c[1];
        f.b2 = c[2];
        f.a1 = c[3];
        f.a2 = c[4];
    }
}

void VariationModulation::process(EffectPair in, EffectPair out, int frames)
{
    switch (m_kind) {
    case Kind::Tremolo:
    case Kind::AutoPan:
    case Kind::Rotary: modulate(in, out, frames); break;
    case Kind::Phaser: phaser(in, out, frames); break;
    case Kind::AutoWah: autoWah(in, out, frames); break;
    case Kind::Drive: drive(in, out, frames); break;
    case Kind::ThreeBandEq: threeBand(in, out, frames); break;
    case Kind::Karaoke:
    case Kind::Reflections: delayTaps(in, out, frames); break;
    case Kind::None:
        copyBlock(in.left, out.left, frames);
        copyBlock(in.right, out.right, frames);
        break;
    }
}

// Tremolo, auto pan and rotary speaker: amplitude and position modulation of
// each channel by the LFO (the right channel at its phase offset).
void VariationModulation::modulate(EffectPair in, EffectPair out, int frames)
{
    const float am = m_c[modreg::kDepthA - modreg::kLfoRate];
    const float pm = m_c[modreg::kDepthB - modreg::kLfoRate] * 64.0f;
    const int mode = static_cast<int>(std::lround(m_c[modreg::kMode - modreg::kLfoRate] * 512.0f));
    float* lines = m_second;
    for (int i = 0; i < frames; ++i) {
        stepLfo();
        float l = in.left[i];
        float r = in.right[i];
        if (m_kind == Kind::Tremolo && mode == 0)
            l = r = 0.5f * (l + r);
        if (m_kind != Kind::Tremolo) {
            // Auto pan and the rotor: one source moved between the sides.
            l = r = 0.5f * (l + r);
        }
        m_shortW = (m_shortW - 1) & (kShortLength - 1);
        lines[m_shortW] = l;
        lines[kShortLength + m_shortW] = r;
        if (pm > 0.0f) {
            l = shortTap(0, 1.0f + pm * 0.5f * (m_lfoL + 1.0f));
            r = shortTap(1, 1.0f + pm * 0.5f * (m_lfoR + 1.0f));
        }
        if (m_kind == Kind::AutoPan) {
            const float d = am;
            out.left[i] = l * (1.0f - d * 0.5f * (1.0f + m_lfoL));
            out.right[i] = r * (1.0f - d * 0.5f * (1.0f - m_lfoL));
        } else {
            out.left[i] = l * (1.0f + am * m_lfoL);
            out.right[i] = r * (1.0f + am * m_lfoR);
        }
    }
}

// First-order all-pass stages swept by the LFO, with feedback round the chain.
void VariationModulation::phaser(EffectPair in, EffectPair out, int frames)
{
    const float centre = m_c[modreg::kCentre - modreg::kLfoRate];
    const float sweep = m_c[modreg::kSweep - modreg::kLfoRate];
    const float fb = m_c[modreg::kFeedback - modreg::kLfoRate];
    const float dry = m_c[modreg::kDry - modreg::kLfoRate];
    const float wet = m_c[modreg::kWet - modreg::kLfoRate];
    const int stages =
        std::clamp(static_cast<int>(std::lround(m_c[modreg::kStages - modreg::kLfoRate] * 512.0f)), 1, 20);
    for (int i = 0; i < frames; ++i) {
        stepLfo();
        const float coef[2] = {clampUnit(centre + sweep * m_lfoL), clampUnit(centre + sweep * m_lfoR)};
        const float x[2] = {in.left[i], in.right[i]};
        float y[2];
        for (int ch = 0; ch < 2; ++ch) {
            float v = x[ch] + fb * m_feedbackState[ch];
            for (int s = 0; s < stages; ++s) {
                const float o = -coef[ch] * v + m_allpassX[s][ch] + coef[ch] * m_allpassY[s][ch];
                m_allpassX[s][ch] = v;
                m_allpassY[s][ch] = o;
                v = o;
            }
            m_feedbackState[ch] = v;
            y[ch] = x[ch] * dry + v * wet;
        }
        out.left[i] = y[0];
        out.right[i] = y[1];
    }
}

// A resonant two-state filter per channel whose cutoff follows the LFO.
void VariationModulation::autoWah(EffectPair in, EffectPair out, int frames)
{
    const float centre = m_c[modreg::kCentre - modreg::kLfoRate];
    const float sweep = m_c[modreg::kSweep - modreg::kLfoRate];
    const float damping = std::max(0.05f, m_c[modreg::kResonance - modreg::kLfoRate]);
    const float dry = m_c[modreg::kDry - modreg::kLfoRate];
    const float wet = m_c[modreg::kWet - modreg::kLfoRate];
    for (int i = 0; i < frames; ++i) {
        if (m_counter == 0) {
            // Centre 0..1 spans 200 Hz .. 3.2 kHz; the sweep adds up to two octaves.
            const float octaves = 4.0f * centre + 2.0f * sweep * m_lfoL;
            const float hz = std::min(200.0f * std::exp2(octaves), 0.2f * m_rateHz);
            m_wahF = 2.0f * std::sin(3.14159265f * hz / m_rateHz);
        }
        stepLfo();
        const float x[2] = {in.left[i], in.right[i]};
        float y[2];
        for (int ch = 0; ch < 2; ++ch) {
            m_svfLow[ch] += m_wahF * m_svfBand[ch];
            const float high = x[ch] - m_svfLow[ch] - damping * m_svfBand[ch];
            m_svfBand[ch] = std::clamp(m_svfBand[ch] + m_wahF * high, -8.0f, 8.0f);
            y[ch] = x[ch] * dry + m_svfBand[ch] * wet;
        }
        out.left[i] = y[0];
        out.right[i] = y[1];
    }
}

// Distortion, overdrive and amp simulator: input filters, drive limited to
// just under full scale, a soft clip shaped by the edge, then EQ and low-pass.
void VariationModulation::drive(EffectPair in, EffectPair out, int frames)
{
    loadSections();
    const float gain = 1.0f + 63.0f * m_c[modreg::kDrive - modreg::kLfoRate];
    const float edge = 1.0f + m_c[modreg::kEdge - modreg::kLfoRate];
    const float level = m_c[modreg::kLevel - modreg::kLfoRate];
    const float dry = m_c[modreg::kDry - modreg::kLfoRate];
    const float wet = m_c[modreg::kWet - modreg::kLfoRate];
    float* ch[2] = {out.left, out.right};
    const float* src[2] = {in.left, in.right};
    for (int c = 0; c < 2; ++c) {
        m_first[0][c].process(ch[c], src[c], frames);
        m_first[1][c].process(ch[c], ch[c], frames);
        for (int i = 0; i < frames; ++i) {
            const float u = std::clamp(ch[c][i] * gain, -kDriveLimit, kDriveLimit);
            ch[c][i] = std::max(-1.0f, u * edge / (1.0f + (edge - 1.0f) * std::fabs(u)));
        }
        m_first[2][c].process(ch[c], ch[c], frames);
        m_second2[c].process(ch[c], ch[c], frames);
        m_first[3][c].process(ch[c], ch[c], frames);
        mixScaled(ch[c], wet * level, src[c], dry, ch[c], frames);
    }
}

void VariationModulation::threeBand(EffectPair in, EffectPair out, int frames)
{
    loadSections();
    float* ch[2] = {out.left, out.right};
    const float* src[2] = {in.left, in.right};
    for (int c = 0; c < 2; ++c) {
        m_first[0][c].process(ch[c], src[c], frames);
        m_first[1][c].process(ch[c], ch[c], frames);
        m_second2[c].process(ch[c], ch[c], frames);
        m_first[2][c].process(ch[c], ch[c], frames);
        m_first[3][c].process(ch[c], ch[c], frames);
    }
}

// Karaoke (one tap with feedback) and the early reflections (14 taps): a
// mono line in the main ring, filtered on its way in.
void VariationModulation::delayTaps(EffectPair in, EffectPair out, int frames)
{
    loadSections();
    const float fb = m_c[modreg::kFeedback - modreg::kLfoRate];
    const float dry = m_c[modreg::kDry - modreg::kLfoRate];
    const float wet = m_c[modreg::kWet - modreg::kLfoRate];
    const float* gains = m_c + (modreg::kTapGain - modreg::kLfoRate);
    const int taps = m_kind == Kind::Karaoke ? 1 : modreg::kTaps;
    mixScaled(in.left, 0.5f, in.right, 0.5f, out.left, frames);
    m_first[0][0].process(out.left, out.left, frames);
    m_first[1][0].process(out.left, out.left, frames);
    for (int i = 0; i < frames; ++i) {
        const float last = m_ring[(m_w + m_a[taps]) & m_mask];
        m_ring[(m_w + m_a[0]) & m_mask] = out.left[i] + last * fb;
        float l = 0.0f, r = 0.0f;
        for (int t = 0; t < taps; ++t) {
            const float v = m_ring[(m_w + m_a[1 + t]) & m_mask] * gains[t];
            (t % 2 == 0 ? l : r) += v;
        }
        if (taps == 1)
            r = l;
        out.left[i] = in.left[i] * dry + l * wet;
        out.right[i] = in.right[i] * dry + r * wet;
        m_w = (m_w - 1) & m_mask;
    }
}

} // namespace tess::kvsyn::kveff::tavom1
