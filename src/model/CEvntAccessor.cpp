/*
 * Answers yes-or-no questions about one borrowed event and reads or writes its fields in one call.
 * Each test makes sure an event is there, so an accessor built on null answers false, and the
 * numeric getters answer -1. The system exclusive tests share one gate, sysEx, which checks status
 * and length before any byte pattern is compared. The setters write straight into the event, so a
 * change shows to everyone who holds the same pointer.
 */
#include "model/CEvntAccessor.h"

#include "model/MidiBytes.h"
#include "model/SysExForms.h"
#include "model/XgAddresses.h"

#include <cstring>

namespace tess {

bool CEvntAccessor::isControlChange(uint8_t controller) const noexcept
{
    return m_event && m_event->status() == midi::kControlChange && m_event->data1() == controller
        && m_event->data2() <= midi::kDataMask;
}

bool CEvntAccessor::isBankSelect() const noexcept
{
    // Clearing the LSB bit folds both bank select controllers into one comparison: 0 and 32 both
    // give 0, while 33 gives 1 and fails. The controller's value is not checked here.
    return m_event && m_event->status() == midi::kControlChange
        && (m_event->data1() & ~midi::kCcBankSelectLsb) == midi::kCcBankSelect;
}

bool CEvntAccessor::isSystemEvent() const noexcept
{
    return m_event && m_event->status() >= midi::kSystem;
}

bool CEvntAccessor::isEndOfTrack() const noexcept
{
    return m_event && m_event->status() == midi::kMeta && m_event->dataLength() == 0
        && m_event->metaType() == midi::kMetaEndOfTrack;
}

bool CEvntAccessor::isMarker() const noexcept
{
    return m_event && m_event->status() == midi::kMeta && m_event->metaType() == midi::kMetaMarker;
}

bool CEvntAccessor::isMarkerText(std::string_view text) const noexcept
{
    // The lengths must agree before the bytes are compared, or memcmp could read past the shorter
    // of the two.
    if (!isMarker() || m_event->dataLength() != text.size())
        return false;
    // An empty text matches a marker without data. It never reaches memcmp, which must not be
    // given a null pointer even for zero bytes.
    return text.empty() || std::memcmp(m_event->dataPtr(), text.data(), text.size()) == 0;
}

// A non-match gives null, so a caller that gets a pointer may read `length` bytes from it. With 9
// bytes stored and 8 asked for, `exact` refuses and the minimum test accepts.
const uint8_t* CEvntAccessor::sysEx(uint32_t length, bool exact) const noexcept
{
    if (!m_event || m_event->status() != midi::kSysEx)
        return nullptr;
    const uint32_t have = m_event->dataLength();
    if (exact ? have != length : have < length)
        return nullptr;
    return m_event->dataPtr();
}

bool CEvntAccessor::isGmSystemOn() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && sysex::isGmMode(d, 5, midi::kGmOn);
}

bool CEvntAccessor::isGmSystemOff() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && sysex::isGmMode(d, 5, midi::kGmOff);
}

bool CEvntAccessor::isGm2SystemOn() const noexcept
{
    const uint8_t* d = sysEx(5, true);
    return d && sysex::isGmMode(d, 5, midi::kGm2On);
}

bool CEvntAccessor::isMasterVolume() const noexcept
{
    const uint8_t* d = sysEx(7, true);
    return d && sysex::isUniversalMasterVolume(d, 7);
}

bool CEvntAccessor::isXgParamChange() const noexcept
{
    // A minimum rather than an exact length, because a parameter change may carry more than one
    // data byte.
    const uint8_t* d = sysEx(8, false);
    return d && sysex::isXgHeader(d, 8);
}

bool CEvntAccessor::isXgSystemOn() const noexcept
{
    const uint8_t* d = sysEx(8, true);
    return d && sysex::isXgSystemOn(d, 8);
}

bool CEvntAccessor::isXgMasterVolume() const noexcept
{
    const uint8_t* d = sysEx(8, true);
    return d && sysex::isXgMasterVolume(d, 8);
}

bool CEvntAccessor::isXgPartParam(uint8_t part) const noexcept
{
    if (!isXgParamChange())
        return false;
    // The test above has already established at least 8 bytes, so indexes 3 and 4 are in range.
    const uint8_t* d = m_event->dataPtr();
    return d[3] == xg::kMultiPart && d[4] == part;
}

bool CEvntAccessor::isScorePartSysEx() const noexcept
{
    const uint8_t* d = sysEx(8, false);
    return d && sysex::isScorePart(d, 8);
}

bool CEvntAccessor::getMetaMessage(uint32_t* time, uint8_t* status, uint8_t* metaType, uint8_t* buffer,
                                   uint32_t* length) const noexcept
{
    if (!m_event)
        return false;
    // These outputs are written before the data is fetched, so they may have changed even when the
    // result is false.
    discard(m_event->getTime(time), "infallible");
    discard(m_event->getStatus(status), "infallible");
    discard(m_event->getMetaType(metaType), "infallible");
    return !failed(m_event->getData(buffer, length));
}

int64_t CEvntAccessor::getTime() const noexcept
{
    // Widening to 64 bits keeps -1 apart from every 32-bit tick.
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
    // Channel 16 is refused here with the new time already stored and the old channel, status and
    // data still in place.
    if (channel > midi::kChannelMask)
        return false;
    discard(m_event->setChannel(channel), "infallible");
    discard(m_event->setStatus(status), "infallible");
    // Both bytes are checked before either is stored, so a bad second byte does not leave a new
    // first one behind.
    if (data1 > midi::kDataMask || data2 > midi::kDataMask)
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
