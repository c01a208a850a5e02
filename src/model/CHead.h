#pragma once
// The "MThd" record of a song: stored as read, never checked here.
#include <cstdint>

namespace tess {

class CHead {
public:
    CHead() = default;
    CHead(uint16_t format, uint16_t trackCount, uint16_t division) noexcept
        : m_format(format), m_trackCount(trackCount), m_division(division)
    {
    }
    CHead(const CHead&) = default;
    CHead& operator=(const CHead&) = default;
    virtual ~CHead() = default;

    uint16_t getFormat() const noexcept { return m_format; }
    // Written into the header as is; not kept in step with the track list.
    uint16_t getTrackCount() const noexcept { return m_trackCount; }
    // Ticks per quarter note.
    uint16_t getDivision() const noexcept { return m_division; }
    void setFormat(uint16_t format) noexcept { m_format = format; }
    void setTrackCount(uint16_t count) noexcept { m_trackCount = count; }
    void setDivision(uint16_t division) noexcept { m_division = division; }

private:
    uint16_t m_format = 0;
    uint16_t m_trackCount = 0;
    uint16_t m_division = 480;
};

} // namespace tess
