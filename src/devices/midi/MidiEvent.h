#pragma once
// One MIDI message with its time stamp. A system-exclusive event carries
// data (owned by the creator) and has status and data bytes 0.
#include <cstdint>

namespace tess {

class MidiEvent {
public:
    MidiEvent(uint8_t status_, uint8_t data1_, uint8_t data2_, uint64_t time_)
        : time(time_), status(status_), data1(data1_), data2(data2_) {}
    MidiEvent(const uint8_t* data_, int32_t length_, uint64_t time_)
        : time(time_), data(data_), length(length_) {}
    virtual ~MidiEvent() = default;

    bool isSysEx() const { return data != nullptr; }

    uint64_t time = 0; // microseconds of the clock or a sequencer time, as the creator decides
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
};

} // namespace tess
