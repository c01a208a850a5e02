#pragma once
// The tone-generator processor behind the synthesizer's MIDI port: it stamps
// incoming messages against its clock and plays them into the tone generator
// at the matching audio position when the audio device asks for sound.
#include <cstddef>
#include <cstdint>

namespace tess {

class iSTGProcessorIF {
public:
    virtual ~iSTGProcessorIF() = default;
    // Takes a copy of the wave-table image; false when no tone generator
    // could be made from it.
    virtual bool load(const uint8_t* data, size_t length) = 0;
    virtual void reset() = 0;
    // False when the message was not queued (ring full, no tone generator).
    virtual bool shortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Any length up to kMaxMessage; false when not queued.
    virtual bool longMessage(uint32_t length, const uint8_t* data) = 0;
    // Audio thread.
    virtual void render(float* left, float* right, int32_t frames) = 0;
    virtual void setSampleRate(float rate) = 0;
    virtual float sampleRate() const { return 44100.0f; }
    virtual int32_t maxFrames() const { return 2048; }
};

} // namespace tess
