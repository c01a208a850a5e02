#pragma once

#include <cstdint>

#include "synth/effects/CUpCalc.h"
#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn::kveff::tavom1 {

inline constexpr int kChorusCoefficientCount = 28;
inline constexpr int kChorusAddressCount = 10;
extern const std::uint8_t kChorusCoefficients[kChorusCoefficientCount];
extern const std::uint8_t kChorusAddresses[kChorusAddressCount];

// Chorus families by the chorus block's algorithm number 0..17.
bool chorusIsCeleste(int algorithm);
bool chorusIsFlanger(int algorithm);
// Small-float LFO rate code for an XG LFO frequency 0..127.
int chorusLfoCode(int value);
// The chorus delay-offset table in 0.1 ms units.
int chorusDelayTenths(int index);

// Chorus calculator routines on a calculator's registers, shared by the
// chorus block and the variation's chorus types. addressOffset moves every
// address register number (the variation keeps its addresses higher up);
// rightLine is where input mode 1 starts the right channel's own line.
std::uint8_t chorusCoefficientFormat(int reg);
void chorusRegisterDefaults(CUpCalc& calc, int algorithm, int addressOffset);
void chorusUpdateParameter(CUpCalc& calc, int algorithm, int outputScale, int index, int addressOffset,
                           int rightLine);
// The chorus block's right line (half its 2^15 ring) and the variation's
// (a quarter of its 2^17 ring), both from the delay-memory bounds.
inline int chorusBlockRightLine(const CUpCalc& calc) { return (calc.memoryEnd() - calc.memoryBase() - 1) / 2 + 1; }
inline int variationRightLine(const CUpCalc& calc) { return (0xFFFF - calc.memoryEnd()) / 2 + 1; }

// The modulated delay lines of the chorus over a ring of (mask + 1) floats;
// registers use the chorus block's numbers. Audio thread only.
class ChorusNetwork {
public:
    void attach(float* ring, int mask) { m_ring = ring; m_mask = mask; }
    void setRate(float rate);
    void setCoefficient(int reg, float value);
    void setDelay(int reg, int samples);
    void clear();
    void inputStage(EffectPair in, EffectPair out, int frames);
    // Routine 2: celeste reads two taps per channel.
    void twoTap(EffectPair out, int frames);
    void fourTap(EffectPair out, int frames);
    // As the reverb: signal at the input or the output restarts the count.
    bool stillSounding(EffectPair in, EffectPair out, int frames, std::int32_t limit);

    std::uint32_t phase() const { return m_phase; }
    std::uint32_t secondPhase() const { return m_phase2; }
    std::int32_t increment() const { return m_increment; }
    float depth(int tap) const { return m_depth[tap]; }

private:
    void stepLfo(int taps);
    float tap(int base, int t) const;

    float* m_ring = nullptr;
    int m_mask = 0;
    int m_w = 0;
    std::uint32_t m_phase = 0;
    int m_counter = 0;
    std::int32_t m_increment = 0;
    // A second accumulator (C104, the variation's symphonic only): when it
    // runs, the third tap follows it instead of the first.
    std::uint32_t m_phase2 = 0;
    std::int32_t m_increment2 = 0;
    std::int32_t m_offset[3] = {};
    float m_depth[3] = {};
    int m_heldInt[3] = {};
    float m_heldFrac[3] = {};
    float m_c[107] = {};
    int m_a[28] = {};
    CSysFilter1F m_eq[4]; // left low, left high, right low, right high
    float m_rateFactor = 1.0f;
    float m_inverse = 1.0f;
    float m_depthScale = 2048.0f;
    std::int32_t m_silence = 0x8000;
};

} // namespace tess::kvsyn::kveff::tavom1
