#pragma once

#include "synth/effects/CUpCalc.h"
#include "synth/effects/ReflectionNetwork.h"

namespace tess::kvsyn::kveff::tavom1 {

CUpPrm variationParamSet(int algorithm);
int variationAlgorithmOfType(int msb, int lsb);

// Register numbers of the variation's own routines (its chorus and reverb
// types reuse the chorus and reverb numbers; chorus addresses sit 27 higher).
namespace varreg {
inline constexpr int kChorusAddressOffset = 27;
inline constexpr std::uint8_t kLeftIn = 109;   // delay matrix: left input into line 1
inline constexpr std::uint8_t kMatrix = 110;   // c1..c20 at 110..129
inline constexpr std::uint8_t kDry = 130;
inline constexpr std::uint8_t kWet = 131;
inline constexpr std::uint8_t kWrite1 = 36, kWrite2 = 37, kTap1 = 38, kTap2 = 39, kTap3 = 40, kTap4 = 41;
} // namespace varreg

// Calculator of the variation block.
class CVarUpCalc : public CUpCalc {
public:
    // Groups of algorithms that share a calculator routine.
    enum class Group {
        None, Thru, Chorus, Celeste, Flanger, DelayLcr, DelayLr, Echo, CrossDelay, TwoBandEq, Reverb,
        Symphonic, Rotary, Tremolo, AutoPan, Phaser, Reflections, Drive, Amp, ThreeBandEq, AutoWah, Karaoke
    };
    static Group groupOf(int algorithm);
    // The chorus block's algorithm a chorus-family variation algorithm matches.
    static int chorusAlgorithm(int algorithm);
    // The reverb block's algorithm a variation reverb (32..39) matches.
    static ReflectionKind reflectionKind(int algorithm);
    static int reverbAlgorithm(int algorithm) { return algorithm >= 32 && algorithm <= 39 ? algorithm - 31 : 0; }

    int algorithmOfType(int msb, int lsb) const override { return variationAlgorithmOfType(msb, lsb); }
    CUpPrm paramSet(int algorithm) const override { return variationParamSet(algorithm); }
    void updateParameter(int index) override;
    void reloadAll() override;
    void selectAlgorithm(int algorithm, int connection) override;
    std::uint8_t coefficientFormat(int reg) const override;

protected:
    int m_outputScale = 0;

private:
    void registerDefaults();
    void pushAll();
    void updateDryWet();
    void updateDelay(int index);
    void updateEq(int index, int lowFreq, int lowGain, int highFreq, int highGain);
    void setMatrix(int k, double value) { setCode(varreg::kMatrix + k - 1, static_cast<int>(value * 512.0 + (value < 0 ? -0.5 : 0.5))); }
    double dampPair(int damp, double& previous) const;
    // The modulation, drive, filter and reflection groups (CVarUpCalcModulation.cpp).
    void updateModulation(int index);
    void updateSymphonic(int index);
    void modulationDefaults();

public:
    // The drive types' make-up gain code for an edge 0..127.
    static int driveMakeUpCode(int edge);
};

} // namespace tess::kvsyn::kveff::tavom1
