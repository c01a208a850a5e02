#pragma once
// The one process-wide holder of the MIDI side: the managers, the port lists,
// the open input devices with one input callback per port, and the one open
// output (a hardware port or the synthesizer's). Every MIDI message that
// leaves the program goes through sendShortMessage / sendSysEx.
//
// Threads: device selection (init, refresh, open, start, close) runs on the
// GUI thread only. The sends come from any thread: each copies the output
// reference under m_outputMutex and sends outside it, so a concurrent close
// either lets the send finish on the old device or makes it find none.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/midi/MidiDeviceIF.h"
#include "model/ResultCode.h"

namespace tess {

class DeviceCallback;

class MidiDevice : public std::enable_shared_from_this<MidiDevice> {
public:
    // Makes and publishes the holder once, then runs init; a failure e of
    // init is nest(e, 2). A second call answers 0 and changes nothing.
    static Result createInstance();
    // The published holder, or empty before createInstance.
    static std::shared_ptr<MidiDevice> instance();

    Result init();
    Result refreshDeviceLists();
    Result openInput(int32_t port);
    Result startInput(uint8_t port);
    Result closeInput(uint8_t port);
    Result openOutput(int32_t index);
    Result startOutput();
    Result closeOutput();
    Result closeAll();

    void sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
    void sendSysEx(const uint8_t* data, int32_t length, uint64_t time);

    // GUI thread.
    int32_t inputCount() const { return m_inputCount; }
    const DududaDezor::MidiInInfoList& inputInfos() const { return m_inputInfos; }
    const DududaDezor::MidiOutInfoList& outputInfos() const { return m_outputInfos; }
    std::shared_ptr<DeviceCallback> inputCallback(size_t port) const;
    bool isInputOpen(size_t port) const;
    // Any thread.
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> outputDevice() const;
    // Whether the output device was opened (started) and not closed since.
    // Asked of the holder, not the device: the synthesizer's port answers
    // its own query by resetting the synthesizer.
    bool isOutputOpen() const;

    MidiDevice() = default;

private:
    std::shared_ptr<DududaDezor::CmidiInDeviceManagerIF> m_inputManager;
    std::shared_ptr<DududaDezor::CmidiOutDeviceManagerIF> m_outputManager;
    DududaDezor::MidiInInfoList m_inputInfos;
    DududaDezor::MidiOutInfoList m_outputInfos; // the synthesizer's port is last
    std::vector<std::shared_ptr<DududaDezor::CmidiInDeviceIF>> m_inputDevices;
    mutable std::mutex m_outputMutex; // guards m_outputDevice and m_outputOpen
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> m_outputDevice;
    bool m_outputOpen = false; // m_outputDevice's open succeeded
    std::vector<std::shared_ptr<DeviceCallback>> m_inputCallbacks;
    int32_t m_inputCount = 0;
};

} // namespace tess
