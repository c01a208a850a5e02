/*
 * Turns the receiver's current message into four-byte internal events and hands them to the
 * control object in order. The way in is parse: it empties the event list, lets the concrete
 * class's build read message bytes by position and append events, then flushes the list. A message
 * that fits none of a parser's known forms leaves the list empty, so nothing is sent. The layout
 * of an event depends on its kind: some kinds carry the channel or part in the last byte, others
 * use that byte for the value.
 */
#include "synth/control/MidiMsg.h"

#include "synth/control/MidiReceiver.h"
#include "synth/control/ToneGeneratorControl.h"

namespace tess::kvsyn::pelmar {

namespace {
std::uint8_t u8(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
} // namespace

void MidiMsg::parse(MidiReceiver& source)
{
    // The source has to be set before build runs, since at() and length() go through it. Resetting
    // the count is enough to drop the previous events, as slots at or above it are not sent.
    m_source = &source;
    m_count = 0;
    build();
    flushEvents();
}

std::uint8_t MidiMsg::at(int pos) const { return m_source->byteAt(pos); }
int MidiMsg::length() const { return m_source->length(); }

void MidiMsg::pushEvent(std::uint8_t kind, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3)
{
    // Once the list is full, further events are dropped silently, so a long run of data keeps its
    // first 256 events.
    if (m_count < kMaxEvents)
        m_events[m_count++] = {{kind, d1, d2, d3}};
}

void MidiMsg::flushEvents()
{
    // Without a control object the events are still built and stay readable through event().
    ToneGeneratorControl* control = m_source ? m_source->control() : nullptr;
    if (!control || m_count == 0)
        return;
    for (int i = 0; i < m_count; ++i)
        control->eventInput(m_events[i].b, 4);
}

// ---- channel messages ----

void MidiChMsg::build()
{
    const std::uint8_t status = at(0);
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t ch = status & 0x0F;
    switch (kind) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: pushEvent(kind, at(1), at(2), ch); break;
    // The single data byte travels as data 2 with data 1 zero: C3 05 becomes C0 00 05 03.
    case 0xC0:
    case 0xD0: pushEvent(kind, 0, at(1), ch); break;
    // System messages other than F0 land here, with the low status nibble in the channel's place.
    // A lone F8 has no data bytes, so it becomes F0 FF FF 08.
    case 0xF0: pushEvent(0xF0, at(1), at(2), ch); break;
    default: break;
    }
}

// ---- XG parameter change ----

void XgExcData::build()
{
    // A receiver number of 127 accepts every device nibble; otherwise the two must be equal.
    const std::uint8_t device = at(2) & 0x0F;
    if (m_source->deviceNumber() != 127 && m_source->deviceNumber() != device)
        return;
    const std::uint8_t high = at(4);
    const std::uint8_t mid = at(5);
    const std::uint8_t low = at(6);
    // Seven bytes of header and the closing F7 are not data, so a 9-byte message carries one
    // value.
    const int dataCount = length() - 8;
    const auto data = [this](int i) { return at(7 + i); };

    if (high == 0x00) {
        if (mid != 0 || low >= 0x80)
            return;
        if (low <= 3) {
            // Data bytes run on through consecutive addresses: low 0 with four bytes gives events
            // for 0, 1, 2 and 3.
            for (int i = 0; i < dataCount; ++i)
                pushEvent(0x00, u8(low + i), data(i), 0);
        } else if (low == 4 || low == 5 || low == 6 || low == 0x7D) {
            pushEvent(0x00, low, data(0), 0);
        } else if ((low == 0x7E || low == 0x7F) && data(0) == 0) {
            pushEvent(0x00, low, 0, 0);
        }
        return;
    }
    if (high == 0x02) {
        bool ok = false;
        if (mid == 0x01)
            ok = low <= 0x0D || (low >= 0x10 && low <= 0x15) || (low >= 0x20 && low <= 0x2E) ||
                 (low >= 0x30 && low <= 0x35) || (low >= 0x40 && low <= 0x60) || (low >= 0x70 && low <= 0x75);
        else if (mid == 0x40)
            ok = low <= 0x14;
        if (!ok)
            return;
        if (mid == 0x01 && low == 0x5B) {
            const std::uint8_t d = data(0);
            // Values below 64 pass unchanged, 64 to 79 map to E0 to EF, and the rest become 7F.
            // For example 70 gives 70 % 16 = 6, hence E6.
            const std::uint8_t v = d < 64 ? d : d < 80 ? u8(0xE0 + d % 16) : 0x7F;
            pushEvent(0x02, 0x01, 0x5B, v);
            return;
        }
        for (int i = 0; i < dataCount; ++i)
            pushEvent(0x02, mid, u8(low + i), data(i));
        return;
    }
    if (high == 0x03) {
        if (!(low <= 0x11 || (low >= 0x20 && low <= 0x25) || (low >= 0x30 && low <= 0x43)))
            return;
        for (int i = 0; i < dataCount; ++i)
            pushEvent(0x03, mid, u8(low + i), data(i));
        return;
    }
    if (high == 0x08 || high == 0x0A) {
        // Here mid goes last and the address first, unlike the effect blocks above: 08 02 0B 64
        // becomes 08 0B 64 02.
        for (int i = 0; i < dataCount; ++i)
            pushEvent(high, u8(low + i), data(i), mid);
        return;
    }
    if (high == 0x10) {
        // One value per message; mid is marked with the top three bits, so 03 arrives as E3.
        pushEvent(0x10, low, data(0), u8(mid | 0xE0));
        return;
    }
    if (high == 0x04 || (high >= 0x30 && high <= 0x3F)) {
        for (int i = 0; i < dataCount; ++i)
            pushEvent(high, mid, u8(low + i), data(i));
    }
}

// ---- universal and GM messages ----

void GmExcData::channelPressureDestinations(std::uint8_t base, int firstPair, int pairCount, std::uint8_t channel)
{
    // Each of the six destinations gets an event even if the message doesn't name it, so an
    // unnamed one returns to its default. When a destination appears twice, the first pair wins.
    static constexpr std::uint8_t kDefaults[6] = {64, 64, 64, 0, 0, 0};
    for (int dest = 0; dest < 6; ++dest) {
        std::uint8_t value = kDefaults[dest];
        for (int p = 0; p < pairCount; ++p) {
            if (at(firstPair + 2 * p) == dest) {
                value = at(firstPair + 2 * p + 1);
                break;
            }
        }
        pushEvent(0x72, u8(base + dest), value, channel);
    }
}

void GmExcData::build()
{
    const std::uint8_t id = at(1);
    const std::uint8_t device = at(2);
    // The message is taken if either side uses 127; otherwise the low nibble of its device byte
    // must equal the receiver's number.
    if (device != 127 && m_source->deviceNumber() != 127 && m_source->deviceNumber() != (device & 0x0F))
        return;
    const int len = length();
    if (id == 0x7F) {
        const std::uint8_t s1 = at(3);
        const std::uint8_t s2 = at(4);
        if (s1 == 0x04 && s2 == 0x01 && len == 8) {
            pushEvent(0x70, 4, at(6), 0);
        } else if (s1 == 0x04 && s2 == 0x03 && len == 8) {
            pushEvent(0x70, 0, at(6), 0);
            pushEvent(0x70, 1, at(5), 0);
        } else if (s1 == 0x04 && s2 == 0x04 && len == 8) {
            pushEvent(0x70, 6, at(6), 0);
        } else if (s1 == 0x04 && s2 == 0x05 && len == 13) {
            // Bytes 5 to 8 are the slot path length, the two width bytes and the slot's high byte.
            // The fixed positions below hold only when all four are 1.
            if (at(5) != 1 || at(6) != 1 || at(7) != 1 || at(8) != 1)
                return;
            const std::uint8_t slot = at(9);
            const std::uint8_t param = at(10);
            if ((slot == 1 && param <= 1) || (slot == 2 && param <= 4))
                pushEvent(0x71, slot, param, at(11));
        } else if (s1 == 0x09 && s2 == 0x01) {
            // Pairs start at byte 6, and seven bytes are not pair data: a length of 11 gives (11 -
            // 7) / 2 = 2 pairs. The controller form below has one more header byte.
            channelPressureDestinations(0x10, 6, len > 7 ? (len - 7) / 2 : 0, at(5));
        } else if (s1 == 0x09 && s2 == 0x03) {
            pushEvent(0x72, 0x3F, at(6), at(5));
            channelPressureDestinations(0x30, 7, len > 8 ? (len - 8) / 2 : 0, at(5));
        } else if (s1 == 0x0A && s2 == 0x01) {
            const std::uint8_t channel = at(5);
            const std::uint8_t key = at(6);
            // The channel must go ahead of the pairs, because their events spend all three bytes
            // on key, controller and value.
            pushEvent(0x73, 0x80, 0, channel);
            const int pairs = len > 8 ? (len - 8) / 2 : 0;
            for (int p = 0; p < pairs; ++p)
                pushEvent(0x73, key, at(7 + 2 * p), at(8 + 2 * p));
        }
        return;
    }
    if (id == 0x7E) {
        const std::uint8_t s1 = at(3);
        const std::uint8_t s2 = at(4);
        if (s1 == 0x08 && s2 == 0x08) {
            // The three bytes form a 16-bit channel mask, lowest channels in the last one: 00 01
            // 00 gives 0x80, which is channel index 7. Even with all 16 channels set, 16 * 12 =
            // 192 events fit the list.
            const int mask = (at(5) & 0x03) << 14 | (at(6) & 0x7F) << 7 | (at(7) & 0x7F);
            for (int ch = 0; ch < 16; ++ch) {
                if (!(mask & (1 << ch)))
                    continue;
                for (int k = 0; k < 12; ++k)
                    pushEvent(0x72, u8(0x80 + k), at(8 + k), u8(ch));
            }
        } else if (s1 == 0x09 && len == 6 && (s2 == 0x01 || s2 == 0x02 || s2 == 0x03)) {
            pushEvent(0x70, u8(0x90 + s2), 0, 0);
        }
        return;
    }
    if (id == kMakerId) {
        // The maker's class-3 message: sub-IDs at bytes 4 and 5.
        if (at(4) == 0x30 && at(5) == 0x00 && len == 11 && at(6) == 0) {
            // Two nibbles are rescaled to a value from 0 to 2047. Nibbles 8 and 0 give 128 * 10 -
            // 256 = 1024, sent as the digits 0, 4, 0, 0; the largest input, 2294, is cut to 2047.
            int v = ((at(7) & 0x0F) * 16 + (at(8) & 0x0F)) * 10 - 256;
            v = v < 0 ? 0 : (v > 2047 ? 2047 : v);
            pushEvent(0x78, 0, 0, 0);
            pushEvent(0x78, 1, u8((v >> 8) & 0x0F), 0);
            pushEvent(0x78, 2, u8((v >> 4) & 0x0F), 0);
            pushEvent(0x78, 3, u8(v & 0x0F), 0);
        }
    }
}

// ---- the maker's model messages ----

void ModelExcData::build()
{
    if (at(3) != 0x01)
        return;
    const std::uint8_t sub = at(4);
    if (sub == 0x06) {
        if (at(5) != 0x0B || at(6) != 0 || at(7) != 0 || at(8) != 1 || at(9) != 6)
            return;
        const std::uint8_t p = at(10);
        for (int i = 0; i <= 8; ++i)
            pushEvent(0x62, u8(i), at(11 + i), p);
        pushEvent(0x62, 0x10, at(20), p);
        pushEvent(0x62, 0x11, at(21), p);
        pushEvent(0x62, 0x12, at(22), p);
        for (int i = 0; i <= 2; ++i)
            pushEvent(0x62, u8(0x20 + i), at(23 + i), p);
        pushEvent(0x62, 0x24, at(26), p);
        // The last value is stored one lower, with 0 wrapping round to 8: 1 becomes 0 and 5
        // becomes 4.
        pushEvent(0x62, 0x30, at(27) == 0 ? 8 : u8(at(27) - 1), p);
    } else if (sub == 0x50 && at(5) == 0x11) {
        const std::uint8_t p = at(6);
        const std::uint8_t value = at(8);
        switch (at(7)) {
        case 2: pushEvent(0x63, 0, value, p); break;
        case 3: pushEvent(0x63, 1, value, p); break;
        case 4: pushEvent(0x63, 2, value, p); break;
        case 5: pushEvent(0x51, 1, value, p); break;
        default: break;
        }
    } else if (sub == 0x52 && at(5) == 0x18) {
        if (at(6) == 1)
            return;
        int bands = 0;
        int finalPos = 0;
        if (at(7) == 0) {
            bands = 4;
            finalPos = 30;
        } else if (at(7) == 1) {
            bands = 8;
            finalPos = 50;
        } else {
            return;
        }
        pushEvent(0x6F, 0x7C, u8(at(9) + 64), 0);
        for (int k = 0; k < bands; ++k) {
            // Each band takes five bytes from byte 10 on, so four bands end at 30 and eight at 50,
            // which is where finalPos points. The second and third bytes combine as nibbles: 03 05
            // gives 35 hex.
            const int p = 10 + 5 * k;
            pushEvent(0x6F, u8(0x41 + k), 0, at(p));
            pushEvent(0x6F, u8(0x41 + k), 1, u8(at(p + 1) * 16 + (at(p + 2) & 0x0F)));
            pushEvent(0x6F, u8(0x41 + k), 2, at(p + 3));
            pushEvent(0x6F, u8(0x41 + k), 3, at(p + 4));
        }
        pushEvent(0x6F, 0x40, 0, u8(at(finalPos) + 64));
    }
}

// With no events built, the flush after this does nothing, though the receiver still records this
// parser as the last one.
void EditorExcData::build()
{
    // Tested and read only: byte 4 below 80 and an F7 where the record count
    // puts it. No events either way.
    (void)(at(4) < 0x80 && at(length() - 1) == 0xF7);
}

} // namespace tess::kvsyn::pelmar
