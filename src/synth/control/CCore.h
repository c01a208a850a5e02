#pragma once

#include <cstdint>
#include <memory>

#include "synth/CKvsynIF.h"
#include "synth/KvlibItpLvl.h"
#include "synth/control/RenderLink.h"

namespace tess::kvsyn::pelmar {

class CSvtgIF;
class CSuefIF;

// The render frame: 64-frame blocks through renderer, effect unit, master
// smoother and clamp, with a control tick every 0.010000001 s of output time,
// all ticks of a call before its audio. Audio thread only.
class CCore : public CKvsynIF {
public:
    static constexpr int kBlock = 64;
    static constexpr float kTickPeriod = 0.010000001f;
    static constexpr float kClampLow = -1.0f;
    static constexpr float kClampHigh = 0.999969482421875f; // 32767 / 32768

    ~CCore() override;

    std::uint32_t getInfo(int* a, int* b, int* c, int* d) override;
    std::uint32_t reset() override;
    std::uint32_t setSampleRate(float rate) override;
    std::uint32_t render(float* const* out, int frames) override;

    float sampleRate() const { return m_sampleRate; }
    float tickStep() const { return m_step; }
    float outputGain() const { return m_outputGain; }
    float masterVolumeFactor() const { return m_masterVolume; }
    const KvlibItpLvl& masterSmoother() const { return m_master; }

protected:
    CCore();

    // Buses and remainder, then the renderer and the effect unit; false (with
    // everything released) when one cannot be made.
    bool createBuffers();
    virtual CSvtgIF* createRenderer(float* buses) = 0;
    virtual CSuefIF* createEffects(float* buses) = 0;
    virtual void controlTick() = 0;
    // The renderer's part of a block: pending control commands, the voices,
    // then the records' status back to control. A test may replace it.
    virtual void renderVoices();

    void setOutputGain(float gain);
    void setMasterVolumeFactor(float volume);
    float* buses() { return m_buses.get(); }
    void releaseBuffers();

    std::unique_ptr<CSvtgIF> m_renderer;
    std::unique_ptr<CSuefIF> m_effects;
    RenderLink m_link;

private:
    void renderBlock(float* left, float* right);
    void applyTargets();

    int m_blockSize = kBlock;
    int m_info[4] = {1, 2, 2, 0};
    float m_sampleRate = 44100.0f;
    std::unique_ptr<float[]> m_buses;     // 8 x 64: bus j at 64j
    std::unique_ptr<float[]> m_remainder; // left 64, right 64
    int m_remainderPos = 0;
    int m_remainderCount = 0;
    KvlibItpLvl m_master{0.043f, 1.0f};
    float m_masterVolume = 1.0f;
    float m_outputGain = 1.0f;
    float m_clock = 0.0f;
    float m_step = 1.0f / 44100.0f;
};

} // namespace tess::kvsyn::pelmar
