#pragma once
// The description of the built-in synthesizer's MIDI port.
#include "devices/midi/MidiDeviceIF.h"

namespace tess {

inline constexpr const char* kSoftSynthPortName = "Tessaline Synth";

class CmidiOutDeviceInfo_SoftSynth final : public DududaDezor::CmidiOutDeviceInfoIF {
public:
    bool isValid() const override { return true; }
    std::string name() const override { return kSoftSynthPortName; }
    bool isSoftSynth() const override { return true; }
};

} // namespace tess
