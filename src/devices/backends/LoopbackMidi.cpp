/*
 * Routes MIDI bytes between named ports inside the process. An output device hands its bytes to
 * deliver, which records them and then feeds the wired input, the identity answer and the
 * responder's replies, in that order, through inject. Devices hold a weak pointer to the hub and a
 * port index, so their calls return false once the hub is gone; ports are only ever appended,
 * which keeps the indexes valid. What a delivery needs is copied out of the port tables under
 * m_mutex and used after its release, because a callback may send again on the same thread.
 */
#include "devices/backends/LoopbackMidi.h"

#include <algorithm>
#include <atomic>

#include "devices/DeviceClock.h"

namespace tess {

using namespace DududaDezor;

namespace {

const uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// A loopback port's entry in a device list, for either direction.
template <class InfoIF>
class LoopInfo : public InfoIF {
public:
    LoopInfo(const LoopbackMidi* hub, size_t index, std::string name)
        : m_hub(hub), m_index(index), m_name(std::move(name))
    {
    }
    bool isValid() const override { return true; }
    std::string name() const override { return m_name; }
    const LoopbackMidi* hub() const { return m_hub; }
    size_t index() const { return m_index; }

private:
    // Only compared with the hub's own address in createInput and createOutput, not dereferenced,
    // so a list entry may outlive its hub.
    const LoopbackMidi* m_hub;
    size_t m_index;
    std::string m_name;
};

using LoopInInfo = LoopInfo<CmidiInDeviceInfoIF>;

class LoopOutInfo final : public LoopInfo<CmidiOutDeviceInfoIF> {
public:
    using LoopInfo::LoopInfo;
    bool isSoftSynth() const override { return false; }
};

class LoopInDevice final : public CmidiInDeviceIF {
public:
    LoopInDevice(std::weak_ptr<LoopbackMidi> hub, size_t index, std::weak_ptr<CmidiInCallbackIF> callback)
        : m_hub(std::move(hub)), m_index(index), m_callback(std::move(callback)) {}
    // Gives the port back; otherwise it would keep the address of a dead device as its owner and
    // refuse later opens.
    ~LoopInDevice() override { (void)close(); }
    bool open() override
    {
        auto hub = m_hub.lock();
        if (!hub || m_open)
            return false;
        // The device's own address is its ownership token: detachInput frees the port only for the
        // same address.
        m_open = hub->attachInput(m_index, m_callback, this);
        return m_open;
    }
    bool close() override
    {
        if (!m_open)
            return false;
        // Cleared before the hub is looked up, so the device counts as closed even when the hub is
        // gone and the call returns false.
        m_open = false;
        auto hub = m_hub.lock();
        return hub && hub->detachInput(m_index, this);
    }

private:
    std::weak_ptr<LoopbackMidi> m_hub;
    size_t m_index;
    std::weak_ptr<CmidiInCallbackIF> m_callback;
    bool m_open = false; // owner's thread only
};

class LoopOutDevice final : public CmidiOutDeviceIF {
public:
    LoopOutDevice(std::weak_ptr<LoopbackMidi> hub, size_t index) : m_hub(std::move(hub)), m_index(index) {}
    bool open() override
    {
        auto hub = m_hub.lock();
        // Busy is tested only at the open; a device that is already open keeps sending. Outputs
        // have no owner, so several devices may have the same port open.
        if (!hub || hub->isOutputBusy(m_index))
            return false;
        // A second open of the same device returns false and leaves it open.
        return !m_open.exchange(true);
    }
    bool close() override { return m_open.exchange(false); }
    bool sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) override
    {
        if (!m_open)
            return false;
        auto hub = m_hub.lock();
        const uint8_t bytes[3] = {status, data1, data2};
        return hub && hub->deliver(m_index, bytes, shortMessageLength(status), time);
    }
    bool sendLongMessage(const uint8_t* data, int32_t length, uint64_t time) override
    {
        if (!m_open || !data || length <= 0)
            return false;
        auto hub = m_hub.lock();
        return hub && hub->deliver(m_index, data, static_cast<size_t>(length), time);
    }
    bool isOpen() override { return m_open; }
    bool isSoftSynth() override { return false; }

