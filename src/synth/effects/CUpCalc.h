#pragma once

#include <cstdint>

#include "synth/effects/CKveffIF.h"
#include "synth/effects/CUpPrm.h"

namespace tess::kvsyn::kveff::tavom1 {

// Coefficient register formats.
inline constexpr std::uint8_t kFormatUnused = 255;
inline constexpr std::uint8_t kFormatFixed = 0;    // code / 512
inline constexpr std::uint8_t kFormatFixedX4 = 1;  // code / 128
inline constexpr std::uint8_t kFormatSmallFloat = 2;

// The value a 10-bit coefficient code stands for in a format.
float coefficientValue(std::uint8_t format, std::uint16_t code);
// A signed value as a 10-bit code (two's complement, mod 1024).
std::uint16_t code10(int value);

// The base of every effect block: XG type and parameter values, clamping
// through the algorithm's parameter set, the fade around a type change, the
// sleep on silence and the register model. The calculator subclass computes
// coefficient codes and delay addresses; the DSP subclass receives them by
// register number and runs its network. Synthesizer thread only.
class CUpCalc : public CKveffIF {
public:
    static constexpr int kCoefficientRegs = 192;
    static constexpr int kAddressRegs = 64;
    static constexpr int kAll = 255;

    std::uint32_t getInfo(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d) override;
    std::uint32_t reserved() override { return kKveffNotSupported; }
    std::uint32_t setSampleRate(float rate) override;
    std::uint32_t setFloat(std::int32_t, std::int32_t, float) override { return kKveffNotSupported; }
    std::uint32_t setData(std::int32_t, std::int32_t, const void*) override { return kKveffNotSupported; }
    std::uint32_t setValue(std::int32_t kind, std::int32_t index, std::int16_t value) override;
    std::uint32_t getValue(std::int32_t kind, std::int32_t index, std::int16_t* out) override;
    std::uint32_t process(EffectPair in, EffectPair out, int frames) override;

    // The type's defaults, control parameter and clamping (through paramSet).
    void getTypeDefaults(int msb, int lsb, std::int16_t* out) const;
    bool isControlParameter(int msb, int lsb, int index) const;
    bool limitParameter(int msb, int lsb, int index, std::int16_t& value, int offset) const;

    virtual int algorithmOfType(int msb, int lsb) const = 0;
    virtual CUpPrm paramSet(int algorithm) const = 0;
    // The DSP; true while the block still produces output.
    virtual bool render(EffectPair in, EffectPair out, int frames) = 0;
    virtual void updateParameter(int index) = 0;
    virtual void onSampleRate(float rate) = 0;
    virtual void reloadAll() = 0;
    virtual void clearState(int algorithm, int connection) = 0;
    virtual void selectAlgorithm(int algorithm, int connection) = 0;
    virtual void setCoefficient(int reg, float value) = 0;
    virtual void setDelay(int reg, int samples) = 0;
    virtual std::uint8_t coefficientFormat(int reg) const = 0;

    // The time conversions of the calculators at the current rate (truncating).
    int samplesOf10us(int t) const;
    int samplesOf100us(int t) const;

    // Register pushes; nothing happens while pushes are suspended.
    void pushAddresses(int count, const std::uint8_t* regs);
    void pushCoefficients(int count, const std::uint8_t* regs);
    void pushAddress(std::uint8_t reg) { pushAddresses(1, &reg); }
    void pushCoefficient(std::uint8_t reg) { pushCoefficients(1, &reg); }

    // Designs a filter section into coefficient registers and pushes them:
    // first order (order 1) b0, b1, a1; else b0, b1, b2, a1, a2.
    void designFilter(int order, int kind, int frequency, int gain, int width, const std::uint8_t* regs);

    // Read access for tests and the unit.
    int algorithm() const { return m_algorithm; }
    std::uint8_t typeMsb() const { return m_typeMsb; }
    std::uint8_t typeLsb() const { return m_typeLsb; }
    std::uint8_t connection() const { return m_connection; }
    bool pending() const { return m_pending; }
    bool active() const { return m_active; }
    float gainCurrent() const { return m_gainCurrent; }
    float gainStep() const { return m_gainStep; }
    std::int32_t sampleRate() const { return m_sampleRate; }
    std::int16_t value(int i) const { return m_values[i]; }
    std::int16_t effective(int i) const { return m_effective[i]; }
    std::uint16_t coefficientReg(int n) const { return m_coefficientRegs[n]; }
    std::uint16_t addressReg(int n) const { return m_addressRegs[n]; }

    // Register writes of the calculators (no push).
    void setCode(int reg, int code) { m_coefficientRegs[reg % kCoefficientRegs] = code10(code); }
    void setAddress(int reg, int samples) { m_addressRegs[reg % kAddressRegs] = static_cast<std::uint16_t>(samples); }
    void setPushSuspended(bool on) { m_pushSuspended = on; }
    int memoryBase() const { return m_memoryBase; }
    int memoryEnd() const { return m_memoryEnd; }

protected:
    void applyParameter(int i);
    void clearRegisters();

    bool m_active = true;
    bool m_sounding = true;
    bool m_pending = false;
    std::uint8_t m_typeMsb = 0;
    std::uint8_t m_typeLsb = 0;
    std::uint8_t m_connection = 0;
    std::int16_t m_values[16] = {};
    std::int16_t m_offsets[16] = {};
    float m_gainCurrent = 0.0f;
    float m_gainTarget = 0.0f;
    float m_gainStep = 1.0f / (44100.0f * 0.043f);
    std::uint16_t m_algorithm = 0;
    std::int16_t m_effective[16] = {};
    std::uint16_t m_coefficientRegs[kCoefficientRegs] = {};
    std::uint16_t m_addressRegs[kAddressRegs] = {};
    std::uint16_t m_memoryBase = 0x6000;
    std::uint16_t m_memoryEnd = 0x8000;
    bool m_pushSuspended = false;
    std::uint8_t m_formatSet = 0;
    std::int32_t m_sampleRate = 44100;
};

} // namespace tess::kvsyn::kveff::tavom1
