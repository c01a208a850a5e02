#pragma once
// One MIDI back-end behind the framework interfaces: it lists its own ports
// and makes devices only for descriptions it made. The managers ask every
// back-end of the factory's list in order of preference.
#include <memory>
#include <string>

#include "devices/midi/MidiDeviceIF.h"

namespace tess {

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual std::string name() const = 0;        // "alsa", "jack", "loopback"
    virtual std::string displayName() const = 0; // for messages
    // False when the system part is missing (no ALSA sequencer, no server).
    virtual bool available() const = 0;
    virtual void enumerateInputs(DududaDezor::MidiInInfoList& list) = 0;
    virtual void enumerateOutputs(DududaDezor::MidiOutInfoList& list) = 0;
    // Empty when the description is not one of ours or the device cannot be made.
    virtual std::shared_ptr<DududaDezor::CmidiInDeviceIF> createInput(
        const std::shared_ptr<DududaDezor::CmidiInDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CmidiInCallbackIF>& callback) = 0;
    virtual std::shared_ptr<DududaDezor::CmidiOutDeviceIF> createOutput(
        const std::shared_ptr<DududaDezor::CmidiOutDeviceInfoIF>& info) = 0;
};

} // namespace tess
