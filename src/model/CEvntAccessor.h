#pragma once
// Classifies and fills one event. Borrows the event; owns nothing.
#include "model/CEvnt.h"
#include "model/MidiBytes.h"

#include <cstdint>
#include <string_view>

namespace tess {

class CEvntAccessor {
public:
    // The one-byte MIDI manufacturer ID of the XG messages and of the maker's
    // own instrument-specific messages.
    static constexpr uint8_t kXgManufacturerId = 0x43;
    static constexpr uint8_t kMakerManufacturerId = 0x43;
    // A chord meta (sequencer-specific): maker ID, then these two bytes, then
    // root, type, bass root, bass type.
    static constexpr uint8_t kChordMetaId = 0x7B;
    static constexpr uint8_t kChordMetaVersion = 0x01;

    explicit CEvntAccessor(CEvnt* event) noexcept : m_event(event) {}

    // Inline, like getChannelMessage: asked of every event of a song.
    bool isNoteOn() const noexcept
    {
        return m_event && m_event->status() == midi::kNoteOn && m_event->data1() <= midi::kDataMask &&
               m_event->data2() <= midi::kDataMask && m_event->data2() != 0;
    }
    bool isNoteOff() const noexcept
    {
        if (!m_event)
            return false;
        if (m_event->status() == midi::kNoteOff)
            return true;
        return m_event->status() == midi::kNoteOn && m_event->data1() <= midi::kDataMask && m_event->data2() == 0;
    }
    bool isControlChange(uint8_t controller) const noexcept;
    bool isBankSelect() const noexcept;
    bool isSystemEvent() const noexcept;
    bool isEndOfTrack() const noexcept;
    bool isMarker() const noexcept;
    bool isMarkerText(std::string_view text) const noexcept;
    bool isGmSystemOn() const noexcept;
    bool isGmSystemOff() const noexcept;
    bool isGm2SystemOn() const noexcept;
    bool isMasterVolume() const noexcept;
    bool isXgParamChange() const noexcept;
    bool isXgSystemOn() const noexcept;
    bool isXgMasterVolume() const noexcept;
    bool isXgPartParam(uint8_t part) const noexcept;
    bool isScorePartSysEx() const noexcept;

    // True only for a channel below 16 and data bytes below 128; system
    // exclusive and meta events pass with their zero channel and short data.
    // Inline: the song passes ask it of every event.
    bool getChannelMessage(uint32_t* time, uint8_t* channel, uint8_t* status, uint8_t* data1,
                           uint8_t* data2) const noexcept
    {
        if (!m_event)
            return false;
        discard(m_event->getTime(time), "infallible");
        discard(m_event->getChannel(channel), "infallible");
        discard(m_event->getStatus(status), "infallible");
        if (data1)
            *data1 = m_event->data1();
        if (data2)
            *data2 = m_event->data2();
        return m_event->channel() < 16 && m_event->data1() < 128 && m_event->data2() < 128;
    }
    // `buffer` must hold the event's long-data length.
    bool getMetaMessage(uint32_t* time, uint8_t* status, uint8_t* metaType, uint8_t* buffer,
                        uint32_t* length) const noexcept;
    // -1 when there is no event.
    int64_t getTime() const noexcept;
    int64_t getDataLength() const noexcept;

    // Stores time, channel, status and data in this order; a refused value
    // leaves what was stored before it.
    bool setChannelMessage(uint32_t time, uint8_t channel, uint8_t status, uint8_t data1,
                           uint8_t data2) const noexcept;
    bool setMetaMessage(uint32_t time, uint8_t status, uint8_t metaType, const uint8_t* data,
                        uint32_t length) const noexcept;

private:
    // The long data when the event is F0 with exactly / at least `length` bytes.
    const uint8_t* sysEx(uint32_t length, bool exact) const noexcept;

    CEvnt* m_event;
};

} // namespace tess
