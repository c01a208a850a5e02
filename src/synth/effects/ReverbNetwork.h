#pragma once

#include <cstdint>

#include "synth/effects/CUpCalc.h"
#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn::kveff::tavom1 {

// Register lists of the reverb network, in push order.
inline constexpr int kReverbCoefficientCount = 45;
inline constexpr int kReverbAddressCount = 27;
extern const std::uint8_t kReverbCoefficients[kReverbCoefficientCount];
extern const std::uint8_t kReverbAddresses[kReverbAddressCount];

// Reverb calculator routines, shared by the reverb block and the variation's
// reverb types (which use the same register numbers in their own files).
// algorithm: the reverb block's algorithm number 0..18.
std::uint8_t reverbCoefficientFormat(int reg);
void reverbRegisterDefaults(CUpCalc& calc, int algorithm);
void reverbUpdateParameter(CUpCalc& calc, int algorithm, int index);
// The four lattice sections and the output mix for a density 0..3 with the
// section times of a reverb algorithm's row.
void reverbDensity(CUpCalc& calc, int algorithm, int density, bool diffusionZero);
// Karaoke on the reverb network: the input filters, a delay line into two
// diffusing sections, two echo lines with feedback (left and right) and the
// output sections, switched by the type's density (parameter 10).
void karaokeRegisterDefaults(CUpCalc& calc);
void karaokeUpdateParameter(CUpCalc& calc, int index);
// XG reverb time 0..69 in seconds.
double reverbTimeSeconds(int value);
// The initial / reverb delay table in 0.1 ms units.
int reverbDelayTenths(int index);

// The reverb's signal network over a ring of 2^17 floats. Owned by the block
// that owns the ring; the audio thread only.
class ReverbNetwork {
public:
    static constexpr int kRingMask = 0x1FFFF;

    void attach(float* ring) { m_ring = ring; }
    void setCoefficient(int reg, float value);
    void setDelay(int reg, int samples, float rateFactor);
    void clear();
    // Mono input stage (both channels averaged, filtered) into out.left;
    // out.right cleared.
    void inputStage(EffectPair in, EffectPair out, int frames);
    // The delay network from out.left into the stereo pair out.
    void network(EffectPair out, int frames);
    // Sleep test: false once the output has been silent for more than limit frames.
    // Input that carries signal also restarts the count: a wet tail only
    // starts after the network's delays, so a block woken by input must not
    // judge by its still-silent output and fall asleep at once.
    bool stillSounding(EffectPair in, EffectPair out, int frames);

private:
    float* m_ring = nullptr;
    int m_w = 0;
    int m_a[64] = {};
    float m_c[104] = {};
    CSysFilter1F m_filter1;
    CSysFilter1F m_filter2;
    float m_s[4] = {};
    std::int32_t m_silence = 0x20000;
};

} // namespace tess::kvsyn::kveff::tavom1
