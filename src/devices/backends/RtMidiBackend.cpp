/*
 * Wraps RtMidi's port objects so that ports can be listed, recognised again by name and opened.
 * Listing builds a short-lived RtMidi object, reads its port names and wraps them in info objects
 * that hold a stable name beside RtMidi's raw one. createInput and createOutput accept only infos
 * made by the same back-end and copy the raw name into a device, which touches no port until
 * open() looks that name up again. Input then arrives on RtMidi's own thread and goes to a weakly
 * held callback, while output is sent under the device's mutex.
 */
#include "devices/backends/RtMidiBackend.h"

#include <RtMidi.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>

#include "devices/backends/DeviceFaults.h"

namespace tess {

using namespace DududaDezor;

namespace {

RtMidi::Api toRt(RtMidiBackend::Api api)
{
    return api == RtMidiBackend::Api::Jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

const char* apiName(RtMidiBackend::Api api)
{
    return api == RtMidiBackend::Api::Jack ? "jack" : "alsa";
}

// The user pointer is the apiName literal given to setErrorCallback. It has static storage, so it
// outlives the RtMidi object, and it is only read here, which makes the const_cast at the callers
// harmless.
void onRtMidiError(RtMidiError::Type type, const std::string& text, void* user)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
        return;
    DeviceFaults::report(static_cast<const char*>(user), text);
}

// Both port lists with their stable names next to RtMidi's own.
struct PortName {
    std::string stable;
    std::string raw;
};

// RtMidiIn gives the input ports and RtMidiOut the output ports. The probe lives only for this
// call, so the names are a snapshot, and a failure halfway discards the partial list.
template <class RtClass>
std::vector<PortName> listPorts(RtMidiBackend::Api api, const std::string& client)
{
    std::vector<PortName> out;
    try {
        RtClass probe(toRt(api), client);
        probe.setErrorCallback(&onRtMidiError, const_cast<char*>(apiName(api)));
        const unsigned n = probe.getPortCount();
        std::map<std::string, int> seen;
        for (unsigned i = 0; i < n; ++i) {
            const std::string raw = probe.getPortName(i);
            if (raw.empty())
                continue;
            std::string stable = RtMidiBackend::stableName(raw);
            // Counts ports that share a stable name: "Synth:Port 20:0" and "Synth:Port 24:0"
            // become "Synth:Port" and "Synth:Port #2". The suffix follows the current port order;
            // the raw name stays unchanged because findPort compares against it.
            const int k = ++seen[stable];
            if (k > 1)
                stable += " #" + std::to_string(k);
            out.push_back(PortName{stable, raw});
        }
    } catch (const std::exception&) {
        out.clear(); // no sequencer or server: no ports
    }
    return out;
}

// The port's index now: RtMidi opens by index, and indices move when other
// clients come and go between listing and opening.
template <class RtClass>
int findPort(RtClass& rt, const std::string& raw)
{
    const unsigned n = rt.getPortCount();
    for (unsigned i = 0; i < n; ++i)
        if (rt.getPortName(i) == raw)
            return static_cast<int>(i);
    return -1;
}

// The owner pointer serves only to compare identity in createInput and is never dereferenced
// through the info.
class RtInInfo final : public CmidiInDeviceInfoIF {
public:
    RtInInfo(const RtMidiBackend* owner, PortName port) : m_owner(owner), m_port(std::move(port)) {}
    bool isValid() const override { return true; }
    std::string name() const override { return m_port.stable; }
    const RtMidiBackend* owner() const { return m_owner; }
    const std::string& raw() const { return m_port.raw; }

private:
    const RtMidiBackend* m_owner;
    PortName m_port;
};

class RtOutInfo final : public CmidiOutDeviceInfoIF {
public:
    RtOutInfo(const RtMidiBackend* owner, PortName port) : m_owner(owner), m_port(std::move(port)) {}
    bool isValid() const override { return true; }
    std::string name() const override { return m_port.stable; }
    bool isSoftSynth() const override { return false; }
    const RtMidiBackend* owner() const { return m_owner; }
    const std::string& raw() const { return m_port.raw; }

private:
    const RtMidiBackend* m_owner;
    PortName m_port;
};

// One input port, closed until open() succeeds. The callback is held weakly, so whoever creates
// the device must keep the callback alive for messages to be delivered.
class RtInDevice final : public CmidiInDeviceIF {
public:
    RtInDevice(RtMidiBackend::Api api, std::string client, std::string raw, std::weak_ptr<CmidiInCallbackIF> cb)
        : m_api(api), m_client(std::move(client)), m_raw(std::move(raw)), m_callback(std::move(cb)) {}
    // RtMidi's thread holds a bare pointer to this object, so it has to be stopped before the
    // members go.
    ~RtInDevice() override { (void)close(); }