    // Program change, channel pressure and the two-byte system messages
    // travel without the spare byte, as on a wire.
    static size_t shortMessageLength(uint8_t status)
    {
        if (status >= 0xC0 && status <= 0xDF)
            return 2;
        if (status == 0xF1 || status == 0xF3)
            return 2;
        // The real-time bytes F8 to FF and the tune request F6 carry no data, so the status byte
        // travels alone.
        if (status >= 0xF4)
            return 1;
        // Note, controller and pitch-bend messages, and also F2, the song position, which has two
        // data bytes.
        return 3;
    }

private:
    std::weak_ptr<LoopbackMidi> m_hub;
    size_t m_index;
    std::atomic<bool> m_open{false};
};

} // namespace

std::shared_ptr<LoopbackMidi> LoopbackMidi::create()
{
    // The constructor is private, so make_shared cannot be used. The hub must be owned by a
    // shared_ptr, since weak_from_this supplies the pointer that the devices keep.
    return std::shared_ptr<LoopbackMidi>(new LoopbackMidi());
}

void LoopbackMidi::enumerateInputs(MidiInInfoList& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_in.size(); ++i)
        list.push_back(std::make_shared<LoopInInfo>(this, i, m_in[i].name));
}

void LoopbackMidi::enumerateOutputs(MidiOutInfoList& list)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_out.size(); ++i)
        list.push_back(std::make_shared<LoopOutInfo>(this, i, m_out[i].name));
}

std::shared_ptr<CmidiInDeviceIF> LoopbackMidi::createInput(
    const std::shared_ptr<CmidiInDeviceInfoIF>& info, const std::shared_ptr<CmidiInCallbackIF>& callback)
{
    // The cast gives null for an empty info as well as for another back-end's description, so both
    // are refused the same way.
    auto* mine = dynamic_cast<LoopInInfo*>(info.get());
    if (!mine || mine->hub() != this)
        return {};
    return std::make_shared<LoopInDevice>(weak_from_this(), mine->index(), callback);
}

std::shared_ptr<CmidiOutDeviceIF> LoopbackMidi::createOutput(const std::shared_ptr<CmidiOutDeviceInfoIF>& info)
{
    auto* mine = dynamic_cast<LoopOutInfo*>(info.get());
    if (!mine || mine->hub() != this)
        return {};
    return std::make_shared<LoopOutDevice>(weak_from_this(), mine->index());
}

void LoopbackMidi::addInputPort(const std::string& port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    InPort p;
    p.name = port;
    m_in.push_back(std::move(p));
}

void LoopbackMidi::addOutputPort(const std::string& port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    OutPort p;
    p.name = port;
    m_out.push_back(std::move(p));
}

void LoopbackMidi::setOutputBusy(const std::string& port, bool busy)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown port name is ignored here and in the other setters.
    const int o = findOut(port);
    if (o >= 0)
        m_out[static_cast<size_t>(o)].busy = busy;
}

bool LoopbackMidi::isOutputBusy(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return index < m_out.size() && m_out[index].busy;
}

void LoopbackMidi::connect(const std::string& out, const std::string& in)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int o = findOut(out);
    // Only the name is stored and it is looked up at each send, so the input port may be added
    // later. A new call replaces the earlier wire, and an empty name removes it.
    if (o >= 0)
        m_out[static_cast<size_t>(o)].link = in;
}

void LoopbackMidi::attachInstrument(const std::string& out, const std::string& in, std::vector<uint8_t> reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int o = findOut(out);
    if (o < 0)
        return;
    // The reply is moved in and sent again for each matching request; an empty one is dropped by
    // injectAt. An empty input name turns the answer off.
    m_out[static_cast<size_t>(o)].identityReply = std::move(reply);
    m_out[static_cast<size_t>(o)].identityIn = in;
}

void LoopbackMidi::setResponder(const std::string& out, const std::string& in, Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int o = findOut(out);
    if (o < 0)
        return;
    m_out[static_cast<size_t>(o)].responder = std::move(responder);
    m_out[static_cast<size_t>(o)].responderIn = in;
}

bool LoopbackMidi::inject(const std::string& port, const std::vector<uint8_t>& message)
{
    int i;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lock is released before injectAt takes it again, as the mutex is not recursive. The
        // index found here stays right in between because ports are not removed.
        i = findIn(port);
    }
    return i >= 0 && injectAt(static_cast<size_t>(i), message);
}

