#pragma once

#include "synth/effects/CSuefIF.h"

namespace tess::kvsyn::pelmar::suef {

// The effect unit. Its per-block step is the whole of what reaches the output
// today: the dry pair made up by 4.0 (the reverb, chorus and variation blocks
// are set up but not mixed). The blocks, their parameter tables and the level
// smoothers are filled in by the effect unit's own work; until then the
// parameter and routing entries only record the last value they were given.
class CSuef : public CSuefIF {
public:
    bool init(float* buses);

    void reset() override;
    void setSampleRate(float rate) override;
    void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) override;
    void setInsertionPan(std::int32_t insertion, std::int32_t sub, std::int32_t pan) override;
    void setInsertionLevel(std::int32_t insertion, std::int32_t sub, std::int32_t attenuationIndex) override;
    void setInsertionSend(std::int32_t insertion, std::int32_t sub, std::int32_t send,
                          std::int32_t attenuationIndex) override;
    void updateVariationControl() override {}
    void setPartControllerSource(void* context, PartControllerCallback callback) override;
    void processBlock() override;

    float sampleRate() const { return m_sampleRate; }
    std::int32_t insertionPan() const { return m_insertionPan; }

private:
    float* m_buses = nullptr;
    float m_sampleRate = 44100.0f;
    float m_busGain = 1.0f;
    float m_dryMakeUp = 4.0f;
    std::int32_t m_insertionPan = 64;
    std::int32_t m_insertionLevel = 0;
    std::int32_t m_insertionSend[3] = {};
    void* m_controllerContext = nullptr;
    PartControllerCallback m_controllerCallback = nullptr;
};

} // namespace tess::kvsyn::pelmar::suef
