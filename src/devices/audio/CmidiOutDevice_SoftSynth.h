#pragma once
// The MIDI output device of the synthesizer's port: every message goes to
// the tone-generator processor, and its audio callback is what the audio
// device renders through.
#include <cstdint>
#include <memory>

#include "devices/midi/MidiDeviceIF.h"

namespace tess {

class SoftSynthCallBack;
class iSTGProcessor;

class CmidiOutDevice_SoftSynth final : public DududaDezor::CmidiOutDeviceIF {
public:
    // Gets a processor from the device factory and lets it load the image.
    CmidiOutDevice_SoftSynth(const uint8_t* data, size_t length);
    ~CmidiOutDevice_SoftSynth() override;

    // False when no tone generator could be made: the port is then absent.
    bool loaded() const;

    bool open() override { return true; }
    bool close() override;
    bool sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) override;
    // Carries messages up to the tone generator's own limit (4096 bytes);
    // false for a longer one, which is not queued.
    bool sendLongMessage(const uint8_t* data, int32_t length, uint64_t time) override;
    // Resets the processor and answers false, as the synthesizer's port always has.
    bool isOpen() override;
    bool isSoftSynth() override { return true; }

    std::shared_ptr<SoftSynthCallBack> audioCallback() const { return m_audioCallback; }
    std::shared_ptr<iSTGProcessor> processor() const { return m_processor; }

private:
    std::shared_ptr<iSTGProcessor> m_processor;
    std::shared_ptr<SoftSynthCallBack> m_audioCallback;
    bool m_loaded = false;
};

} // namespace tess
