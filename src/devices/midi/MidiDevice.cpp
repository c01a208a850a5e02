/*
 * Creates the shared MIDI holder, lists the ports, and opens, starts and closes the devices behind
 * them. Control runs from createInstance through init to refreshDeviceLists, which builds the port
 * lists, device slots and callbacks that later calls index by port. Choosing a port takes two
 * steps: openInput or openOutput makes the device, then startInput or startOutput opens it. The
 * output reference is swapped under m_outputMutex, while the calls into the device run outside it.
 */
#include "devices/midi/MidiDevice.h"

#include "devices/DeviceFactory.h"
#include "devices/midi/DeviceCallback.h"

namespace tess {

namespace {
std::mutex g_instanceMutex;
std::shared_ptr<MidiDevice> g_instance; // set once, never replaced
} // namespace

Result MidiDevice::createInstance()
{
    std::shared_ptr<MidiDevice> holder;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance)
            return kOk;
        // Published before init runs, so a failed init still leaves the holder in place, and a
        // later call returns kOk from the check above without running init again.
        g_instance = std::make_shared<MidiDevice>();
        holder = g_instance;
    }
    // init runs outside the lock, so code it reaches may call instance() without blocking on
    // g_instanceMutex.
    const Result r = holder->init();
    return failed(r) ? nest(r, 2) : kOk;
}

std::shared_ptr<MidiDevice> MidiDevice::instance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

Result MidiDevice::init()
{
    auto factory = DeviceFactory::instance();
    if (!factory)
        return fail(1);
    m_inputManager = factory->createMidiInDeviceManager();
    if (!m_inputManager)
        return fail(2);
    m_outputManager = factory->createMidiOutDeviceManager();
    if (!m_outputManager)
        return fail(3);
    if (const Result r = refreshDeviceLists(); failed(r))
        return nest(r, 8);
    if (m_inputCount <= 0)
        return fail(0x19); // no input port: output still works
    if (m_inputCallbacks.empty() || !m_inputCallbacks[0])
        return fail(0x29);
    m_inputCallbacks[0]->setMidiTimeStamp(true); // only the first port stamps with the clock
    return kOk;
}

// Rebuilds everything that depends on the port lists, so open devices are closed and must be
// chosen again afterwards. Infos, device slots and callbacks end up with one entry per input port:
// with 3 ports the valid indexes are 0 to 2 in each.
Result MidiDevice::refreshDeviceLists()
{
    m_inputInfos.clear();
    m_outputInfos.clear();
    if (m_inputManager)
        (void)m_inputManager->enumerateDevices(m_inputInfos);
    if (m_outputManager)
        (void)m_outputManager->enumerateDevices(m_outputInfos);
    m_inputCount = static_cast<int32_t>(m_inputInfos.size());
    // Closed before m_inputCallbacks is cleared, because devices hold weak references and the
    // callbacks are kept alive here.
    for (auto& device : m_inputDevices)
        if (device)
            (void)device->close();
    m_inputDevices.assign(static_cast<size_t>(m_inputCount), nullptr);
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> dropped;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        dropped = std::move(m_outputDevice);
        m_outputOpen = false;
    }
    if (dropped)
        (void)dropped->close();
    m_inputCallbacks.clear();
    for (int32_t i = 0; i < m_inputCount; ++i) {
        // weak_from_this needs the object to be owned by a shared_ptr already, which
        // createInstance ensures before it calls init.
        auto callback = std::make_shared<DeviceCallback>(weak_from_this(), i);
        if (!callback)
            return fail(1);
        m_inputCallbacks.push_back(std::move(callback));
    }
    return kOk;
}

