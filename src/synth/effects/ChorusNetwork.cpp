/*
 * Turns chorus parameters into register codes and runs the modulated delay lines those registers
 * describe. The calculator functions work on a CUpCalc, set codes and addresses and push them;
 * ChorusNetwork takes the resulting values through setCoefficient and setDelay, scaled to the
 * sample rate. For audio, inputStage filters the input into the output buffers, and twoTap or
 * fourTap then replaces those buffers with the delayed signal while feeding the ring. The LFO
 * phases, the ring position and the held tap offsets carry over from block to block.
 */
#include "synth/effects/ChorusNetwork.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tess::kvsyn::kveff::tavom1 {

const std::uint8_t kChorusCoefficients[kChorusCoefficientCount] = {9,  10, 26, 37, 40, 52, 55, 60, 61, 62,
                                                                   63, 64, 65, 66, 73, 74, 75, 76, 77, 78,
                                                                   79, 80, 95, 96, 97, 104, 105, 106};
// Chorus block numbering; callers add the address offset. 10, 15, 20 and 26 are the slots next to
// 9, 14, 19 and 25.
const std::uint8_t kChorusAddresses[kChorusAddressCount] = {9, 10, 14, 15, 19, 20, 22, 25, 26, 27};

namespace {

constexpr std::uint32_t kPhaseMask = 0x7FFFFF; // 23-bit LFO phase
constexpr double kTwo22 = 4194304.0;

// The offset applies to addresses alone, since coefficient numbers are the same for both users.
void push(CUpCalc& calc, std::initializer_list<int> regs, bool coefficients, int addressOffset)
{
    for (int r : regs) {
        if (coefficients)
            calc.pushCoefficient(static_cast<std::uint8_t>(r));
        else
            calc.pushAddress(static_cast<std::uint8_t>(r + addressOffset));
    }
}

} // namespace

bool chorusIsCeleste(int a) { return a == 4 || a == 5 || a == 6 || a == 10; }
bool chorusIsFlanger(int a) { return a == 7 || a == 8 || a == 11 || a == 17; }

int chorusLfoCode(int v)
{
    v = std::clamp(v, 0, 127);
    // These codes have an empty exponent field: 15 gives 120, just under the 128 where the
    // exponent bits begin.
    if (v <= 15)
        return 8 * v;
    // From 128 units of 2^-22 at 16: 8 units a step (192, 196, ...) until
    // the exponential towards 7552 at 127 overtakes; as normalized small
    // floats (mantissa 64..127).
    const double units = std::max(128.0 + 8.0 * (v - 16), 128.0 * std::pow(7552.0 / 128.0, (v - 16) / 111.0));
    // Picks the smallest exponent whose mantissa rounds to 127 or less. The top value 7552 ends at
    // exponent 6 with mantissa 118, code 886.
    int e = 1;
    while (e < 6 && units / (1 << e) >= 127.5)
        ++e;
    const int m = std::min(127, static_cast<int>(std::lround(units / (1 << e))));
    return e << 7 | m;
}

// Three straight pieces that meet at their ends: 100 gives 100 (10 ms), 105 gives 155 and 127
// gives 500 (50 ms).
int chorusDelayTenths(int i)
{
    i = std::clamp(i, 0, 127);
    if (i <= 100)
        return i;
    if (i <= 105)
        return 100 + 11 * (i - 100);
    return 155 + static_cast<int>(std::lround((i - 105) * (345.0 / 22.0)));
}

// The X4 registers are b0 and b1 of the four EQ sections. Their codes are quantized at 128 to 1.0,
// against 512 for a1, so reading them in the plain format would make the filters four times too
// quiet.
std::uint8_t chorusCoefficientFormat(int reg)
{
    switch (reg) {
    case 9:
    case 104: return kFormatSmallFloat;
    case 60: case 61: case 63: case 64: case 73: case 74: case 76: case 77: return kFormatFixedX4;
    default: return kFormatFixed;
    }
}

