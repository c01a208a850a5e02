#pragma once
// The process-wide MIDI-in manager: the ports of every back-end of the
// factory, in the back-ends' order of preference.
#include "devices/midi/MidiDeviceIF.h"

namespace tess {

class CmidiInDeviceManager final : public DududaDezor::CmidiInDeviceManagerIF {
public:
    bool enumerateDevices(DududaDezor::MidiInInfoList& list) override;
    std::shared_ptr<DududaDezor::CmidiInDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CmidiInDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CmidiInCallbackIF>& callback) override;
};

} // namespace tess
