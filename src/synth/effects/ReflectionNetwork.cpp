/*
 * Sets up and runs an early reflection effect, a tapped delay line fed through two diffusing
 * sections. The calculator half turns parameters into codes and addresses on a CUpCalc and pushes
 * them; ReflectionNetwork stores register values through setCoefficient and setDelay and uses them
 * in process. Defaults come before parameter updates, since the tap addresses build on the write
 * address register. The network needs its rate before delays arrive, because setDelay scales them
 * as it stores them, and its ring before process runs.
 */
#include "synth/effects/ReflectionNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "synth/effects/ReverbNetwork.h"
#include "synth/effects/VariationModulation.h"

namespace tess::kvsyn::kveff::tavom1 {

const std::uint8_t kReflectionAddresses[kReflectionAddressCount] = {42, 43, 44, 45, 46, 47, 48, 49, 50, 51,
                                                                    52, 53, 54, 55, 56, 57, 58, 59, 60};

namespace {

using Row = std::array<ReflectionTap, reflreg::kTaps>;

// A row from its shape: tap j at first + step j + growth j^2 (10 us), level
// start - decay j, or for the gates flat until `cut` and then falling fast;
// a negative decay makes the reverse gate's rising levels.
constexpr Row makeRow(int first, int step, int growth, int start, int decay, int cut)
{
    Row row{};
    for (int j = 0; j < reflreg::kTaps; ++j) {
        // ER 1 type 0 has tap 2 at 120 + 300 + 40 = 460 (4.6 ms) with level 316 - 10 = 306. Gate
        // type 0 with cut 10 holds 300 through tap 9, then falls from 260 at tap 10 to 140 at tap
        // 13.
        int level = start - decay * j;
        if (cut > 0 && j >= cut)
            level = start - 40 * (j - cut + 1);
        row[static_cast<std::size_t>(j)] = {first + step * j + growth * j * j, level};
    }
    return row;
}

// ER 1 types S-H, L-H, Random, Reverse, Plate, Spring; ER 2 the same with
// wider spacing; then the gates' types A and B.
constexpr Row kEr1[6] = {makeRow(120, 150, 10, 316, 5, 0), makeRow(200, 240, 14, 314, 5, 0),
                         makeRow(90, 300, 4, 312, 4, 0),   makeRow(400, 180, 12, 280, -3, 0),
                         makeRow(60, 110, 8, 318, 6, 0),   makeRow(150, 90, 20, 316, 7, 0)};
constexpr Row kEr2[6] = {makeRow(180, 200, 12, 314, 5, 0), makeRow(260, 280, 16, 312, 5, 0),
                         makeRow(130, 330, 6, 310, 4, 0),  makeRow(500, 200, 14, 278, -3, 0),
                         makeRow(90, 140, 10, 316, 6, 0),  makeRow(200, 120, 22, 314, 7, 0)};
constexpr Row kGate[2] = {makeRow(100, 300, 6, 300, 0, 10), makeRow(150, 400, 4, 300, 0, 11)};
constexpr Row kReverse[2] = {makeRow(100, 300, 6, 250, -5, 0), makeRow(150, 400, 4, 240, -6, 0)};

// Negative taps by kind (bit j = tap j).
constexpr int kNegative[4] = {0x2492, 0x1555, 0x0A52, 0x0924};

constexpr int kDiffusion[11] = {0, 23, 47, 71, 97, 122, 149, 176, 204, 233, 263};
constexpr int kDampFrequency[10] = {38, 41, 44, 47, 50, 52, 54, 56, 58, 60};
// The diffusers' own lengths (samples at 44100 Hz) and their place in the
// ring, just above the tap line: low enough that at 96000 Hz (addresses
// x 2.18) nothing wraps round the 2^17 ring onto the tap line.
constexpr int kLattice1Base = 0x3801, kLattice1Length = 113;
// Diffuser 1 reaches at most 0x3801 + 113 + 263 = 14713, below this base of 14849; changed lengths
// or diffusion steps must keep that gap.
constexpr int kLattice2Base = 0x3A01, kLattice2Length = 83;
// The tap line ends where the first diffuser starts.
constexpr int kTapLineEnd = 0x37FF;
// Lattice g by kind (code / 512).
constexpr int kLatticeG[4] = {176, 192, 208, 192};

// Writes the four codes of an all-pass with G = g / 512: the line stores d G + v (1 - G) and the
// output is d (1 + G) - v G. The last two registers count 128 as unity, hence q is -g / 4. For g =
// 176 the codes are 176, 336, 172 and -44. When off, only the last is set, to 128, so the input
// passes unchanged and the line fills with zeros.
void setLattice(CUpCalc& calc, int first, bool on, int g)
{
    const int q = static_cast<int>(std::floor(-g / 4.0));
    calc.setCode(first, on ? g : 0);
    calc.setCode(first + 1, on ? 512 - g : 0);
    calc.setCode(first + 2, on ? 128 - q : 0);
    calc.setCode(first + 3, on ? q : 128);
}

void updateTaps(CUpCalc& calc, ReflectionKind kind)
{
    const ReflectionTap* row = reflectionTaps(kind, calc.effective(0));
    const int factor = reflectionRoomFactor(calc.effective(1));
    const int start = calc.addressReg(reflreg::kWrite) + calc.samplesOf100us(reverbDelayTenths(calc.effective(3)));
    const int liveness = std::clamp<int>(calc.effective(10), 0, 10);
    for (int j = 0; j < reflreg::kTaps; ++j) {
        // The room factor is in tenths and stretches the tap spacing, not the initial delay in
        // start: a 4.6 ms tap lands at 2.3 ms with factor 5 and at 9.2 ms with 20.
        int address = start + factor * calc.samplesOf10us(row[j].time) / 10;
        // Liveness tilts the decay around 5, more for later taps. ER 1 type 0 tap 13 has level
        // 251, so index 123 at liveness 5, 188 at 10 and 58 at 0; tap 0 does not move.
        int gain = reflectionGainCode(std::clamp(row[j].level + (liveness - 5) * j - 128, 0, 191));
        if (address > kTapLineEnd) {
            address = kTapLineEnd; // beyond the memory: silent tap at its end
            gain = 0;
        }
        calc.setAddress(reflreg::kTap + j, address);
        calc.setCode(modreg::kTapGain + j, reflectionTapNegative(kind, j) ? -gain : gain);
    }
    for (int j = 0; j < reflreg::kTaps; ++j) {
        calc.pushAddress(static_cast<std::uint8_t>(reflreg::kTap + j));
        calc.pushCoefficient(static_cast<std::uint8_t>(modreg::kTapGain + j));
    }
}

} // namespace

// The returned pointer leads to kTaps entries in constant tables and stays valid. A kind outside
// the enum gets the first ER 1 row.
const ReflectionTap* reflectionTaps(ReflectionKind kind, int type)
{
    switch (kind) {
    case ReflectionKind::Er1: return kEr1[std::clamp(type, 0, 5)].data();
    case ReflectionKind::Er2: return kEr2[std::clamp(type, 0, 5)].data();
    case ReflectionKind::Gate: return kGate[std::clamp(type, 0, 1)].data();
    case ReflectionKind::ReverseGate: return kReverse[std::clamp(type, 0, 1)].data();
    }
    return kEr1[0].data();
}

bool reflectionTapNegative(ReflectionKind kind, int tap)
{
    const int k = std::clamp(static_cast<int>(kind), 1, 4) - 1;
    return tap >= 0 && tap < reflreg::kTaps && ((kNegative[k] >> tap) & 1) != 0;
}

int reflectionGainCode(int index)
{
    index = std::clamp(index, 0, 191);
    // Index 191 gives 512 and index 31, 60 dB lower, rounds to 1; below that the code is 0, so the
    // tap is silent.
    return static_cast<int>(std::lround(512.0 * std::pow(10.0, -(191 - index) * 0.375 / 20.0)));
}

int reflectionRoomFactor(int size) { return 5 + std::clamp(size, 0, 44) * 15 / 44; }

int reflectionDiffusion(int diffusion) { return kDiffusion[std::clamp(diffusion, 0, 10)]; }

int reflectionDampFrequency(int damp) { return kDampFrequency[std::clamp(damp, 1, 10) - 1]; }

int reflectionDensityMask(int density)
{
    // The reverb's masks (0, 12, 14, 15), bits of its first two sections.
    static constexpr int kReverbMask[4] = {0, 12, 14, 15};
    // Only the low two bits apply here, so densities 0 and 1 both give 0, density 2 gives section
    // 2 alone and 3 gives both.
    return kReverbMask[std::clamp(density, 0, 3)] & 3;
}

void reflectionRegisterDefaults(CUpCalc& calc)
{
    calc.setAddress(reflreg::kWrite, 1);
    calc.setAddress(reflreg::kLattice1Write, kLattice1Base);
    calc.setAddress(reflreg::kLattice2Write, kLattice2Base);
    for (int first : {reflreg::kLattice1Coefficient, reflreg::kLattice2Coefficient})
        setLattice(calc, first, false, 0);
}

void reflectionUpdateParameter(CUpCalc& calc, ReflectionKind kind, int index)
{
    static constexpr std::uint8_t kHpf[3] = {modreg::kFirst1, modreg::kFirst1 + 1, modreg::kFirst1 + 2};
    static constexpr std::uint8_t kLpf[3] = {modreg::kFirst1 + 3, modreg::kFirst1 + 4, modreg::kFirst1 + 5};
    static constexpr std::uint8_t kDamp[3] = {reflreg::kHighDamp, reflreg::kHighDamp + 1, reflreg::kHighDamp + 2};
    switch (index) {
    case 0:
    case 1:
    case 3:
    case 10: updateTaps(calc, kind); break;
    case 2: {
        // Only the reads move with diffusion; a delay is read minus write, so the first section
        // runs from 113 to 113 + 263 samples.
        const int add = reflectionDiffusion(calc.effective(2));
        calc.setAddress(reflreg::kLattice1Read, kLattice1Base + kLattice1Length + add);
        calc.setAddress(reflreg::kLattice2Read, kLattice2Base + kLattice2Length + add);
        calc.pushAddress(reflreg::kLattice1Read);
        calc.pushAddress(reflreg::kLattice2Read);
        break;
    }
    case 4:
        // Value 64 gives 0, 127 gives 992 - 500 = 492 and 1 gives 7 - 500 = -493, so the code
        // stays within 512 either way.
        calc.setCode(modreg::kFeedback, (calc.effective(4) * 125 / 16) - 500);
        calc.pushCoefficient(modreg::kFeedback);
        break;
    case 5: calc.designFilter(1, 1, calc.effective(5), 64, 0, kHpf); break;
    case 6: calc.designFilter(1, 0, calc.effective(6), 64, 0, kLpf); break;
    case 11: {
        const int mask = reflectionDensityMask(calc.effective(11));
        const int g = kLatticeG[std::clamp(static_cast<int>(kind), 1, 4) - 1];
        setLattice(calc, reflreg::kLattice1Coefficient, (mask & 1) != 0, g);
        setLattice(calc, reflreg::kLattice2Coefficient, (mask & 2) != 0, g);
        for (int r = 0; r < 4; ++r) {
            calc.pushCoefficient(static_cast<std::uint8_t>(reflreg::kLattice1Coefficient + r));
            calc.pushCoefficient(static_cast<std::uint8_t>(reflreg::kLattice2Coefficient + r));
        }
        break;
    }
    case 12: calc.designFilter(1, 0, reflectionDampFrequency(calc.effective(12)), 64, 0, kDamp); break;
    case CUpCalc::kAll:
        // Index 0 already covers 1, 3 and 10 through updateTaps.
        for (int i : {0, 2, 4, 5, 6, 11, 12})
            reflectionUpdateParameter(calc, kind, i);
        break;
    default: break;
    }
}

// Coefficient and address registers are numbered apart: 43 here is a lattice coefficient, while in
// setDelay it is the first tap. Numbers outside the ranges below are ignored.
void ReflectionNetwork::setCoefficient(int reg, float value)
{
    if (reg >= reflreg::kLattice1Coefficient && reg < reflreg::kLattice1Coefficient + 4)
        m_lattice[reg - reflreg::kLattice1Coefficient] = value;
    else if (reg >= reflreg::kLattice2Coefficient && reg < reflreg::kLattice2Coefficient + 4)
        m_lattice[4 + reg - reflreg::kLattice2Coefficient] = value;
    else if (reg >= modreg::kTapGain && reg < modreg::kTapGain + reflreg::kTaps)
        m_gain[reg - modreg::kTapGain] = value;
    else if (reg == modreg::kFeedback)
        m_feedback = value;
    else if (reg >= modreg::kFirst1 && reg < modreg::kFirst1 + 9)
        m_section[(reg - modreg::kFirst1) / 3][(reg - modreg::kFirst1) % 3] = value;
}

void ReflectionNetwork::setDelay(int reg, int samples)
{
    // Samples count at 44100 Hz and the product is cut to whole samples; a later setRate does not
    // rescale addresses already stored.
    if (reg >= reflreg::kWrite && reg <= reflreg::kLattice2Read)
        m_a[reg] = static_cast<int>(static_cast<float>(samples) * m_rateFactor);
}

// Resets the filter histories only; the ring keeps its content.
void ReflectionNetwork::clear()
{
    m_hpf.clear();
    m_lpf.clear();
    m_damp.clear();
}

void ReflectionNetwork::process(EffectPair in, EffectPair out, int frames)
{
    CSysFilter1F* sections[3] = {&m_hpf, &m_lpf, &m_damp};
    for (int s = 0; s < 3; ++s) {
        sections[s]->b0 = m_section[s][0];
        sections[s]->b1 = m_section[s][1];
        sections[s]->a1 = m_section[s][2];
    }
    // Input: mono, high-pass, low-pass, into out.left.
    mixScaled(in.left, 0.5f, in.right, 0.5f, out.left, frames);
    m_hpf.process(out.left, out.left, frames);
    m_lpf.process(out.left, out.left, frames);

    float* const ring = m_ring;
    const int mask = m_mask;
    const int* a = m_a;
    const float* c = m_lattice;
    int w = m_w;
    // Feedback uses the last tap's address without its gain or sign, so it goes on even when that
    // tap is silenced.
    const int lastTap = a[reflreg::kTap + reflreg::kTaps - 1];
    for (int i = 0; i < frames; ++i) {
        float v = out.left[i] + m_feedback * ring[(w + lastTap) & mask];
        // Two diffusing lattice sections (all-pass when on, pass-through when off).
        float d = ring[(w + a[reflreg::kLattice1Read]) & mask];
        ring[(w + a[reflreg::kLattice1Write]) & mask] = d * c[0] + v * c[1];
        v = d * c[2] + v * c[3];
        d = ring[(w + a[reflreg::kLattice2Read]) & mask];
        ring[(w + a[reflreg::kLattice2Write]) & mask] = d * c[4] + v * c[5];
        v = d * c[6] + v * c[7];
        float damped = 0.0f;
        // The damping filter sits inside the feedback loop, so it runs one sample at a time.
        m_damp.process(&damped, &v, 1);
        ring[(w + a[reflreg::kWrite]) & mask] = damped;
        float l = 0.0f;
        float r = 0.0f;
        for (int j = 0; j < reflreg::kTaps; j += 2) {
            l += ring[(w + a[reflreg::kTap + j]) & mask] * m_gain[j];
            r += ring[(w + a[reflreg::kTap + j + 1]) & mask] * m_gain[j + 1];
        }
        out.left[i] = l;
        out.right[i] = r;
        // Stepping down by one makes a delay the read address minus the write address: a sample
        // written at 1 is met at address 442 after 441 frames, 10 ms at 44100 Hz.
        w = (w - 1) & mask;
    }
    m_w = w;
}

} // namespace tess::kvsyn::kveff::tavom1
