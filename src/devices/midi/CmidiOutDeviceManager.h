#pragma once
// The process-wide MIDI-out manager: the ports of every back-end, then the
// built-in synthesizer's port "Tessaline Synth", always last.
#include "devices/midi/MidiDeviceIF.h"

namespace tess {

class CmidiOutDeviceManager final : public DududaDezor::CmidiOutDeviceManagerIF {
public:
    bool enumerateDevices(DududaDezor::MidiOutInfoList& list) override;
    // The synthesizer's port gives the device the synthesizer holder keeps
    // (empty while no synthesizer is loaded).
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CmidiOutDeviceInfoIF>& info) override;
};

} // namespace tess
