#pragma once
// Builds Standard MIDI File bytes in code so that tests read as events, not
// hex dumps. Every event method takes the delta time before it.
//
//   auto bytes = SmfBuilder()
//       .header(1, 2, 480)
//       .track(TrackBuilder().noteOn(0, 0, 60, 100).running(480, 60, 0).endOfTrack())
//       .bytes();
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tess::test {

using Bytes = std::vector<uint8_t>;

// Variable-length quantity of a value, most significant group first.
Bytes vlq(uint32_t value);

// The body of one "MTrk" chunk.
class TrackBuilder {
public:
    // A channel message with its status byte; `data2` is left out for Cn and Dn.
    TrackBuilder& channel(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2 = 0);
    TrackBuilder& noteOn(uint32_t delta, uint8_t ch, uint8_t note, uint8_t velocity);
    TrackBuilder& noteOff(uint32_t delta, uint8_t ch, uint8_t note, uint8_t velocity = 0);
    TrackBuilder& control(uint32_t delta, uint8_t ch, uint8_t controller, uint8_t value);
    TrackBuilder& program(uint32_t delta, uint8_t ch, uint8_t program);
    // Data bytes only, under the running status of the previous message.
    TrackBuilder& running(uint32_t delta, std::initializer_list<uint8_t> data);
    // F0 or F7, the length, then `data` (for F0 normally ending with F7).
    TrackBuilder& sysEx(uint32_t delta, const Bytes& data, uint8_t status = 0xF0);
    TrackBuilder& meta(uint32_t delta, uint8_t type, const Bytes& data = {});
    TrackBuilder& text(uint32_t delta, uint8_t type, std::string_view text);
    TrackBuilder& tempo(uint32_t delta, uint32_t microsPerQuarter);
    TrackBuilder& endOfTrack(uint32_t delta = 0);
    // Anything at all, for malformed bodies.
    TrackBuilder& raw(const Bytes& bytes);

    const Bytes& body() const { return m_body; }

private:
    Bytes m_body;
};

// Whole files: chunks in the order they are added.
class SmfBuilder {
public:
    SmfBuilder& header(uint16_t format, uint16_t tracks, uint16_t division);
    SmfBuilder& track(const TrackBuilder& track);
    // Any chunk; `declaredLength` overrides the real body length, for
    // truncated or overlong chunks.
    SmfBuilder& chunk(std::string_view id, const Bytes& body);
    SmfBuilder& chunk(std::string_view id, const Bytes& body, uint32_t declaredLength);
    SmfBuilder& raw(const Bytes& bytes);

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

} // namespace tess::test
