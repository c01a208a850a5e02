#pragma once
// The in-process MIDI back-end: named input ports that a test (or the
// simulated instrument) injects bytes into, and named output ports that
// record what the program sends and can be wired to an input port. It has no
// ports until some are added, so on a machine without MIDI it lists nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/backends/MidiBackend.h"

namespace tess {

class LoopbackMidi final : public MidiBackend, public std::enable_shared_from_this<LoopbackMidi> {
public:
    struct Sent {
        std::vector<uint8_t> bytes;
        uint64_t time = 0;         // the sender's time argument
        uint64_t microseconds = 0; // getCurrentMicroseconds() at the send
    };

    static std::shared_ptr<LoopbackMidi> create();

    std::string name() const override { return "loopback"; }
    std::string displayName() const override { return "Loopback"; }
    bool available() const override { return true; }
    void enumerateInputs(DududaDezor::MidiInInfoList& list) override;
    void enumerateOutputs(DududaDezor::MidiOutInfoList& list) override;
    std::shared_ptr<DududaDezor::CmidiInDeviceIF> createInput(
        const std::shared_ptr<DududaDezor::CmidiInDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CmidiInCallbackIF>& callback) override;
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> createOutput(
        const std::shared_ptr<DududaDezor::CmidiOutDeviceInfoIF>& info) override;

    void addInputPort(const std::string& port);
    void addOutputPort(const std::string& port);
    // Everything sent to output port `out` also arrives on input port `in`.
    void connect(const std::string& out, const std::string& in);
    // A simulated instrument on `out`: it answers the universal identity
    // request F0 7E 7F 06 01 F7 with `reply` on input port `in`.
    void attachInstrument(const std::string& out, const std::string& in, std::vector<uint8_t> reply);
    // Any other answer of a simulated peer (the file-transfer protocol): the
    // function sees each message sent to `out` and returns the replies for `in`.
    using Responder = std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>&)>;
    void setResponder(const std::string& out, const std::string& in, Responder responder);

    // Delivers one message on the calling thread to the device that has the
    // input port open, with time 0 as a driver would. False when the port is
    // unknown, not open or the message is empty.
    bool inject(const std::string& port, const std::vector<uint8_t>& message);
    // Open devices per port; opens counts how often a device was opened.
    int openInputCount(const std::string& port) const;
    int inputOpens(const std::string& port) const;

    // A busy output port (held by another program) refuses every open.
    void setOutputBusy(const std::string& port, bool busy);
    bool isOutputBusy(size_t index) const;

    std::vector<Sent> sent(const std::string& port) const;
    void clearSent(const std::string& port);

    // Called by the devices.
    bool attachInput(size_t index, const std::weak_ptr<DududaDezor::CmidiInCallbackIF>& callback, const void* owner);
    bool detachInput(size_t index, const void* owner);
    bool deliver(size_t outIndex, const uint8_t* data, size_t length, uint64_t time);

private:
    LoopbackMidi() = default;

    struct InPort {
        std::string name;
        std::weak_ptr<DududaDezor::CmidiInCallbackIF> callback;
        const void* owner = nullptr; // the device that has it open
        int opens = 0;
    };
    struct OutPort {
        std::string name;
        std::vector<Sent> sent;
        std::string link;
        std::vector<uint8_t> identityReply;
        std::string identityIn;
        Responder responder;
        std::string responderIn;
        bool busy = false;
    };

    int findIn(const std::string& port) const;  // under m_mutex
    int findOut(const std::string& port) const; // under m_mutex
    bool injectAt(size_t index, const std::vector<uint8_t>& message);

    // Guards the port tables; never held while a callback runs.
    mutable std::mutex m_mutex;
    std::vector<InPort> m_in;
    std::vector<OutPort> m_out;
};

} // namespace tess
