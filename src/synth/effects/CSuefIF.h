#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// How the effect unit reads a part's controllers: five values for the part
// (modulation wheel, pitch bend, channel pressure, AC1, AC2); 0 when the
// part does not exist, else 1.
using PartControllerCallback = std::int32_t (*)(void* context, std::int32_t part, std::int16_t* out);

// The effect unit as the core and the control layer call it. Audio thread
// only. Blocks: 0 reverb, 1 chorus, 2 variation.
class CSuefIF {
public:
    virtual ~CSuefIF() = default;
    virtual void reset() = 0;
    virtual void setSampleRate(float rate) = 0;
    // Forwarded block operations; an unknown block index does nothing (0).
    virtual std::uint32_t setBlockFloat(std::int32_t block, std::int32_t unused, std::int32_t a, std::int32_t b,
                                        float value) = 0;
    virtual std::uint32_t setBlockData(std::int32_t block, std::int32_t unused, std::int32_t a, std::int32_t b,
                                       const void* data) = 0;
    virtual std::uint32_t setBlockValue(std::int32_t block, std::int32_t unused, std::int32_t kind,
                                        std::int32_t index, std::int16_t value) = 0;
    virtual std::uint32_t getBlockValue(std::int32_t block, std::int32_t unused, std::int32_t kind,
                                        std::int32_t index, std::int16_t* out) = 0;
    // XG system-effect parameter entry: code (low byte counts), index, value.
    virtual void setParameter(std::int32_t code, std::uint8_t index, std::uint8_t value) = 0;
    // Insertion routing entries; only insertion (0, 0) is served by this unit.
    virtual void setInsertionPan(std::int32_t insertion, std::int32_t sub, std::int32_t pan) = 0;
    virtual void setInsertionLevel(std::int32_t insertion, std::int32_t sub, std::int32_t attenuationIndex) = 0;
    virtual void setInsertionSend(std::int32_t insertion, std::int32_t sub, std::int32_t send,
                                  std::int32_t attenuationIndex) = 0;
    virtual void updateVariationControl() = 0;
    virtual void setPartControllerSource(void* context, PartControllerCallback callback) = 0;
    // The per-block step over the eight buses given at creation.
    virtual void processBlock() = 0;
};

// Creates the effect unit over the bus array (8 x 64 floats, owned by the
// core); null when it cannot be made.
CSuefIF* createEffectUnit(float* buses);

} // namespace tess::kvsyn::pelmar
