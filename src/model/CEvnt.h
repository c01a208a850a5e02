#pragma once
// One MIDI event of the song model. Short messages live in the event itself;
// only system-exclusive and meta data are held in a buffer of its own.
#include "model/ResultCode.h"
#include "model/SmallBlockPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tess {

class CEvnt {
public:
    CEvnt() = default;
    CEvnt(const CEvnt&) = delete;
    CEvnt& operator=(const CEvnt&) = delete;
    virtual ~CEvnt() = default;

    // Songs hold hundreds of thousands of events: take them from the pool.
    static void* operator new(size_t size) { return SmallBlockPool::allocate(size); }
    static void* operator new(size_t size, const std::nothrow_t&) noexcept
    {
        return SmallBlockPool::tryAllocate(size);
    }
    static void operator delete(void* p, size_t size) noexcept { SmallBlockPool::release(p, size); }

    // Getters cannot fail; a null output is simply not written.
    Result getStatus(uint8_t* status) const noexcept { return put(status, m_status); }
    Result getChannel(uint8_t* channel) const noexcept { return put(channel, m_channel); }
    Result getMetaType(uint8_t* metaType) const noexcept { return put(metaType, m_metaType); }
    Result getTime(uint32_t* time) const noexcept { return put(time, m_time); }
    Result getDuration(uint32_t* duration) const noexcept { return put(duration, m_duration); }
    Result getDataBytes(uint8_t* d1, uint8_t* d2, uint8_t* d3, uint8_t* d4) const noexcept;
    Result getDataLength(uint32_t* length) const noexcept { return put(length, m_dataLength); }
    // Copies the long data; `buffer` must hold getDataLength() bytes.
    Result getData(uint8_t* buffer, uint32_t* length) const noexcept;

    Result setStatus(uint8_t status) noexcept { m_status = status; return kOk; }
    Result setChannel(uint8_t channel) noexcept { m_channel = channel; return kOk; }
    Result setMetaType(uint8_t metaType) noexcept { m_metaType = metaType; return kOk; }
    Result setTime(uint32_t time) noexcept { m_time = time; return kOk; }
    Result setDuration(uint32_t duration) noexcept { m_duration = duration; return kOk; }
    Result setDataBytes(uint8_t d1, uint8_t d2, uint8_t d3, uint8_t d4) noexcept;
    // Replaces the long data with a copy of `length` bytes.
    Result setData(const uint8_t* data, uint32_t length) noexcept;

    // Every field including the duration; the long data is duplicated.
    Result copyFrom(const CEvnt& source) noexcept;
    bool isEqual(const CEvnt& other) const noexcept;

    // Direct read access for the hot paths of the reader, writer and accessors.
    uint8_t status() const noexcept { return m_status; }
    uint8_t channel() const noexcept { return m_channel; }
    uint8_t metaType() const noexcept { return m_metaType; }
    uint32_t time() const noexcept { return m_time; }
    uint32_t duration() const noexcept { return m_duration; }
    uint8_t data1() const noexcept { return m_bytes[0]; }
    uint8_t data2() const noexcept { return m_bytes[1]; }
    uint32_t dataLength() const noexcept { return m_dataLength; }
    // Null when there is no long data; valid until the data is replaced.
    const uint8_t* dataPtr() const noexcept { return m_data.get(); }

private:
    template <class T>
    static Result put(T* out, T value) noexcept
    {
        if (out)
            *out = value;
        return kOk;
    }

    uint8_t m_status = 0;   // channel nibble cleared for channel messages
    uint8_t m_channel = 0;  // 0..15; 0 for system exclusive and meta
    uint8_t m_metaType = 0;
    uint32_t m_time = 0;     // absolute ticks
    uint32_t m_duration = 0; // ticks, note-ons only
    uint8_t m_bytes[4] = {0, 0, 0, 0};
    uint32_t m_dataLength = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

} // namespace tess