// Clears both register sets, then writes the fixed values of the algorithm's family. Nothing is
// pushed here.
void chorusRegisterDefaults(CUpCalc& calc, int a, int addressOffset)
{
    for (std::uint8_t r : kChorusCoefficients)
        calc.setCode(r, 0);
    for (std::uint8_t r : kChorusAddresses)
        calc.setAddress(r + addressOffset, 0);
    if (a <= 0 || a > 17) {
        calc.setAddress(26 + addressOffset, 256);
        return;
    }
    calc.setCode(10, 512);
    calc.setAddress(27 + addressOffset, 1);
    if (chorusIsCeleste(a)) {
        // LFO offsets of two thirds and one third of a turn, as 1024 would be a whole turn; the
        // plain chorus below uses 512, half a turn. Flangers stay at 0 until parameter 13 sets
        // them.
        calc.setCode(37, 683);
        calc.setCode(52, 341);
    } else if (!chorusIsFlanger(a)) {
        calc.setCode(37, 512);
    }
}

// Recomputes the registers that depend on one parameter. Parameters sharing a register share a
// case, and several cases call back into this function, so a new dependency belongs in those calls
// too.
void chorusUpdateParameter(CUpCalc& calc, int a, int outputScale, int index, int off, int rightLine)
{
    if (a <= 0 || a > 17)
        return;
    const bool flanger = chorusIsFlanger(a);
    const bool celeste = chorusIsCeleste(a);
    switch (index) {
    case 0:
        calc.setCode(9, chorusLfoCode(calc.effective(0)));
        calc.pushCoefficient(9);
        break;
    case 1: {
        // Flangers get half the swing: 127 gives code 128 for them and 256 for the others.
        const int d = flanger ? calc.effective(1) : 2 * calc.effective(1);
        for (int r : {26, 40, 55}) {
            calc.setCode(r, 128 * d / 127);
            calc.pushCoefficient(static_cast<std::uint8_t>(r));
        }
        break;
    }
    case 2: {
        const int v = calc.effective(2);
        // 64 is zero feedback in both maps. The flanger reaches from -500 to 492, the other types
        // from -376 to 370.
        const int code = flanger ? (v * 125 / 16) - 500 : (v * 47 / 8) - 376;
        calc.setCode(66, code);
        calc.setCode(79, code);
        push(calc, {79, 66}, true, off);
        break;
    }
    case 3:
    case 14: {
        const int c = calc.samplesOf100us(chorusDelayTenths(calc.effective(3)));
        // Tap addresses count from the left line's write slot, so address 27 must be set before
        // this case runs.
        const int a27 = calc.addressReg(27 + off);
        calc.setAddress(9 + off, a27 + c + 1);
        calc.setAddress(10 + off, a27 + c + 2);
        if (!flanger) {
            calc.setAddress(19 + off, a27 + c + 65);
            calc.setAddress(20 + off, a27 + c + 66);
        }
        int a22 = 0;
        // Mode 1 gives the right channel its own line starting at rightLine. Otherwise the input
        // is summed to mono and the right write slot is 0, just below the left one, so what the
        // right channel writes is covered by a later left write and both channels read the left
        // line.
        if (calc.effective(14) == 1) {
            calc.setCode(80, 0);
            a22 = rightLine;
        } else {
            calc.setCode(80, 512);
        }
        calc.setAddress(22 + off, a22);
        calc.setAddress(14 + off, a22 + c + 1);
        calc.setAddress(15 + off, a22 + c + 2);
        if (!flanger) {
            calc.setAddress(25 + off, a22 + c + 65);
            calc.setAddress(26 + off, a22 + c + 66);
        }
        calc.pushCoefficient(80);
        if (flanger)
            push(calc, {9, 10, 22, 14, 15}, false, off);
        else
            push(calc, {9, 10, 19, 20, 22, 14, 15, 25, 26}, false, off);
        // Redesigns both EQ bands. kAll runs parameters 0 to 3 and reaches the EQ through these
        // calls.
        chorusUpdateParameter(calc, a, outputScale, 5, off, rightLine);
        chorusUpdateParameter(calc, a, outputScale, 7, off, rightLine);
        break;
    }
    case 5:
    case 6: {
        static constexpr std::uint8_t left[3] = {74, 73, 75};
        static constexpr std::uint8_t right[3] = {61, 60, 62};
        // Left and right get the same low shelf; kind 18 also raises the whole band by a factor of
        // 1.4142.
        calc.designFilter(1, 18, calc.effective(5), calc.effective(6), 0, left);
        calc.designFilter(1, 18, calc.effective(5), calc.effective(6), 0, right);
        break;
    }
    case 7:
    case 8: {
        static constexpr std::uint8_t left[3] = {77, 76, 78};
        static constexpr std::uint8_t right[3] = {64, 63, 65};
        calc.designFilter(1, 3, calc.effective(7), calc.effective(8), 0, left);
        calc.designFilter(1, 3, calc.effective(7), calc.effective(8), 0, right);
        break;
    }
    case 13:
        // The other families keep the fixed offsets from the defaults.
        if (flanger) {
            const int code = (64 - calc.effective(13)) * 512 / 60;
            calc.setCode(37, code);
            calc.setCode(52, code);
            push(calc, {37, 52}, true, off);
        }
        break;
    case CUpCalc::kAll: {
        const int gain = outputScale * 512 / 64;
        calc.setCode(96, gain);
        calc.setCode(105, gain);
        if (celeste) {
            calc.setCode(97, gain);
            calc.setCode(106, gain);
        }
        // Nested updates run with pushes suspended, so a full reload sets codes without sending
        // them one by one. The flag ends as false whatever it was before the call.
        calc.setPushSuspended(true);
        for (int i : {0, 1, 2, 3})
            chorusUpdateParameter(calc, a, outputScale, i, off, rightLine);
        if (flanger)
            chorusUpdateParameter(calc, a, outputScale, 13, off, rightLine);
        calc.setPushSuspended(false);
        break;
    }
    default: break;
    }
}

