/*
 * Assembles the host's byte pieces into whole messages, tracks the XG, GM or GS mode and routes
 * each message to its parser. From input, a complete message goes to receive, which copies it into
 * m_buffer, classifies it, updates the mode and dispatches it. In GS mode the message goes to the
 * mirror instead, whose output comes back through receiveConverted and is dispatched straight to a
 * parser. Parsers read m_buffer through byteAt, so it holds one message at a time. prepare has to
 * run before GS input, as it connects the mirror's output.
 */
#include "synth/control/MidiReceiver.h"

#include <cstring>

namespace tess::kvsyn::pelmar {

MidiReceiver::MidiReceiver() = default;

// The mode, the running status and a pending exclusive message are left as they were. The mirror
// gets a pointer to this object, which deleted copying keeps from being duplicated.
void MidiReceiver::prepare(std::uint8_t deviceNumber)
{
    m_device = deviceNumber;
    resetMessage();
    m_mirror.attach(&MidiReceiver::mirrorOutput, this);
    m_mirror.setDeviceNumber(deviceNumber);
}

void MidiReceiver::mirrorOutput(void* user, const std::uint8_t* bytes, int length)
{
    static_cast<MidiReceiver*>(user)->receiveConverted(bytes, length);
}

// A length of 0 makes byteAt answer 255 at every position, and kind 2 selects no parser.
// m_lastParser is kept, so its events can still be read.
void MidiReceiver::resetMessage()
{
    m_length = 0;
    m_class = 0;
    m_kind = 2;
}

// Walks a small table: results 1 to 5 are the final class, 8 to 10 name the next row as result
// minus 7, and 0 means unknown. F0 43 10 4C goes 8 to row 1, 9 to row 2, then class 1. Missing
// bytes count as 255 and give 0.
int MidiReceiver::classify(const std::uint8_t* bytes, int length)
{
    // Row 0 by the manufacturer byte, then rows 1 to 3 by the bytes after it.
    auto entry = [](int row, std::uint8_t b) -> int {
        switch (row) {
        case 0: return b == kMakerId ? 8 : (b == 0x7E || b == 0x7F) ? 3 : 0;
        case 1: return b <= 0x0F ? 10 : (b >= 0x10 && b <= 0x1F) ? 9 : b == 0x73 ? 4 : 0;
        case 2: return b == 0x27 ? 3 : b == 0x47 ? 5 : b == 0x4C ? 1 : 0;
        case 3: return b == 0x4C ? 2 : 0;
        default: return 0;
        }
    };
    int row = 0;
    for (int pos = 1; pos < 4; ++pos) {
        const std::uint8_t b = pos < length ? bytes[pos] : 255;
        const int e = entry(row, b);
        if (e >= 1 && e <= 5)
            return e;
        if (e < 8 || e > 10)
            return 0;
        row = e - 7;
    }
    return 0;
}

// Needs m_class from classify first, except for the GS reset, which is matched on its bytes
// because classify gives 0 for 41. A GM off message is acted on in GM mode only.
void MidiReceiver::updateMode()
{
    const auto b = [this](int i) { return byteAt(i); };
    const bool gsReset = b(1) == 0x41 && b(2) < 0x20 && (b(3) == 0x42 || b(3) == 0x45) && b(4) == 0x12 &&
                         b(5) == 0x40 && b(6) == 0x00 && b(7) == 0x7F && b(8) == 0x00 && m_length == 11;
    const bool gmOn = m_class == 3 && b(3) == 0x09 && (b(4) == 0x01 || b(4) == 0x03) && m_length == 6;
    const bool gmOff = m_class == 3 && b(3) == 0x09 && b(4) == 0x02 && m_length == 6;
    const bool xgOn = m_class == 1 && b(4) == 0x00 && b(5) == 0x00 && (b(6) == 0x7E || b(6) == 0x7F) && m_length == 9;
    switch (m_mode) {
    case kModeXg:
        if (gsReset)
            m_mode = kModeGs;
        else if (gmOn)
            m_mode = kModeGm;
        break;
    case kModeGm:
        if (gmOff || xgOn)
            m_mode = kModeXg;
        else if (gsReset)
            m_mode = kModeGs;
        break;
    default:
        if (gmOn)
            m_mode = kModeGm;
        else if (xgOn)
            m_mode = kModeXg;
        break;
    }
}

void MidiReceiver::dispatch(bool allowMirror)
{
    m_lastParser = nullptr;
    // Converted messages come with allowMirror false; otherwise GS mode would feed the translator
    // its own output.
    if (allowMirror && m_mode == kModeGs) {
        m_mirror.input(m_buffer, m_length);
        return;
    }
    MidiMsg* parser = nullptr;
    if (m_kind == 0) {
        parser = &m_channel;
    } else if (m_kind == 1) {
        switch (m_class) {
        case 1:
        case 2: parser = &m_xg; break;
        case 3: parser = &m_gm; break;
        case 4: parser = &m_model; break;
        case 5: parser = &m_editor; break;
        default: break;
        }
    }
    if (parser) {
        parser->parse(*this);
        m_lastParser = parser;
    }
}

void MidiReceiver::receive(const std::uint8_t* bytes, int length)
{
    if (!bytes || length <= 0 || length > kBufferSize)
        return;
    // These statuses have one data byte, so anything after it is cut off: C0 05 07 is kept as C0
    // 05.
    if (bytes[0] >= 0xC0 && bytes[0] <= 0xDF)
        length = length < 2 ? length : 2;
    std::memcpy(m_buffer, bytes, static_cast<std::size_t>(length));
    m_length = length;
    if (m_buffer[0] == 0xF0) {
        m_kind = 1;
        m_class = classify(m_buffer, m_length);
        // The mode changes before dispatch, so a GS reset already goes to the mirror and an XG on
        // received in GS mode goes to the XG parser.
        updateMode();
    } else if (m_buffer[0] >= 0x80) {
        m_kind = 0;
    } else {
        m_kind = 2;
    }
    // The GS translator re-enters receiveConverted, which reuses the buffer:
    // it copies the message first.
    dispatch(true);
    resetMessage();
}

// Leaves the mode alone: an XG on among the converted messages would otherwise end GS mode.
void MidiReceiver::receiveConverted(const std::uint8_t* bytes, int length)
{
    if (!bytes || length <= 0 || length > kBufferSize || bytes[0] < 0x80)
        return;
    std::memcpy(m_buffer, bytes, static_cast<std::size_t>(length));
    m_length = length;
    if (m_buffer[0] == 0xF0) {
        m_kind = 1;
        m_class = classify(m_buffer, m_length);
    } else {
        m_kind = 0;
    }
    dispatch(false);
    resetMessage();
}

void MidiReceiver::input(const std::uint8_t* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    const std::uint8_t first = bytes[0];

    if (m_pendingActive) {
        if (first < 0x80 || first == 0xF7) {
            // The rest of a split exclusive message.
            const int room = kBufferSize - m_pendingLength;
            // After an overflow the remaining pieces are still consumed up to F7, then the whole
            // message is dropped rather than delivered cut short.
            if (length > room) {
                m_pendingOverflow = true;
            } else {
                std::memcpy(m_pending + m_pendingLength, bytes, static_cast<std::size_t>(length));
                m_pendingLength += length;
            }
            if (bytes[length - 1] == 0xF7) {
                m_pendingActive = false;
                if (!m_pendingOverflow)
                    receive(m_pending, m_pendingLength);
            }
            return;
        }
        if (first < 0xF8) {
            // A new message ends the unfinished one: it is taken as it is.
            m_pendingActive = false;
            if (!m_pendingOverflow)
                receive(m_pending, m_pendingLength);
        }
        // Realtime bytes may come between the pieces; the piece stays pending.
    }

    // An opening piece too long for the buffer is not held. It falls through to receive, which
    // rejects it, and with running status cleared its later data pieces are dropped too.
    if (first == 0xF0 && bytes[length - 1] != 0xF7 && length <= kBufferSize) {
        m_pendingActive = true;
        m_pendingOverflow = false;
        m_pendingLength = length;
        std::memcpy(m_pending, bytes, static_cast<std::size_t>(length));
        m_runningStatus = 0;
        return;
    }

    if (first < 0x80) {
        if (m_runningStatus == 0 || length >= kBufferSize)
            return; // a data byte with nothing to continue: dropped
        // After 90 3C 40, the bytes 3E 40 become 90 3E 40. The status takes one place, hence the
        // strict length limit above.
        m_assembled[0] = m_runningStatus;
        std::memcpy(m_assembled + 1, bytes, static_cast<std::size_t>(length));
        receive(m_assembled, length + 1);
        return;
    }
    // Realtime bytes from F8 up change nothing here, so they can come between two messages that
    // share a status.
    if (first < 0xF0)
        m_runningStatus = first;
    else if (first < 0xF8)
        m_runningStatus = 0; // system common messages end running status
    receive(bytes, length);
}

} // namespace tess::kvsyn::pelmar
