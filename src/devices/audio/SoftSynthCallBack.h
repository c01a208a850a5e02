#pragma once
// The audio callback of the synthesizer: lets the processor render float
// samples and converts them to 16-bit for the audio device.
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/audio/AudioDeviceIF.h"

namespace tess {

class iSTGProcessorIF;

class SoftSynthCallBack final : public DududaDezor::CaudioOutCallbackIF {
public:
    explicit SoftSynthCallBack(const std::shared_ptr<iSTGProcessorIF>& processor);

    // Grows the float buffers; only while no device renders through this
    // callback. False (nothing changed) unless capacity < frames ≤ 20479.
    bool prepare(int32_t frames) override;
    // 0 when frames exceed the capacity or 20480, or the processor is gone.
    int32_t render(int16_t* left16, int16_t* right16, int32_t frames) override;

    int32_t capacity() const { return m_capacity; }

private:
    std::weak_ptr<iSTGProcessorIF> m_processor;
    std::vector<float> m_left;  // audio thread while a device runs
    std::vector<float> m_right;
    int32_t m_capacity = 0;
};

} // namespace tess