// Increments, depths and delays are scaled when they are set, so a new rate affects them only once
// they are set again. Delays are stretched above 44100 Hz and left as they are below it. The rate
// must not be zero.
void ChorusNetwork::setRate(float rate)
{
    m_rateFactor = rate > 44100.0f ? rate / 44100.0f : 1.0f;
    m_inverse = 44100.0f / rate;
    m_depthScale = 2048.0f * rate / 44100.0f;
}

void ChorusNetwork::setCoefficient(int reg, float value)
{
    switch (reg) {
    // The phase has 2^23 steps a turn and moves once in four frames. LFO value 16, 128 units of
    // 2^-22, gives an increment of 512 at 44100 Hz: 16384 moves, or about 1.5 s a cycle.
    case 9: m_increment = static_cast<std::int32_t>(static_cast<double>(value) * m_inverse * 16777216.0); break;
    case 104: m_increment2 = static_cast<std::int32_t>(static_cast<double>(value) * m_inverse * 16777216.0); break;
    case 37: m_offset[1] = static_cast<std::int32_t>(static_cast<double>(value) * kTwo22); break;
    case 52: m_offset[2] = static_cast<std::int32_t>(static_cast<double>(value) * kTwo22); break;
    // Dividing by 2^22, the triangle's peak, leaves the depth in samples: a value of 0.25 swings
    // up to 512 samples at 44100 Hz.
    case 26: m_depth[0] = value * m_depthScale / 4194304.0f; break;
    case 40: m_depth[1] = value * m_depthScale / 4194304.0f; break;
    case 55: m_depth[2] = value * m_depthScale / 4194304.0f; break;
    default:
        if (reg >= 0 && reg < static_cast<int>(std::size(m_c)))
            m_c[reg] = value;
        break;
    }
}

void ChorusNetwork::setDelay(int reg, int samples)
{
    // The neighbour addresses 10, 15, 20 and 26 are dropped because tap reads the next slot by
    // itself.
    switch (reg) {
    case 9: case 14: case 19: case 22: case 25: case 27:
        m_a[reg] = static_cast<int>(static_cast<float>(samples) * m_rateFactor);
        break;
    default: break;
    }
}

// Coefficients, delays, ring position and the silence count survive. The zero counter makes the
// next frame compute fresh tap offsets.
void ChorusNetwork::clear()
{
    if (m_ring)
        std::fill(m_ring, m_ring + m_mask + 1, 0.0f);
    for (CSysFilter1F& f : m_eq)
        f.clear();
    m_phase = 0;
    m_phase2 = 0;
    m_counter = 0;
    std::fill(std::begin(m_heldInt), std::end(m_heldInt), 0);
    std::fill(std::begin(m_heldFrac), std::end(m_heldFrac), 0.0f);
}

