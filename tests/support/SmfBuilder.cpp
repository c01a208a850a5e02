/*
 * Turns builder calls into Standard MIDI File bytes, using one growing buffer for a track's events
 * and another for the whole file. An event method appends its delta time through vlq and then its
 * message, and track() later wraps the finished body in a chunk with its length in front. Bytes go
 * out in call order and event order is not checked, so the caller puts header() first and closes
 * each well-formed track with endOfTrack().
 */
#include "support/SmfBuilder.h"

namespace tess::test {

Bytes vlq(uint32_t value)
{
    // Groups are taken from the low end and inserted at the front. The loop body runs once even
    // for 0, which must still give one byte.
    Bytes groups;
    do {
        groups.insert(groups.begin(), uint8_t(value & 0x7F));
        value >>= 7;
    } while (value);
    // The high bit means another byte follows, so the last group stays without it: 480 is 3 * 128
    // + 96 and becomes 83 60 in hex.
    for (size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] |= 0x80;
    return groups;
}

namespace {

void append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

void appendU32(Bytes& to, uint32_t v)
{
    append(to, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

} // namespace

TrackBuilder& TrackBuilder::channel(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2)
{
    append(m_body, vlq(delta));
    m_body.push_back(status);
    m_body.push_back(data1);
    const uint8_t type = status & 0xF0;
    if (type != 0xC0 && type != 0xD0)
        m_body.push_back(data2);
    return *this;
}

TrackBuilder& TrackBuilder::noteOn(uint32_t delta, uint8_t ch, uint8_t note, uint8_t velocity)
{
    return channel(delta, uint8_t(0x90 | ch), note, velocity);
}

TrackBuilder& TrackBuilder::noteOff(uint32_t delta, uint8_t ch, uint8_t note, uint8_t velocity)
{
    return channel(delta, uint8_t(0x80 | ch), note, velocity);
}

TrackBuilder& TrackBuilder::control(uint32_t delta, uint8_t ch, uint8_t controller, uint8_t value)
{
    return channel(delta, uint8_t(0xB0 | ch), controller, value);
}

TrackBuilder& TrackBuilder::program(uint32_t delta, uint8_t ch, uint8_t program)
{
    return channel(delta, uint8_t(0xC0 | ch), program);
}

TrackBuilder& TrackBuilder::running(uint32_t delta, std::initializer_list<uint8_t> data)
{
    append(m_body, vlq(delta));
    m_body.insert(m_body.end(), data.begin(), data.end());
    return *this;
}

TrackBuilder& TrackBuilder::sysEx(uint32_t delta, const Bytes& data, uint8_t status)
{
    append(m_body, vlq(delta));
    m_body.push_back(status);
    // The length counts the data after it, including a closing F7 but not the status byte.
    append(m_body, vlq(uint32_t(data.size())));
    append(m_body, data);
    return *this;
}

TrackBuilder& TrackBuilder::meta(uint32_t delta, uint8_t type, const Bytes& data)
{
    append(m_body, vlq(delta));
    m_body.push_back(0xFF);
    m_body.push_back(type);
    append(m_body, vlq(uint32_t(data.size())));
    append(m_body, data);
    return *this;
}

TrackBuilder& TrackBuilder::text(uint32_t delta, uint8_t type, std::string_view text)
{
    return meta(delta, type, Bytes(text.begin(), text.end()));
}

TrackBuilder& TrackBuilder::tempo(uint32_t delta, uint32_t micros)
{
    // The tempo field has three bytes, so bits above the 24th are dropped. 500000 microseconds,
    // which is 120 bpm, gives 07 A1 20.
    return meta(delta, 0x51, {uint8_t(micros >> 16), uint8_t(micros >> 8), uint8_t(micros)});
}

TrackBuilder& TrackBuilder::endOfTrack(uint32_t delta)
{
    return meta(delta, 0x2F);
}

TrackBuilder& TrackBuilder::raw(const Bytes& bytes)
{
    append(m_body, bytes);
    return *this;
}

SmfBuilder& SmfBuilder::header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return chunk("MThd", {uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks),
                          uint8_t(division >> 8), uint8_t(division)});
}

SmfBuilder& SmfBuilder::track(const TrackBuilder& track)
{
    return chunk("MTrk", track.body());
}

SmfBuilder& SmfBuilder::chunk(std::string_view id, const Bytes& body)
{
    return chunk(id, body, uint32_t(body.size()));
}

SmfBuilder& SmfBuilder::chunk(std::string_view id, const Bytes& body, uint32_t declaredLength)
{
    // A chunk id takes four bytes: a shorter one is padded with spaces and a longer one is cut.
    for (size_t i = 0; i < 4; ++i)
        m_bytes.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
    appendU32(m_bytes, declaredLength);
    append(m_bytes, body);
    return *this;
}

SmfBuilder& SmfBuilder::raw(const Bytes& bytes)
{
    append(m_bytes, bytes);
    return *this;
}

} // namespace tess::test
