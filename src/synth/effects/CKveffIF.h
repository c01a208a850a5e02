#pragma once

#include <cstdint>

#include "synth/effects/EffectFilters.h"

namespace tess::kvsyn {

// Result codes of the effect blocks.
inline constexpr std::uint32_t kKveffOk = 0;
inline constexpr std::uint32_t kKveffNotSupported = 0x80000001u;
inline constexpr std::uint32_t kKveffBadArgument = 0x80000002u;

// One effect block (reverb, chorus or variation) as the effect unit drives it.
// All calls come from the synthesizer's thread.
class CKveffIF {
public:
    // setValue / getValue kinds.
    static constexpr int kConnection = 0;
    static constexpr int kTypeMsb = 1;
    static constexpr int kTypeLsb = 2;
    static constexpr int kParameter = 3;
    static constexpr int kOffset = 6;
    static constexpr int kIsControl = 7;

    virtual ~CKveffIF() = default;
    virtual std::uint32_t getInfo(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d) = 0;
    virtual std::uint32_t reserved() = 0;
    virtual std::uint32_t setSampleRate(float rate) = 0;
    virtual std::uint32_t setFloat(std::int32_t a, std::int32_t b, float value) = 0;
    virtual std::uint32_t setData(std::int32_t a, std::int32_t b, const void* data) = 0;
    virtual std::uint32_t setValue(std::int32_t kind, std::int32_t index, std::int16_t value) = 0;
    virtual std::uint32_t getValue(std::int32_t kind, std::int32_t index, std::int16_t* out) = 0;
    virtual std::uint32_t process(kveff::tavom1::EffectPair in, kveff::tavom1::EffectPair out, int frames) = 0;
};

} // namespace tess::kvsyn
