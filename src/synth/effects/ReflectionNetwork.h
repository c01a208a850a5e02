#pragma once

#include <cstdint>

#include "synth/effects/CUpCalc.h"
#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn::kveff::tavom1 {

// Register numbers of the early reflections and gates. The two diffusing
// lattice sections use the reverb's lattice coefficient numbers (41..44,
// 56..59, in the reverb's formats); the tap gains, filters and feedback the
// variation's own (VariationModulation.h).
namespace reflreg {
inline constexpr int kWrite = 42;        // the tap line's write address
inline constexpr int kTap = 43;          // 14 taps 43..56; even taps left, odd right
inline constexpr int kTaps = 14;
inline constexpr int kLattice1Write = 57, kLattice1Read = 58;
inline constexpr int kLattice2Write = 59, kLattice2Read = 60;
inline constexpr int kLattice1Coefficient = 41, kLattice2Coefficient = 56;
inline constexpr int kHighDamp = 142 + 6; // the third first-order section (b0, b1, a1)
} // namespace reflreg

// Kinds of the reflection calculator: ER 1, ER 2, Gate Reverb, Reverse Gate.
enum class ReflectionKind : int { Er1 = 1, Er2 = 2, Gate = 3, ReverseGate = 4 };

// One reflection tap of a type's table: time in 10 us, level (128 + gain index).
struct ReflectionTap {
    int time;
    int level;
};
// The table row of a kind and type (type clamped to the kind's range).
const ReflectionTap* reflectionTaps(ReflectionKind kind, int type);
// Whether tap j of the kind's rows is inverted.
bool reflectionTapNegative(ReflectionKind kind, int tap);
// The tap gain code (format 0) at a gain index 0..191: 0.375 dB steps, 191 = 512.
int reflectionGainCode(int index);
// Room size 0..44 as a factor in tenths (5..20).
int reflectionRoomFactor(int size);
// The diffusers' added length in samples at 44100 Hz for diffusion 0..10.
int reflectionDiffusion(int diffusion);
// The high damp low-pass frequency number for high damp 1..10.
int reflectionDampFrequency(int damp);
// The lattice sections switched on by a density 0..3 (bit 0 = section 1).
int reflectionDensityMask(int density);

// The calculator routine of the four kinds on a calculator's registers.
void reflectionRegisterDefaults(CUpCalc& calc);
void reflectionUpdateParameter(CUpCalc& calc, ReflectionKind kind, int index);
// The list of reflection addresses for a full push.
inline constexpr int kReflectionAddressCount = 19;
extern const std::uint8_t kReflectionAddresses[kReflectionAddressCount];

// The early reflection network on the variation's main ring: a mono input
// (filtered by the block's HPF and LPF sections) plus feedback from the last
// tap passes two lattice sections and the high damp low-pass into a tap
// line; 14 weighted taps make the left and right reflections.
class ReflectionNetwork {
public:
    void attach(float* ring, int mask) { m_ring = ring; m_mask = mask; }
    void setRate(float rate) { m_rateFactor = rate > 44100.0f ? rate / 44100.0f : 1.0f; }
    void setCoefficient(int reg, float value);
    void setDelay(int reg, int samples);
    void clear();
    // in -> out (the wet reflections); out may not be in.
    void process(EffectPair in, EffectPair out, int frames);

    int address(int reg) const { return reg >= 0 && reg < 64 ? m_a[reg] : 0; }

private:
    float* m_ring = nullptr;
    int m_mask = 0;
    int m_w = 0;
    float m_rateFactor = 1.0f;
    int m_a[64] = {};
    float m_lattice[8] = {};  // section 1 c0..c3, section 2 c0..c3
    float m_gain[14] = {};
    float m_feedback = 0.0f;
    float m_section[3][3] = {}; // HPF, LPF, high damp: b0, b1, a1
    CSysFilter1F m_hpf, m_lpf, m_damp;
};

} // namespace tess::kvsyn::kveff::tavom1