    bool open() override
    {
        // A second open() without a close() between returns false and leaves the open port as it
        // is. m_rt is set only after every step has succeeded, so a failed attempt leaves the
        // device closed and open() can be tried again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_rt)
            return false;
        try {
            auto rt = std::make_unique<RtMidiIn>(toRt(m_api), m_client);
            rt->setErrorCallback(&onRtMidiError, const_cast<char*>(apiName(m_api)));
            const int index = findPort(*rt, m_raw);
            if (index < 0)
                return false;
            // RtMidi by default drops system exclusive, timing and active sensing; this lets them
            // through, without which onLongMessage would get nothing.
            rt->ignoreTypes(false, false, false); // the input callback filters
            // Set before the port opens, so that no early message lands in RtMidi's queue, which
            // nothing here reads.
            rt->setCallback(&RtInDevice::onMessage, this);
            rt->openPort(static_cast<unsigned>(index), "in");
            // With an error callback installed RtMidi reports errors there instead of throwing, so
            // a failed openPort may return normally and has to be detected here.
            if (!rt->isPortOpen())
                return false;
            m_rt = std::move(rt);
            return true;
        } catch (const std::exception& e) {
            DeviceFaults::report(apiName(m_api), e.what());
            return false;
        }
    }

    bool close() override
    {
        std::unique_ptr<RtMidiIn> rt;
        {
            // The object is taken out under the lock but shut down outside it, so the mutex is not
            // held while the input thread is joined. Of two concurrent calls one gets the object
            // and the other returns false.
            std::lock_guard<std::mutex> lock(m_mutex);
            rt = std::move(m_rt);
        }
        if (!rt)
            return false;
        try {
            rt->cancelCallback();
            rt->closePort();
        } catch (const std::exception&) {
            return false;
        }
        return true; // destroying rt joins RtMidi's input thread
    }

private:
    // RtMidi's input thread.
    static void onMessage(double, std::vector<unsigned char>* message, void* user)
    {
        auto* self = static_cast<RtInDevice*>(user);
        if (!message || message->empty())
            return;
        // The locked pointer keeps the callback alive until this message has been handled; once
        // its owner has released it, messages are dropped.
        auto cb = self->m_callback.lock();
        if (!cb)
            return;
        const std::vector<unsigned char>& m = *message;
        // Anything not starting with F0 goes out as a short message with absent data bytes as 0:
        // C0 05 arrives as (C0, 05, 00). The time is passed as 0, which DeviceCallback replaces
        // with its own stamp when stamping is on.
        if (m[0] == 0xF0) {
            (void)cb->onLongMessage(m.data(), static_cast<uint32_t>(m.size()), 0);
            return;
        }
        (void)cb->onShortMessage(m[0], m.size() > 1 ? m[1] : 0, m.size() > 2 ? m[2] : 0, 0);
    }

    RtMidiBackend::Api m_api;
    std::string m_client;
    std::string m_raw;
    std::weak_ptr<CmidiInCallbackIF> m_callback;
    std::mutex m_mutex; // guards m_rt against open and close on two threads
    std::unique_ptr<RtMidiIn> m_rt;
};

class RtOutDevice final : public CmidiOutDeviceIF {
public:
    RtOutDevice(RtMidiBackend::Api api, std::string client, std::string raw)
        : m_api(api), m_client(std::move(client)), m_raw(std::move(raw)) {}

    bool open() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_rt)
            return false;
        try {
            auto rt = std::make_unique<RtMidiOut>(toRt(m_api), m_client);
            rt->setErrorCallback(&onRtMidiError, const_cast<char*>(apiName(m_api)));
            const int index = findPort(*rt, m_raw);
            if (index < 0)
                return false;
            rt->openPort(static_cast<unsigned>(index), "out");
            if (!rt->isPortOpen())
                return false;
            m_rt = std::move(rt);
            return true;
        } catch (const std::exception& e) {
            DeviceFaults::report(apiName(m_api), e.what());
            return false;
        }
    }

    bool close() override
    {
        // Unlike the input side, the lock is held throughout, so closing waits for a send in
        // progress and later sends find m_rt empty and return false. An exception from closePort
        // still ends with the port released and true returned.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_rt)
            return false;
        try {
            m_rt->closePort();
        } catch (const std::exception&) {
        }
        m_rt.reset();
        return true;
    }

