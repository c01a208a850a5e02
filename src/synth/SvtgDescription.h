#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar {

using SvtgCallback = void (*)();

// What the renderer reports about itself once, while the control side is
// built. Only the record count and the three flags have a reader.
struct SvtgDescription {
    std::uint16_t recordCount = 0;
    std::uint8_t flag0 = 0;
    SvtgCallback callbackA = nullptr;
    SvtgCallback callbackB = nullptr;
    std::int32_t laneCounts[8] = {};
    std::int32_t unitWidths[12] = {};
    std::uint8_t eqStageCount = 0;
    std::uint8_t modelFlagB = 0;
    std::uint8_t modelFlagA = 0;
    std::int32_t word0 = 0;
    std::int32_t word1 = 0;
    std::uint8_t bytes[8] = {};
    std::uint16_t half0 = 0;
    std::uint8_t byte0 = 0;
    std::int32_t zeros[3] = {};
    std::uint16_t recordCount2 = 0;
    std::int32_t sampleScale = 0;   // bit pattern of the float -1/32768
    std::int32_t word2 = 0;
    std::uint16_t half1 = 0;
    std::int32_t word3 = 0;
    std::int32_t word4 = 0;
    std::int32_t word5 = 0;
    std::int32_t ranges[7] = {};
    std::int32_t word6 = 0;
    std::int64_t wide0 = 0;
    std::uint16_t half2 = 0;
};

// One entry of a retrigger list.
struct RetriggerEntry {
    _VTG_CHNL* record;
    std::uint16_t dampRate;
    std::uint16_t unused;
};

} // namespace tess::kvsyn::pelmar
