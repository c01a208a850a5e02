#include "synth/effects/VariationModulation.h"

#include <algorithm>
#include <cmath>

#include "synth/KvlibBlockOps.h"

namespace tess::kvsyn::kveff::tavom1 {

namespace {

constexpr std::uint32_t kPhaseMask = 0x7FFFFF; // 23-bit LFO phase
constexpr float kTwo22 = 4194304.0f;
constexpr int kShortLength = 256; // each position-modulation line
constexpr float kDriveLimit = 0.9999695f;
constexpr float kDriveGainScale = 64.0f; // drive register 1.0 = 64 x
constexpr int kMaxStages = 20;

int smallInt(float registerValue) { return static_cast<int>(std::lround(registerValue * 512.0f)); }

} // namespace

float exponentialCoefficient(float e)
{
    if (!(e > 0.0f))
        return 1.0f / 256.0f;
    if (e >= 8.0f)
        return 1.0f;
    const float whole = std::floor(e);
    return std::ldexp(1.0f + (e - whole), static_cast<int>(whole)) / 256.0f;
}

float driveShape(float u, const float* c)
{
    const auto curve = [c](float a) {
        const float q = 1.0f - std::min(a, 1.0f);
        const float chain = c[0] + c[1] * q * (1.0f + c[2] * q * (1.0f + c[3] * q * (1.0f + c[4] * q)));
        return 1.0f - q * chain * c[5] * 0.2f;
    };
    // The make-up code is truncated, so the curve may start a hair above 0;
    // that rest is faded out towards full scale to keep the zero crossing clean.
    const float a = std::fabs(u);
    const float y = curve(a) - curve(0.0f) * (1.0f - std::min(a, 1.0f));
    return std::max(u < 0.0f ? -y : y, -1.0f);
}

void VariationModulation::setRate(float rate) { m_inverse = 44100.0f / rate; }

void VariationModulation::setCoefficient(int reg, float value)
{
    if (reg < modreg::kLfoRate || reg >= modreg::kLfoRate + kRegs)
        return;
    m_c[reg - modreg::kLfoRate] = value;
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
    for (auto& s : m_allpass)
        s[0] = s[1] = 0.0f;
    m_feedbackState[0] = m_feedbackState[1] = 0.0f;
    m_svfLow[0] = m_svfLow[1] = m_svfBand[0] = m_svfBand[1] = 0.0f;
    m_phase[0] = m_phase[1] = 0;
    m_counter = 0;
    m_lfo[0][0] = m_lfo[0][1] = m_lfo[1][0] = m_lfo[1][1] = 0.0f;
    m_shortW = 0;
}

float VariationModulation::lfoShape(std::uint32_t phase, std::uint32_t offset) const
{
    const std::uint32_t p = (phase - offset) & kPhaseMask;
    float raw = 0.0f;
    const int direction = smallInt(reg(modreg::kMode));
    if (m_kind == Kind::AutoPan && (direction == static_cast<int>(PanDirection::LeftToRight) ||
                                    direction == static_cast<int>(PanDirection::RightToLeft))) {
        // One-way sweep: the ramp of the phase; the smoothing turns its jump
        // back into a short glide.
        raw = static_cast<float>(static_cast<std::int32_t>(p) - 0x400000);
        if (direction == static_cast<int>(PanDirection::RightToLeft))
            raw = -raw;
    } else {
        const std::uint32_t tri = p < 0x400000u ? p : p ^ kPhaseMask;
        raw = 2.0f * (static_cast<float>(tri) - 2097152.0f);
    }
    return std::clamp(raw * reg(modreg::kShape), -kTwo22, kTwo22) / kTwo22;
}

// Every fourth frame, as the chorus LFO.
void VariationModulation::stepLfo()
{
    if (m_counter == 0) {
        const auto offset1 = static_cast<std::uint32_t>(static_cast<std::int32_t>(reg(modreg::kPhase1) * kTwo22));
        const auto offset2 = static_cast<std::uint32_t>(static_cast<std::int32_t>(reg(modreg::kPhase) * kTwo22));
        const float rates[2] = {reg(modreg::kLfoRate), reg(modreg::kLfoRate2)};
        const float smooth[2] = {reg(modreg::kSmooth), reg(modreg::kSmooth2)};
        for (int a = 0; a < 2; ++a) {
            const auto inc = static_cast<std::uint32_t>(static_cast<double>(rates[a]) * m_inverse * 16777216.0);
            m_phase[a] = (m_phase[a] + inc) & kPhaseMask;
            m_lfo[a][0] += (lfoShape(m_phase[a], offset1) - m_lfo[a][0]) * smooth[a];
            m_lfo[a][1] += (lfoShape(m_phase[a], offset2) - m_lfo[a][1]) * smooth[a];
        }
    }
    m_counter = (m_counter + 1) & 3;
}

float VariationModulation::shortTap(int line, float delay) const
{
    const float* l = m_second + line * kShortLength;
    const int whole = static_cast<int>(delay);
    const float frac = delay - static_cast<float>(whole);
    const float a = l[(m_shortW + whole) & (kShortLength - 1)];
    const float b = l[(m_shortW + whole + 1) & (kShortLength - 1)];
    return a + (b - a) * frac;
}

void VariationModulation::loadSections()
{
    for (int s = 0; s < 4; ++s) {
        for (CSysFilter1F& f : m_first[s]) {
            f.b0 = reg(modreg::kFirst1 + 3 * s);
            f.b1 = reg(modreg::kFirst1 + 3 * s + 1);
            f.a1 = reg(modreg::kFirst1 + 3 * s + 2);
        }
    }
    for (CSysFilter2F& f : m_second2) {
        f.b0 = reg(modreg::kSecond);
        f.b1 = reg(modreg::kSecond + 1);
        f.b2 = reg(modreg::kSecond + 2);
        f.a1 = reg(modreg::kSecond + 3);
        f.a2 = reg(modreg::kSecond + 4);
    }
}

void VariationModulation::process(EffectPair in, EffectPair out, int frames)
{
    switch (m_kind) {
    case Kind::Tremolo:
    case Kind::AutoPan: modulate(in, out, frames); break;
    case Kind::Rotary: rotary(in, out, frames); break;
    case Kind::Phaser: phaser(in, out, frames); break;
    case Kind::AutoWah: autoWah(in, out, frames); break;
    case Kind::Drive: drive(in, out, frames); break;
    case Kind::ThreeBandEq: threeBand(in, out, frames); break;
    case Kind::None:
        copyBlock(in.left, out.left, frames);
        copyBlock(in.right, out.right, frames);
        break;
    }
}

// Tremolo and auto pan: LFO 1 read at two phase offsets. The tremolo moves
// both the level (amplitude depth) and the position of each channel; the
// auto pan moves one source between the sides (left = 1 + d x, right =
// 1 - d x) and, for the turns, front to back through the position.
void VariationModulation::modulate(EffectPair in, EffectPair out, int frames)
{
    const float am = reg(modreg::kDepthA);
    const float pm = reg(modreg::kDepthB) * 64.0f;
    const float wet = reg(modreg::kWet);
    const bool pan = m_kind == Kind::AutoPan;
    const bool stereo = !pan && smallInt(reg(modreg::kMode)) == 1;
    float* lines = m_second;
    for (int i = 0; i < frames; ++i) {
        stepLfo();
        float l = in.left[i];
        float r = in.right[i];
        if (!stereo)
            l = r = 0.5f * (l + r);
        m_shortW = (m_shortW - 1) & (kShortLength - 1);
        lines[m_shortW] = l;
        lines[kShortLength + m_shortW] = r;
        const float posL = pan ? m_lfo[0][1] : m_lfo[0][0];
        const float posR = m_lfo[0][1];
        if (pm > 0.0f) {
            l = shortTap(0, 1.0f + pm * 0.5f * (posL + 1.0f));
            r = shortTap(1, 1.0f + pm * 0.5f * (posR + 1.0f));
        }
        if (pan) {
            out.left[i] = l * wet * (1.0f + am * m_lfo[0][0]);
            out.right[i] = r * wet * (1.0f - am * m_lfo[0][0]);
        } else {
            out.left[i] = l * wet * (1.0f + am * m_lfo[0][0]);
            out.right[i] = r * wet * (1.0f + am * m_lfo[0][1]);
        }
    }
}

// Rotary speaker: a crossover splits the mono input into the horn (high)
// and the drum (low); each turns on its own LFO (1 the horn, 2 the drum),
// with two taps (left, right a quarter turn apart) that move for the
// Doppler shift and amplitude modulation on each; six gains mix horn, drum
// and dry per side.
void VariationModulation::rotary(EffectPair in, EffectPair out, int frames)
{
    loadSections();
    const float* gain = m_c + (modreg::kTapGain - modreg::kLfoRate);
    const float* depth = m_c + (modreg::kTapDepth - modreg::kLfoRate);
    const float amHornL = reg(modreg::kDepthA);
    const float amHornR = reg(modreg::kDepthD);
    const float amDrum = reg(modreg::kDepthC);
    float* lines = m_second;
    CSysFilter1F& crossover = m_first[0][0];
    for (int i = 0; i < frames; ++i) {
        stepLfo();
        const float x = 0.5f * (in.left[i] + in.right[i]);
        float low = 0.0f;
        crossover.process(&low, &x, 1);
        m_shortW = (m_shortW - 1) & (kShortLength - 1);
        lines[m_shortW] = x - low;
        lines[kShortLength + m_shortW] = low;
        const float hornL = shortTap(0, 1.0f + 32.0f * depth[0] * (m_lfo[0][0] + 1.0f));
        const float hornR = shortTap(0, 1.0f + 32.0f * depth[1] * (m_lfo[0][1] + 1.0f));
        const float drumL = shortTap(1, 1.0f + 32.0f * depth[2] * (m_lfo[1][0] + 1.0f));
        const float drumR = shortTap(1, 1.0f + 32.0f * depth[3] * (m_lfo[1][1] + 1.0f));
        const float dryL = in.left[i];
        const float dryR = in.right[i];
        out.left[i] = hornL * gain[0] * (1.0f + amHornL * m_lfo[0][0]) +
                      drumL * gain[2] * (1.0f + amDrum * m_lfo[1][0]) + dryL * gain[4];
        out.right[i] = hornR * gain[1] * (1.0f + amHornR * m_lfo[0][1]) +
                       drumR * gain[3] * (1.0f + amDrum * m_lfo[1][1]) + dryR * gain[5];
    }
}

// Phaser: all-pass stages whose tuning k follows the LFO through the
// exponential map (1/256 .. 1 over the code range 0..512, eight octaves);
// feedback runs round the chain. Stage: one-pole all-pass with the gain
// k / (1 + k), 90 degrees where tan(pi f / rate) = k.
void VariationModulation::phaser(EffectPair in, EffectPair out, int frames)
{
    const float centre = reg(modreg::kCentre);
    const float sweep = reg(modreg::kSweep);
    const float fb = reg(modreg::kFeedback);
    const float dry = reg(modreg::kDry);
    const float wet = reg(modreg::kWet);
    const int stages = std::clamp(smallInt(reg(modreg::kStages)), 1, kMaxStages);
    for (int i = 0; i < frames; ++i) {
        const bool update = m_counter == 0;
        stepLfo();
        if (update) {
            for (int ch = 0; ch < 2; ++ch) {
                const float position = centre + sweep * 0.5f * (m_lfo[0][ch] + 1.0f);
                const float k = exponentialCoefficient(8.0f * position);
                m_stageGain[ch] = k / (1.0f + k);
            }
        }
        const float x[2] = {in.left[i], in.right[i]};
        float y[2];
        for (int ch = 0; ch < 2; ++ch) {
            const float g = m_stageGain[ch];
            float v = x[ch] + fb * m_feedbackState[ch];
            for (int s = 0; s < stages; ++s) {
                float& state = m_allpass[s][ch];
                const float d = (v - state) * g;
                const float low = d + state;
                state = low + d;
                v = 2.0f * low - v;
            }
            m_feedbackState[ch] = v;
            y[ch] = x[ch] * dry + v * wet;
        }
        out.left[i] = y[0];
        out.right[i] = y[1];
    }
}

// Auto wah: a resonant two-state filter per channel whose frequency
// coefficient is the LFO through the exponential map, limited to +-1.
void VariationModulation::autoWah(EffectPair in, EffectPair out, int frames)
{
    const float centre = reg(modreg::kCentre);
    const float sweep = reg(modreg::kSweep);
    const float resonance = reg(modreg::kResonance); // negative: added damping
    const float dry = reg(modreg::kDry);
    const float wet = reg(modreg::kWet);
    for (int i = 0; i < frames; ++i) {
        const bool update = m_counter == 0;
        stepLfo();
        if (update) {
            const float position = centre + sweep * 0.5f * (m_lfo[0][0] + 1.0f);
            m_wahF = std::clamp(exponentialCoefficient(8.0f * position), -1.0f, 1.0f);
        }
        const float x[2] = {in.left[i], in.right[i]};
        float y[2];
        for (int ch = 0; ch < 2; ++ch) {
            m_svfLow[ch] += m_wahF * m_svfBand[ch];
            const float high = x[ch] - m_svfLow[ch] + resonance * m_svfBand[ch];
            m_svfBand[ch] = std::clamp(m_svfBand[ch] + m_wahF * high, -8.0f, 8.0f);
            y[ch] = x[ch] * dry + m_svfBand[ch] * wet;
        }
        out.left[i] = y[0];
        out.right[i] = y[1];
    }
}

// Distortion, overdrive and amp simulator: input filters, the drive gain
// limited to just under full scale, the clip chain four frames at a time,
// then EQ and low-pass sections.
void VariationModulation::drive(EffectPair in, EffectPair out, int frames)
{
    loadSections();
    const float gains[2] = {reg(modreg::kDrive) * kDriveGainScale, reg(modreg::kDriveRight) * kDriveGainScale};
    const float* clip = m_c + (modreg::kClip - modreg::kLfoRate);
    const float level = reg(modreg::kLevel);
    const float dry = reg(modreg::kDry);
    const float wet = reg(modreg::kWet);
    float* ch[2] = {out.left, out.right};
    const float* src[2] = {in.left, in.right};
    for (int c = 0; c < 2; ++c) {
        m_first[0][c].process(ch[c], src[c], frames);
        m_first[1][c].process(ch[c], ch[c], frames);
        const float g = gains[c];
        float* x = ch[c];
        int i = 0;
        for (; i + 4 <= frames; i += 4)
            for (int k = 0; k < 4; ++k)
                x[i + k] = driveShape(std::clamp(x[i + k] * g, -kDriveLimit, kDriveLimit), clip);
        for (; i < frames; ++i)
            x[i] = driveShape(std::clamp(x[i] * g, -kDriveLimit, kDriveLimit), clip);
        m_first[2][c].process(x, x, frames);
        m_second2[c].process(x, x, frames);
        m_first[3][c].process(x, x, frames);
        mixScaled(x, wet * level, src[c], dry, x, frames);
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

} // namespace tess::kvsyn::kveff::tavom1
