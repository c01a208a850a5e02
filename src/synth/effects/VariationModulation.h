#pragma once

#include <cstdint>

#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn::kveff::tavom1 {

// Register numbers of the variation's modulation, drive, filter and
// reflection types (coefficients 132.., addresses 42..).
namespace modreg {
inline constexpr int kLfoRate = 132;    // small float, as the chorus rate
inline constexpr int kDepthA = 133;     // amplitude depth / sweep, -1..1
inline constexpr int kDepthB = 134;     // position depth (x 64 samples)
inline constexpr int kPhase = 135;      // right channel's LFO offset (x 2^22)
inline constexpr int kMode = 136;       // small integer (code / 512)
inline constexpr int kDry = 137;
inline constexpr int kWet = 138;
inline constexpr int kLevel = 139;      // output level, 0..4
inline constexpr int kDrive = 140;      // 0..1 of the drive range
inline constexpr int kEdge = 141;       // clip curve, 0..1
inline constexpr int kFirst1 = 142;     // four first-order sections: b0, b1, a1
inline constexpr int kSecond = 154;     // one second-order section: b0, b1, b2, a1, a2
inline constexpr int kCentre = 159;
inline constexpr int kSweep = 160;
inline constexpr int kFeedback = 161;
inline constexpr int kResonance = 162;
inline constexpr int kStages = 163;     // small integer (code / 512)
inline constexpr int kTapGain = 164;    // 14 reflection tap gains
inline constexpr int kLast = 177;
inline constexpr int kWrite = 42;       // delay line write address
inline constexpr int kTap = 43;         // 14 tap addresses 43..56
inline constexpr int kTaps = 14;
} // namespace modreg

// The variation's routines that are not the chorus, delay or reverb
// networks: tremolo, auto pan, rotary speaker, phaser, auto wah, the drive
// types, the 3-band EQ, karaoke and the early reflections. Works on the
// variation's rings; registers arrive through setCoefficient / setDelay.
class VariationModulation {
public:
    static constexpr int kRegs = 48; // coefficient registers 132..179
    enum class Kind { None, Tremolo, AutoPan, Rotary, Phaser, AutoWah, Drive, ThreeBandEq, Karaoke, Reflections };

    void attach(float* ring, int mask, float* second) { m_ring = ring; m_mask = mask; m_second = second; }
    void setRate(float rate);
    void select(Kind kind) { m_kind = kind; }
    void setCoefficient(int reg, float value);
    void setDelay(int reg, int samples);
    void clear();
    // in -> out for one chunk (at most 256 frames).
    void process(EffectPair in, EffectPair out, int frames);

private:
    float lfo(std::uint32_t offset) const;
    void stepLfo();
    void modulate(EffectPair in, EffectPair out, int frames);
    void phaser(EffectPair in, EffectPair out, int frames);
    void autoWah(EffectPair in, EffectPair out, int frames);
    void drive(EffectPair in, EffectPair out, int frames);
    void threeBand(EffectPair in, EffectPair out, int frames);
    void delayTaps(EffectPair in, EffectPair out, int frames);
    float shortTap(int channel, float delay) const;
    void loadSections();

    Kind m_kind = Kind::None;
    float* m_ring = nullptr;
    int m_mask = 0;
    float* m_second = nullptr; // 512 floats: two 256-sample lines for the position modulation
    int m_w = 0;
    int m_shortW = 0;
    std::uint32_t m_phase = 0;
    int m_counter = 0;
    float m_lfoL = 0.0f;
    float m_lfoR = 0.0f;
    float m_inverse = 1.0f;
    float m_rateFactor = 1.0f;
    float m_rateHz = 44100.0f;
    float m_c[kRegs] = {};
    int m_a[15] = {}; // write, then 14 taps
    CSysFilter1F m_first[4][2];
    CSysFilter2F m_second2[2];
    float m_allpassX[20][2] = {};
    float m_allpassY[20][2] = {};
    float m_feedbackState[2] = {};
    float m_svfLow[2] = {};
    float m_svfBand[2] = {};
    float m_wahF = 0.1f;
};

} // namespace tess::kvsyn::kveff::tavom1
