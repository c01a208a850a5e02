#include "model/CEvntAccessor.h"

#include <cstring>

namespace tess {

bool CEvntAccessor::isNoteOn() const noexcept
{
    return m_event && m_event->status() == 0x90 && m_event->data1() < 128 && m_event->data2() < 128
        && m_event->data2() != 0;
}

bool CEvntAccessor::isNoteOff() const noexcept
{
    if (!m_event)
        return false;
    if (m_event->status() == 0x80)
        return true;
    return m_event->status() == 0x90 && m_event->data1() < 128 && m_event->data2() == 0;
}

bool CEvntAccessor::isControlChange(uint8_t controller) const noexcept
{
    return m_event && m_event->status() == 0xB0 && m_event->data1() == controller && m_event->data2() < 128;
}

bool CEvntAccessor::isBankSelect() const noexcept
{
    return m_event && m_event->status() == 0xB0 && (m_event->data1() & ~0x20) == 0;
}

bool CEvntAccessor::isSystemEvent() const noexcept
{
    return m_event && m_event->status() >= 0xF0;
}

bool CEvntAccessor::isEndOfTrack() const noexcept
{
    return m_event && m_event->status() == 0xFF && m_event->dataLength() == 0 && m_event->metaType() == 0x2F;
}

bool CEvntAccessor::isMarker() const noexcept
{
    return m_event && m_event->status() == 0xFF && m_event->metaType() == 0x06;
}

bool CEvntAccessor::isMarkerText(std::string_view text) const noexcept
{
    if (!isMarker() || m_event->dataLength() != text.size())
        return false;
    return text.empty() || std::memcmp(m_event->dataPtr(), text.data(), text.size()) == 0;
}

const uint8_t* CEvntAccessor::sysEx(uint32_t length, bool exact) const noexcept
{
    if (!m_event || m_event->status() != 0xF0)
        return nullptr;
    const uint32_t have = m_event->dataLength();
    if (exact ? have != length : have < length)
        return nullptr;
    return m_event->dataPtr();
}

bool CEvntAccessor::isGmSystemOn() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && d[0] == 0x7E && d[2] == 0x09 && d[3] == 0x01 && d[4] == 0xF7;
}

bool CEvntAccessor::isGmSystemOff() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && d[0] == 0x7E && d[2] == 0x09 && d[3] == 0x02 && d[4] == 0xF7;
}

bool CEvntAccessor::isGm2SystemOn() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && d[0] == 0x7E && d[2] == 0x09 && d[3] == 0x03 && d[4] == 0xF7;
}

bool CEvntAccessor::isMasterVolume() const noexcept
{
    const uint8_t* d = sysEx(7, true);
    return d && d[0] == 0x7F && d[1] == 0x7F && d[2] == 0x04 && d[3] == 0x01 && d[6] == 0xF7;
}

bool CEvntAccessor::isXgParamChange() const noexcept
{
    const uint8_t* d = sysEx(8, false);
    return d && d[0] == kXgManufacturerId && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C;
}

bool CEvntAccessor::isXgSystemOn() const noexcept
{
    const uint8_t* d = sysEx(8, true);
    return d && d[0] == kXgManufacturerId && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C && d[3] == 0x00
        && d[4] == 0x00 && d[5] == 0x7E && d[6] == 0x00 && d[7] == 0xF7;
}

bool CEvntAccessor::isXgMasterVolume() const noexcept
{
    const uint8_t* d = sysEx(8, true);
    return d && d[0] == kXgManufacturerId && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C && d[3] == 0x00
        && d[4] == 0x00 && d[5] == 0x04 && d[7] == 0xF7;
}

bool CEvntAccessor::isXgPartParam(uint8_t part) const noexcept
{
    if (!isXgParamChange())
        return false;
    const uint8_t* d = m_event->dataPtr();
    return d[3] == 0x08 && d[4] == part;
}

bool CEvntAccessor::isScorePartSysEx() const noexcept
{
    const uint8_t* d = sysEx(8, false);
    return d && d[0] == kMakerManufacturerId && d[1] == 0x73 && d[2] == 0x01 && d[3] == 0x50 && d[4] == 0x12
        && d[5] == 0x00;
}

bool CEvntAccessor::getMetaMessage(uint32_t* time, uint8_t* status, uint8_t* metaType, uint8_t* buffer,
                                   uint32_t* length) const noexcept
{
    if (!m_event)
        return false;
    discard(m_event->getTime(time), "infallible");
    discard(m_event->getStatus(status), "infallible");
    discard(m_event->getMetaType(metaType), "infallible");
    return !failed(m_event->getData(buffer, length));
}

int64_t CEvntAccessor::getTime() const noexcept
{
    return m_event ? int64_t(m_event->time()) : -1;
}

int64_t CEvntAccessor::getDataLength() const noexcept
{
    return m_event ? int64_t(m_event->dataLength()) : -1;
}

bool CEvntAccessor::setChannelMessage(uint32_t time, uint8_t channel, uint8_t status, uint8_t data1,
                                      uint8_t data2) const noexcept
{
    if (!m_event)
        return false;
    discard(m_event->setTime(time), "infallible");
    if (channel > 15)
        return false;
    discard(m_event->setChannel(channel), "infallible");
    discard(m_event->setStatus(status), "infallible");
    if (data1 >= 128 || data2 >= 128)
        return false;
    discard(m_event->setDataBytes(data1, data2, 0, 0), "infallible");
    return true;
}

bool CEvntAccessor::setMetaMessage(uint32_t time, uint8_t status, uint8_t metaType, const uint8_t* data,
                                   uint32_t length) const noexcept
{
    if (!m_event)
        return false;
    discard(m_event->setTime(time), "infallible");
    discard(m_event->setStatus(status), "infallible");
    discard(m_event->setMetaType(metaType), "infallible");
    return !failed(m_event->setData(data, length));
}

} // namespace tess