void ChorusNetwork::inputStage(EffectPair in, EffectPair out, int frames)
{
    const auto set = [this](int f, int b0, int b1, int a1) {
        m_eq[f].b0 = m_c[b0];
        m_eq[f].b1 = m_c[b1];
        m_eq[f].a1 = m_c[a1];
    };
    set(0, 74, 73, 75);
    set(1, 77, 76, 78);
    set(2, 61, 60, 62);
    set(3, 64, 63, 65);
    m_eq[0].process(out.left, in.left, frames);
    m_eq[1].process(out.left, out.left, frames);
    m_eq[2].process(out.right, in.right, frames);
    m_eq[3].process(out.right, out.right, frames);
    // The mono sum goes to the left buffer and the right one is silenced, so the right line
    // receives nothing but its feedback.
    if (m_c[80] != 0.0f) {
        mixScaled(out.left, 0.5f, out.right, 0.5f * m_c[80], out.left, frames);
        scaleBuffer(out.right, 0.0f, out.right, frames);
    }
}

// The phases move and the offsets are recomputed on one frame in four; the frames between reuse
// the held values. With two taps the third offset is left untouched.
void ChorusNetwork::stepLfo(int taps)
{
    if (m_counter == 0) {
        m_phase = (m_phase + static_cast<std::uint32_t>(m_increment)) & kPhaseMask;
        m_phase2 = (m_phase2 + static_cast<std::uint32_t>(m_increment2)) & kPhaseMask;
        for (int t = 0; t < taps; ++t) {
            const std::uint32_t phase = t == 2 && m_increment2 != 0 ? m_phase2 : m_phase;
            const std::uint32_t p = (phase - static_cast<std::uint32_t>(m_offset[t])) & kPhaseMask;
            // The subtraction wraps round the 23-bit turn. The upper half is mirrored by the XOR,
            // so 0x400000 becomes 0x3FFFFF and the triangle has no jump.
            const std::uint32_t tri = p < 0x400000u ? p : p ^ kPhaseMask;
            const float m = static_cast<float>(tri) * m_depth[t];
            m_heldInt[t] = static_cast<int>(m);
            m_heldFrac[t] = m - static_cast<float>(m_heldInt[t]);
        }
    }
    m_counter = (m_counter + 1) & 3;
}

// Linear interpolation between two neighbouring slots. The write position moves downwards, so a
// larger offset is an older sample. Wrapping by mask needs a ring length that is a power of two.
float ChorusNetwork::tap(int base, int t) const
{
    const int k = m_w + base + m_heldInt[t];
    const float a = m_ring[k & m_mask];
    const float b = m_ring[(k + 1) & m_mask];
    return a + (b - a) * m_heldFrac[t];
}

// The buffers must hold the result of inputStage: each sample is written to the ring before the
// tap output replaces it. The tap is read ahead of the write because its value is part of what is
// written, as feedback.
void ChorusNetwork::twoTap(EffectPair out, int frames)
{
    const float* c = m_c;
    for (int i = 0; i < frames; ++i) {
        stepLfo(2);
        const float g = tap(m_a[9], 0);
        m_ring[(m_w + m_a[27]) & m_mask] = g * c[79] + out.left[i];
        out.left[i] = g * c[96];
        const float l = tap(m_a[14], 1);
        m_ring[(m_w + m_a[22]) & m_mask] = l * c[66] + out.right[i];
        out.right[i] = l * c[105];
        m_w = (m_w - 1) & m_mask;
    }
}

// As twoTap, with a second tap added to each output. Both second taps share the third LFO offset
// and stay outside the feedback.
void ChorusNetwork::fourTap(EffectPair out, int frames)
{
    const float* c = m_c;
    for (int i = 0; i < frames; ++i) {
        stepLfo(3);
        const float l = tap(m_a[9], 0);
        m_ring[(m_w + m_a[27]) & m_mask] = l * c[79] + out.left[i];
        out.left[i] = tap(m_a[19], 2) * c[97] + l * c[96];
        const float t = tap(m_a[14], 1);
        m_ring[(m_w + m_a[22]) & m_mask] = t * c[66] + out.right[i];
        out.right[i] = tap(m_a[25], 2) * c[106] + t * c[105];
        m_w = (m_w - 1) & m_mask;
    }
}

bool ChorusNetwork::stillSounding(EffectPair in, EffectPair out, int frames, std::int32_t limit)
{
    if (peakReaches(in, kSignalThreshold, frames) || peakReaches(out, kSignalThreshold, frames)) {
        m_silence = 0;
        return true;
    }
    // The count is tested before the block is added: with a limit of 1000 and blocks of 256
    // frames, four quiet blocks still return true and the fifth returns false.
    if (m_silence > limit)
        return false;
    m_silence += frames;
    return true;
}

} // namespace tess::kvsyn::kveff::tavom1
