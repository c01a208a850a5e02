#pragma once
// What the synthesizer port needs of the tone generator: the four calls of
// the synthesizer's interface that it makes. ToneGeneratorMaker builds one
// from a wave-table image (prepared in place; the image must outlive the
// tone generator) or answers null when it cannot.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tess {

class ToneGeneratorIF {
public:
    virtual ~ToneGeneratorIF() = default;
    virtual void reset() = 0;
    virtual void setSampleRate(float rate) = 0;
    // One or more complete MIDI messages.
    virtual void sendMidi(const uint8_t* bytes, int32_t length) = 0;
    // Exactly frames frames into both outputs, each sample in [-1, 0.9999695].
    virtual void render(float* left, float* right, int32_t frames) = 0;
};

using ToneGeneratorMaker = std::function<std::unique_ptr<ToneGeneratorIF>(std::vector<uint8_t>& image)>;

} // namespace tess