bool LoopbackMidi::injectAt(size_t index, const std::vector<uint8_t>& message)
{
    if (message.empty())
        return false;
    std::shared_ptr<CmidiInCallbackIF> cb;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (index >= m_in.size() || !m_in[index].owner)
            return false;
        // The strong reference keeps the callback alive through the call below, even when another
        // thread closes the input in the meantime.
        cb = m_in[index].callback.lock();
    }
    if (!cb)
        return true; // delivered to an open device whose callback is gone: dropped
    // The first byte alone picks the path. Anything not starting with F0 goes out as a short
    // message, with missing data bytes as 0 and bytes after the third left out: {C0, 05} arrives
    // as C0, 05, 00.
    if (message[0] == 0xF0)
        return cb->onLongMessage(message.data(), static_cast<uint32_t>(message.size()), 0);
    const uint8_t d1 = message.size() > 1 ? message[1] : 0;
    const uint8_t d2 = message.size() > 2 ? message[2] : 0;
    return cb->onShortMessage(message[0], d1, d2, 0);
}

int LoopbackMidi::openInputCount(const std::string& port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int i = findIn(port);
    // A port has at most one owner, so the answer is 0 or 1, and 0 for an unknown name.
    return i >= 0 && m_in[static_cast<size_t>(i)].owner ? 1 : 0;
}

int LoopbackMidi::inputOpens(const std::string& port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int i = findIn(port);
    return i >= 0 ? m_in[static_cast<size_t>(i)].opens : 0;
}

std::vector<LoopbackMidi::Sent> LoopbackMidi::sent(const std::string& port) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int o = findOut(port);
    // Returns a copy, so the caller can read it while further sends add to the port's record.
    return o >= 0 ? m_out[static_cast<size_t>(o)].sent : std::vector<Sent>{};
}

void LoopbackMidi::clearSent(const std::string& port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int o = findOut(port);
    if (o >= 0)
        m_out[static_cast<size_t>(o)].sent.clear();
}

bool LoopbackMidi::attachInput(size_t index, const std::weak_ptr<CmidiInCallbackIF>& callback, const void* owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_in.size() || m_in[index].owner)
        return false; // a port is opened by one device at a time, as a driver does
    m_in[index].callback = callback;
    m_in[index].owner = owner;
    // Not lowered by detachInput: after open, close and open again it is 2, while openInputCount
    // gives 1.
    ++m_in[index].opens;
    return true;
}

bool LoopbackMidi::detachInput(size_t index, const void* owner)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A closed port has a null owner, which matches no device, so a repeated detach is refused and
    // a device cannot release a port held by another.
    if (index >= m_in.size() || m_in[index].owner != owner)
        return false;
    m_in[index].callback.reset();
    m_in[index].owner = nullptr;
    return true;
}

bool LoopbackMidi::deliver(size_t outIndex, const uint8_t* data, size_t length, uint64_t time)
{
    std::vector<uint8_t> message(data, data + length);
    std::string link;
    std::string identityIn;
    std::vector<uint8_t> identityReply;
    Responder responder;
    std::string responderIn;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (outIndex >= m_out.size())
            return false;
        OutPort& port = m_out[outIndex];
        // Recorded before any delivery, so the sends a callback makes in answer come later in the
        // record than the message that caused them.
        port.sent.push_back(Sent{message, time, getCurrentMicroseconds()});
        link = port.link;
        // Only the exact six bytes match. A request addressed to one device, such as F0 7E 00 06
        // 01 F7, gets no identity answer but still reaches the link and the responder.
        if (!port.identityIn.empty() && length == sizeof kIdentityRequest &&
            std::equal(data, data + length, kIdentityRequest)) {
            identityIn = port.identityIn;
            identityReply = port.identityReply;
        }
        responder = port.responder;
        responderIn = port.responderIn;
    }
    // The result is dropped: a send succeeds even when the wired input is unknown or closed, as
    // with a cable that has nothing at its far end.
    if (!link.empty())
        (void)inject(link, message);
    if (!identityIn.empty())
        (void)inject(identityIn, identityReply);
    if (responder) {
        // The responder runs once, and its returned vector lives until the loop ends, so each
        // reply stays valid while a callback handles it.
        for (const auto& reply : responder(message))
            (void)inject(responderIn, reply);
    }
    return true;
}

int LoopbackMidi::findIn(const std::string& port) const
{
    // The first match wins. Of two ports with the same name, the later one can be opened through
    // its list entry but is not reached by name.
    for (size_t i = 0; i < m_in.size(); ++i)
        if (m_in[i].name == port)
            return static_cast<int>(i);
    return -1;
}

int LoopbackMidi::findOut(const std::string& port) const
{
    for (size_t i = 0; i < m_out.size(); ++i)
        if (m_out[i].name == port)
            return static_cast<int>(i);
    return -1;
}

} // namespace tess
