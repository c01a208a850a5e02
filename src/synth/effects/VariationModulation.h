#pragma once

#include <cstdint>

#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn::kveff::tavom1 {

// Register numbers of the variation's modulation, drive, filter and
// reflection types (coefficients 132.., addresses 42..).
namespace modreg {
inline constexpr int kLfoRate = 132;    // LFO 1 rate, small float as the chorus rate
inline constexpr int kDepthA = 133;     // amplitude depth / sweep, -1..1
inline constexpr int kDepthB = 134;     // position depth (x 64 samples)
inline constexpr int kPhase = 135;      // LFO 2's phase offset (x 2^22)
inline constexpr int kMode = 136;       // small integer (code / 512)
inline constexpr int kDry = 137;
inline constexpr int kWet = 138;
inline constexpr int kLevel = 139;      // output level, 0..4
inline constexpr int kDrive = 140;      // drive gain / 64, left
inline constexpr int kDriveRight = 141; // drive gain / 64, right
inline constexpr int kFirst1 = 142;     // four first-order sections: b0, b1, a1
inline constexpr int kSecond = 154;     // one second-order section: b0, b1, b2, a1, a2
inline constexpr int kCentre = 159;
inline constexpr int kSweep = 160;
inline constexpr int kFeedback = 161;
inline constexpr int kResonance = 162;
inline constexpr int kStages = 163;     // small integer (code / 512)
inline constexpr int kTapGain = 164;    // 14 reflection tap gains; the rotor's six gains
inline constexpr int kTapDepth = 170;   // the rotor's four tap depths (x 64 samples)
inline constexpr int kClip = 178;       // the drive chain's six coefficients 178..183
inline constexpr int kLfoRate2 = 184;   // LFO 2 rate, small float
inline constexpr int kSmooth = 185;     // LFO 1 smoothing per update, 0..1
inline constexpr int kShape = 186;      // LFO gain before the clamp, code / 128
inline constexpr int kPhase1 = 187;     // LFO 1's phase offset (x 2^22)
inline constexpr int kDepthC = 188;     // second amplitude depth set
inline constexpr int kDepthD = 189;     // third amplitude depth set
inline constexpr int kSmooth2 = 190;    // LFO 2 smoothing per update
inline constexpr int kLast = 190;
inline constexpr int kWrite = 42;       // delay line write address
inline constexpr int kTap = 43;         // 14 tap addresses 43..56
inline constexpr int kTaps = 14;
} // namespace modreg

// Auto pan directions (parameter 3).
enum class PanDirection : int { LeftRight = 0, LeftToRight = 1, RightToLeft = 2, LeftTurn = 3, RightTurn = 4, Switch = 5 };

// The exponential coefficient map of the phaser and the auto wah: e in
// octaves above 1/256, 2^floor(e) (1 + frac(e)) / 256, limited to 1.
float exponentialCoefficient(float e);

// The drive types' clip curve on |u| < 1 (u already times the drive gain):
// six coefficients c0..c5 (c0 = 1, c1..c4 = x, c5 = the make-up gain); a
// chain of products 1 - q (c0 + c1 q (1 + c2 q (1 + c3 q (1 + c4 q)))) c5 / 5
// with q = 1 - |u|, odd in u, limited below at -1. At c5 = 5 / (1 + x + .. + x^4)
// the curve runs from 0 to exactly 1 at full scale; a larger x (a sharper
// edge) makes it steeper near 0.
float driveShape(float u, const float* c);


// The variation's routines that are not the chorus, delay, reverb or
// reflection networks: tremolo, auto pan, rotary speaker, phaser, auto wah,
// the drive types and the 3-band EQ. Registers arrive through
// setCoefficient. Audio thread only.
class VariationModulation {
public:
    static constexpr int kRegs = 60; // coefficient registers 132..191
    enum class Kind { None, Tremolo, AutoPan, Rotary, Phaser, AutoWah, Drive, ThreeBandEq };

    // second: the variation's 512-float area, two 256-sample lines for the
    // position modulation; owned by the block.
    void attach(float* second) { m_second = second; }
    void setRate(float rate);
    void select(Kind kind) { m_kind = kind; }
    void setCoefficient(int reg, float value);
    void clear();
    // in -> out for one chunk (at most 256 frames); out may be in.
    void process(EffectPair in, EffectPair out, int frames);

    // The smoothed LFO values, [accumulator][left, right], -1..1 (tests).
    float lfoValue(int accumulator, int side) const { return m_lfo[accumulator & 1][side & 1]; }

private:
    // The LFO shape before smoothing: triangle (or, for the one-way auto pan
    // directions, ramp) of the phase minus the offset, scaled and clamped to
    // +-2^22; returned as -1..1.
    float lfoShape(std::uint32_t phase, std::uint32_t offset) const;
    void stepLfo();
    float reg(int n) const { return m_c[n - modreg::kLfoRate]; }
    void modulate(EffectPair in, EffectPair out, int frames);
    void rotary(EffectPair in, EffectPair out, int frames);
    void phaser(EffectPair in, EffectPair out, int frames);
    void autoWah(EffectPair in, EffectPair out, int frames);
    void drive(EffectPair in, EffectPair out, int frames);
    void threeBand(EffectPair in, EffectPair out, int frames);
    float shortTap(int line, float delay) const;
    void loadSections();

    Kind m_kind = Kind::None;
    float* m_second = nullptr;
    int m_shortW = 0;
    int m_counter = 0;
    // Two phase accumulators with their own increments; each gives a left
    // and a right value at the two phase offsets (kPhase1, kPhase).
    std::uint32_t m_phase[2] = {};
    float m_lfo[2][2] = {};
    float m_stageGain[2] = {0.5f, 0.5f}; // phaser: k / (1 + k) per channel
    float m_inverse = 1.0f;
    float m_c[kRegs] = {};
    CSysFilter1F m_first[4][2];
    CSysFilter2F m_second2[2];
    float m_allpass[20][2] = {}; // phaser stage states
    float m_feedbackState[2] = {};
    float m_svfLow[2] = {};
    float m_svfBand[2] = {};
    float m_wahF = 0.1f;
};

} // namespace tess::kvsyn::kveff::tavom1
