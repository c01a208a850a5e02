#pragma once
// Copies, flattens and rescales one song image for the engine and playback.
// Borrows the image; destroying the wrapper leaves it alone.
#include "model/CSmf.h"
#include "model/ResultCode.h"

#include <cstdint>
#include <memory>

namespace tess {

class CSmfWrapper {
public:
    explicit CSmfWrapper(CSmf* image) noexcept : m_image(image) {}
    CSmfWrapper(const CSmfWrapper&) = delete;
    CSmfWrapper& operator=(const CSmfWrapper&) = delete;
    virtual ~CSmfWrapper() = default;

    uint16_t getDivision() const noexcept;
    // Header and tracks of the source, through bytes; raw chunks are not copied.
    Result copyFrom(const CSmf& source);
    // Format 0, one track, with a filler meta event every 240 ticks.
    Result toSingleTrack(CSmf& destination) const;
    // Keeps the division within 48..1920, rescaling event times; a division of
    // 0 or in time-code form fails with 0x80000002.
    Result clampDivision();

    static constexpr uint16_t kMinDivision = 48;
    static constexpr uint16_t kMaxDivision = 1920;
    // Set in a header division given as frames per second and ticks per frame.
    static constexpr uint16_t kTimeCodeDivisionBit = 0x8000;
    static constexpr uint32_t kFillerStep = 240;
    // About 18 hours at division 1920 and 120 beats per minute.
    static constexpr uint32_t kMaxFillers = 1u << 20;

private:
    Result buildSingleTrack(std::unique_ptr<CTrk>& out) const;

    CSmf* m_image;
};

} // namespace tess
