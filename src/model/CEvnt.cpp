/*
 * Copies, replaces and compares the contents of events. The long data and its length change only
 * in setData, which copyFrom uses too, so a length of 0 and a null pointer go together.
 */
#include "model/CEvnt.h"

#include <cstring>
#include <new>

namespace tess {

Result CEvnt::getDataBytes(uint8_t* d1, uint8_t* d2, uint8_t* d3, uint8_t* d4) const noexcept
{
    discard(put(d1, m_bytes[0]), "infallible");
    discard(put(d2, m_bytes[1]), "infallible");
    discard(put(d3, m_bytes[2]), "infallible");
    discard(put(d4, m_bytes[3]), "infallible");
    return kOk;
}

Result CEvnt::getData(uint8_t* buffer, uint32_t* length) const noexcept
{
    // A null buffer fails even when there is no long data to copy.
    if (!buffer)
        return fail(1);
    if (m_dataLength)
        std::memcpy(buffer, m_data.get(), m_dataLength);
    discard(put(length, m_dataLength), "infallible");
    return kOk;
}

Result CEvnt::setDataBytes(uint8_t d1, uint8_t d2, uint8_t d3, uint8_t d4) noexcept
{
    m_bytes[0] = d1;
    m_bytes[1] = d2;
    m_bytes[2] = d3;
    m_bytes[3] = d4;
    return kOk;
}

Result CEvnt::setData(const uint8_t* data, uint32_t length) noexcept
{
    // Null data is accepted with length 0, which clears the long data.
    if (length != 0 && !data)
        return fail(1);
    if (length == 0) {
        m_data.reset();
        m_dataLength = 0;
        return kOk;
    }
    // Copy before releasing the old buffer: `data` may point into it.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[length]);
    // Without memory the old data goes too, so the event never keeps bytes that belong to its
    // former contents.
    if (!copy) {
        m_data.reset();
        m_dataLength = 0;
        return fail(3);
    }
    std::memcpy(copy.get(), data, length);
    m_data = std::move(copy);
    m_dataLength = length;
    return kOk;
}

Result CEvnt::copyFrom(const CEvnt& source) noexcept
{
    if (&source == this)
        return kOk;
    m_status = source.m_status;
    m_channel = source.m_channel;
    m_metaType = source.m_metaType;
    m_time = source.m_time;
    m_duration = source.m_duration;
    std::memcpy(m_bytes, source.m_bytes, sizeof m_bytes);
    // Comes last: if it fails, the other fields are already copied and the long data is empty.
    return setData(source.m_data.get(), source.m_dataLength);
}

bool CEvnt::isEqual(const CEvnt& other) const noexcept
{
    if (m_status != other.m_status || m_channel != other.m_channel || m_metaType != other.m_metaType
        || m_time != other.m_time || m_duration != other.m_duration
        || std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) != 0 || m_dataLength != other.m_dataLength)
        return false;
    // The lengths are equal by now; at 0 both pointers are null and must not reach memcmp.
    return m_dataLength == 0 || std::memcmp(m_data.get(), other.m_data.get(), m_dataLength) == 0;
}

} // namespace tess