    bool sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t) override
    {
        const uint8_t bytes[3] = {status, data1, data2};
        return send(bytes, shortLength(status));
    }

    bool sendLongMessage(const uint8_t* data, int32_t length, uint64_t) override
    {
        // The length is signed; a negative one would turn into a huge size_t in the cast below.
        if (!data || length <= 0)
            return false;
        return send(data, static_cast<size_t>(length));
    }

    bool isOpen() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rt != nullptr;
    }
    bool isSoftSynth() override { return false; }

private:
    // Number of bytes to send for a status, so that unused data bytes stay off the wire: C5
    // (program change) gives 2, F8 (clock) gives 1, and 90 (note-on) gives 3. F2 passes both tests
    // and also gets its 3 bytes.
    static size_t shortLength(uint8_t status)
    {
        if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3)
            return 2;
        if (status >= 0xF4)
            return 1;
        return 3;
    }

    // Senders come from several threads; RtMidi's output is not thread-safe.
    bool send(const uint8_t* data, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_rt)
            return false;
        try {
            m_rt->sendMessage(data, length);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    RtMidiBackend::Api m_api;
    std::string m_client;
    std::string m_raw;
    std::mutex m_mutex;
    std::unique_ptr<RtMidiOut> m_rt;
};

} // namespace

std::shared_ptr<RtMidiBackend> RtMidiBackend::create(Api api, std::string clientName)
{
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<RtMidiBackend>(new RtMidiBackend(api, std::move(clientName)));
}

std::string RtMidiBackend::name() const
{
    return apiName(m_api);
}

std::string RtMidiBackend::displayName() const
{
    return m_api == Api::Jack ? "JACK MIDI" : "ALSA sequencer";
}

bool RtMidiBackend::available() const
{
    try {
        // Construction is the whole test: RtMidi throws when the sequencer or server cannot be
        // reached. Having no ports still counts as available.
        RtMidiOut probe(toRt(m_api), m_clientName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void RtMidiBackend::enumerateInputs(MidiInInfoList& list)
{
    for (auto& port : listPorts<RtMidiIn>(m_api, m_clientName))
        list.push_back(std::make_shared<RtInInfo>(this, std::move(port)));
}

void RtMidiBackend::enumerateOutputs(MidiOutInfoList& list)
{
    for (auto& port : listPorts<RtMidiOut>(m_api, m_clientName))
        list.push_back(std::make_shared<RtOutInfo>(this, std::move(port)));
}

std::shared_ptr<CmidiInDeviceIF> RtMidiBackend::createInput(
    const std::shared_ptr<CmidiInDeviceInfoIF>& info, const std::shared_ptr<CmidiInCallbackIF>& callback)
{
    // A null info or one of another type fails the cast. The owner test tells the ALSA and JACK
    // back-ends apart, since both use this info class; the empty result lets the device manager
    // try the next back-end.
    auto* mine = dynamic_cast<RtInInfo*>(info.get());
    if (!mine || mine->owner() != this)
        return {};
    return std::make_shared<RtInDevice>(m_api, m_clientName, mine->raw(), callback);
}

std::shared_ptr<CmidiOutDeviceIF> RtMidiBackend::createOutput(const std::shared_ptr<CmidiOutDeviceInfoIF>& info)
{
    auto* mine = dynamic_cast<RtOutInfo*>(info.get());
    if (!mine || mine->owner() != this)
        return {};
    return std::make_shared<RtOutDevice>(m_api, m_clientName, mine->raw());
}

// Scans backwards over digits, a colon, digits and a space, and returns the name unchanged as soon
// as one is missing. In "Client:Port 20:0" the last digit run starts at 15, the colon is at 14,
// the first run starts at 12 and the space is at 11, so the first 11 characters remain. "Port 20"
// has no colon before its digits and stays whole.
std::string RtMidiBackend::stableName(const std::string& raw)
{
    // Drop a trailing " <digits>:<digits>".
    size_t end = raw.size();
    size_t i = end;
    // The cast matters because std::isdigit is undefined for negative char values, which UTF-8
    // bytes can be.
    while (i > 0 && std::isdigit(static_cast<unsigned char>(raw[i - 1])))
        --i;
    if (i == end || i == 0 || raw[i - 1] != ':')
        return raw;
    size_t colon = i - 1;
    size_t j = colon;
    while (j > 0 && std::isdigit(static_cast<unsigned char>(raw[j - 1])))
        --j;
    if (j == colon || j == 0 || raw[j - 1] != ' ')
        return raw;
    return raw.substr(0, j - 1);
}

} // namespace tess