// Makes the device for a port without opening it; startInput does that. The old device goes first,
// so a failed creation leaves the port empty.
Result MidiDevice::openInput(int32_t port)
{
    // -1 reads as 255: out of range, closes nothing.
    discard(closeInput(static_cast<uint8_t>(port)), "replaced");
    if (port < 0 || static_cast<size_t>(port) >= m_inputInfos.size())
        return fail(1);
    if (port >= m_inputCount)
        return fail(2);
    const auto index = static_cast<size_t>(port);
    if (index >= m_inputCallbacks.size() || !m_inputCallbacks[index])
        return fail(3);
    std::shared_ptr<DududaDezor::CmidiInCallbackIF> callback = m_inputCallbacks[index];
    m_inputDevices[index] = m_inputManager ? m_inputManager->createDevice(m_inputInfos[index], callback) : nullptr;
    if (!m_inputDevices[index])
        return fail(4);
    return kOk;
}

Result MidiDevice::startInput(uint8_t port)
{
    if (port >= m_inputCount)
        return fail(1);
    auto& device = m_inputDevices[port];
    if (!device)
        return fail(2);
    if (!device->open())
        return fail(3);
    return kOk;
}

Result MidiDevice::closeInput(uint8_t port)
{
    if (port >= m_inputCount)
        return fail(1);
    // A reference to the slot itself, so the reset below empties it even when close fails. An
    // already empty slot counts as closed.
    auto& device = m_inputDevices[port];
    if (!device)
        return kOk;
    const bool closed = device->close();
    device.reset();
    return closed ? kOk : fail(2);
}

Result MidiDevice::openOutput(int32_t index)
{
    discard(closeOutput(), "replaced");
    if (index < 0 || static_cast<size_t>(index) >= m_outputInfos.size())
        return fail(1);
    auto device = m_outputManager ? m_outputManager->createDevice(m_outputInfos[static_cast<size_t>(index)]) : nullptr;
    if (!device)
        return fail(2);
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_outputDevice = std::move(device);
    m_outputOpen = false;
    return kOk;
}

Result MidiDevice::startOutput()
{
    auto device = outputDevice();
    if (!device)
        return fail(1);
    if (!device->open())
        return fail(2);
    std::lock_guard<std::mutex> lock(m_outputMutex);
    // Opening ran without the lock, so the flag is set only if the opened device is still the
    // current one.
    m_outputOpen = m_outputDevice == device;
    return kOk;
}

Result MidiDevice::closeOutput()
{
    std::shared_ptr<DududaDezor::CmidiOutDeviceIF> device;
    bool wasOpen = false;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        // Taken out under the lock and closed after it: a sender that has already copied the
        // reference keeps the device object alive until its call returns.
        device = std::move(m_outputDevice);
        wasOpen = m_outputOpen;
        m_outputOpen = false;
    }
    // A device whose open failed has nothing to close.
    if (!device || !wasOpen)
        return kOk;
    return device->close() ? kOk : fail(2);
}

Result MidiDevice::closeAll()
{
    for (auto& device : m_inputDevices) {
        if (device)
            (void)device->close();
        device.reset();
    }
    discard(closeOutput(), "best-effort");
    return kOk;
}

void MidiDevice::sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    if (auto device = outputDevice())
        (void)device->sendShortMessage(status, data1, data2, time);
}

void MidiDevice::sendSysEx(const uint8_t* data, int32_t length, uint64_t time)
{
    if (!data || length <= 0)
        return;
    if (auto device = outputDevice())
        (void)device->sendLongMessage(data, length, time);
}

std::shared_ptr<DeviceCallback> MidiDevice::inputCallback(size_t port) const
{
    return port < m_inputCallbacks.size() ? m_inputCallbacks[port] : nullptr;
}

// True once openInput has made a device, even before startInput opens it.
bool MidiDevice::isInputOpen(size_t port) const
{
    return port < m_inputDevices.size() && m_inputDevices[port] != nullptr;
}

std::shared_ptr<DududaDezor::CmidiOutDeviceIF> MidiDevice::outputDevice() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_outputDevice;
}

bool MidiDevice::isOutputOpen() const
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_outputDevice && m_outputOpen;
}

} // namespace tess
