#pragma once
// MIDI through RtMidi: the ALSA sequencer on Linux, or a JACK server (used by
// the tests with a dummy-driver server). RtMidi throws on construction when
// the system part is missing; every call into it is caught here and turned
// into an empty list or a false answer. Faults after that reach DeviceFaults.
#include <memory>
#include <string>

#include "devices/backends/MidiBackend.h"

namespace tess {

class RtMidiBackend final : public MidiBackend, public std::enable_shared_from_this<RtMidiBackend> {
public:
    enum class Api { Alsa, Jack };
    static std::shared_ptr<RtMidiBackend> create(Api api, std::string clientName = "Tessaline");

    std::string name() const override;
    std::string displayName() const override;
    bool available() const override;
    void enumerateInputs(DududaDezor::MidiInInfoList& list) override;
    void enumerateOutputs(DududaDezor::MidiOutInfoList& list) override;
    std::shared_ptr<DududaDezor::CmidiInDeviceIF> createInput(
        const std::shared_ptr<DududaDezor::CmidiInDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CmidiInCallbackIF>& callback) override;
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> createOutput(
        const std::shared_ptr<DududaDezor::CmidiOutDeviceInfoIF>& info) override;

    // "Client:Port 20:0" → "Client:Port": ALSA's client and port numbers
    // change between runs, the names do not. Repeated names get " #2", " #3".
    static std::string stableName(const std::string& raw);

    Api api() const { return m_api; }
    const std::string& clientName() const { return m_clientName; }

private:
    RtMidiBackend(Api api, std::string clientName) : m_api(api), m_clientName(std::move(clientName)) {}

    Api m_api;
    std::string m_clientName;
};

} // namespace tess
