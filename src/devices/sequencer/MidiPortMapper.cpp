/*
 * Keeps the table from logical port to MIDI-in device and passes incoming messages on by it. A
 * mapping change compares the old table with the request, opens and closes devices to match, and
 * only then publishes the new table. On the way in, a driver callback reaches onShort or onLong,
 * which serve the fixed sinks of ports 1 and 2 first and then call the general handler for each
 * port mapped to the device. The plain functions at the end wrap the single mapper and register
 * the driver callbacks whenever a handler or sink is installed.
 */
#include "devices/sequencer/MidiPortMapper.h"

#include <algorithm>

#include "devices/midi/MidiDevice.h"
#include "devices/midi/MidiInCallbacks.h"
#include "devices/sequencer/MidiDeviceApi.h"

namespace tess {

namespace {

void onMidiInShort(uint8_t device, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    MidiPortMapper::instance().onShort(device, status, data1, data2, time);
}

void onMidiInLong(uint8_t device, const uint8_t* data, uint32_t length, uint64_t time)
{
    MidiPortMapper::instance().onLong(device, data, length, time);
}

// These are indexes into the port table, so the chord port needs at least two ports and the
// instrument port at least three.
constexpr int32_t kChordPort = 1;
constexpr int32_t kInstrumentPort = 2;

} // namespace

MidiPortMapper& MidiPortMapper::instance()
{
    static MidiPortMapper mapper;
    return mapper;
}

MidiPortMapper::MidiPortMapper()
{
    for (auto& m : m_mapping)
        m.store(-1, std::memory_order_relaxed);
}

// Clears every slot before the new count is published with release order, so a dispatcher that
// reads the new count also sees the cleared slots. A count of 20 becomes 16, and -3 becomes 0.
int32_t MidiPortMapper::init(int32_t ports)
{
    const int32_t n = std::clamp(ports, 0, kMaxPorts);
    for (auto& m : m_mapping)
        m.store(-1, std::memory_order_relaxed);
    m_portCount.store(n, std::memory_order_release);
    m_requested.assign(static_cast<size_t>(n), -1);
    m_portResults.assign(static_cast<size_t>(n), 0);
    resetDeviceResults();
    return 0;
}

void MidiPortMapper::resetDeviceResults()
{
    m_deviceResults.assign(static_cast<size_t>(std::max(0, midiDeviceGetCount(kMidiIn))), 0);
}

int32_t MidiPortMapper::mappingOf(int32_t port) const
{
    if (port < 0 || port >= slotCount())
        return -1;
    return m_mapping[static_cast<size_t>(port)].load(std::memory_order_acquire);
}

// The request must hold exactly one entry per port; otherwise the answer is 1 and neither the
// devices, the table nor the request is touched.
int32_t MidiPortMapper::applyMapping(std::vector<int32_t>& request)
{
    const int32_t ports = slotCount();
    if (static_cast<int32_t>(request.size()) != ports)
        return 1;
    m_requested = request;
    const int32_t n = std::max(0, midiDeviceGetCount(kMidiIn));
    m_deviceResults.resize(static_cast<size_t>(n), 0);
    int32_t result = 0;
    // Only devices whose use changes are opened or closed. With three devices, going from ports
    // {0, 0, 1} to {0, -1, 2} leaves device 0 alone (used 2, wanted 1), closes device 1 (used 1,
    // wanted 0) and opens device 2 (used 0, wanted 1).
    for (int32_t d = 0; d < n; ++d) {
        int32_t used = 0;
        int32_t wanted = 0;
        for (int32_t p = 0; p < ports; ++p) {
            used += mappingOf(p) == d ? 1 : 0;
            wanted += m_requested[static_cast<size_t>(p)] == d ? 1 : 0;
        }
        int32_t code = 0;
        if (wanted > 0 && used == 0)
            code = midiDeviceSelect(kMidiIn, d);
        else if (wanted == 0 && used > 0)
            code = midiDeviceClose(kMidiIn, d);
        m_deviceResults[static_cast<size_t>(d)] = code;
        if (code != 0)
            result = 1;
    }
    m_portResults.assign(static_cast<size_t>(ports), 0);
    for (int32_t p = 0; p < ports; ++p) {
        const int32_t want = m_requested[static_cast<size_t>(p)];
        // A port that wants no device keeps the result 0, even when the system has no MIDI-in
        // devices.
        if (want == -1)
            continue;
        if (n > 0) {
            if (want >= 0 && want < n)
                m_portResults[static_cast<size_t>(p)] = m_deviceResults[static_cast<size_t>(want)];
        } else {
            m_portResults[static_cast<size_t>(p)] = -2;
            result = 1;
        }
    }
    // Published after the device loop, because mappingOf must still answer the old mapping while
    // used is counted.
    for (int32_t p = 0; p < ports; ++p)
        m_mapping[static_cast<size_t>(p)].store(m_requested[static_cast<size_t>(p)], std::memory_order_release);
    request = m_portResults;
    return result;
}

void MidiPortMapper::onShort(uint8_t device, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time)
{
    const int32_t ports = slotCount();
    // The sink runs before handlerMutex is taken, so chord input neither waits for a handler
    // change nor needs a handler to be installed.
    if (ports >= 2 && mappingOf(kChordPort) == device)
        if (ChordInputSink sink = chordSink.load(std::memory_order_acquire))
            sink(status, data1, data2, time);
    // A first look without the lock spares the mutex when no handler is set. The handler is loaded
    // again under the lock, since it may have been replaced or cleared in between.
    if (!shortHandler.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(handlerMutex);
    MidiInShortHandler handler = shortHandler.load(std::memory_order_acquire);
    if (!handler)
        return;
    // One device can feed several ports: with the mapping {0, 1, 0}, a message from device 0 calls
    // the handler for port 0 and then port 2. An unassigned port holds -1, which no unsigned
    // device number equals.
    for (int32_t p = 0; p < ports; ++p)
        if (mappingOf(p) == device)
            handler(p, status, data1, data2, time);
}

void MidiPortMapper::onLong(uint8_t device, const uint8_t* data, uint32_t length, uint64_t time)
{
    const int32_t ports = slotCount();
    if (ports >= 3 && mappingOf(kInstrumentPort) == device) {
        // Both sinks see every long message of the instrument port, the transfer receiver first;
        // each has to pick out what concerns it.
        if (InstrumentInputSink sink = transferSink.load(std::memory_order_acquire))
            sink(data, length);
        if (InstrumentInputSink sink = identitySink.load(std::memory_order_acquire))
            sink(data, length);
    }
    if (!longHandler.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(handlerMutex);
    MidiInLongHandler handler = longHandler.load(std::memory_order_acquire);
    if (!handler)
        return;
    for (int32_t p = 0; p < ports; ++p)
        if (mappingOf(p) == device)
            handler(p, data, length, time);
}

int32_t midiPortMapperInit(int32_t ports)
{
    return MidiPortMapper::instance().init(ports);
}

int32_t midiPortMapperGetMapping(int32_t count, int32_t* out)
{
    if (!out)
        return 0;
    // Entries of out beyond the port count are left unwritten, and a negative count copies
    // nothing.
    const int32_t n = std::min(count, MidiPortMapper::instance().slotCount());
    for (int32_t i = 0; i < n; ++i)
        out[i] = MidiPortMapper::instance().mappingOf(i);
    return 0;
}

int32_t midiPortMapperSlotCount()
{
    return MidiPortMapper::instance().slotCount();
}

bool isPortAssigned(int32_t port)
{
    return MidiPortMapper::instance().mappingOf(port) >= 0;
}

bool isChordInputPortAssigned()
{
    return isPortAssigned(kChordPort);
}

bool isInstrumentPortAssigned()
{
    // The instrument counts as assigned only when both directions are there: its input port has a
    // device and a MIDI output is selected.
    return isPortAssigned(kInstrumentPort) && isMidiOutSelected();
}

// Not the exact opposite of isInstrumentPortAssigned: the selected output plays no part here, but
// a missing device holder does.
bool isNoInstrumentPort()
{
    return !MidiDevice::instance() || midiPortMapperSlotCount() < 3 || !isPortAssigned(kInstrumentPort);
}

int32_t changeMidiInPorts(int32_t count, int32_t* devices)
{
    std::vector<int32_t> request;
    if (count > 0 && devices)
        request.assign(devices, devices + count);
    // The request is overwritten with the port results, which are then copied back to the caller's
    // array. After a size mismatch it still holds the device numbers, so the caller gets those
    // back unchanged with the result 1. An empty request matches only a mapper with no ports.
    const int32_t result = MidiPortMapper::instance().applyMapping(request);
    if (count > 0 && devices && static_cast<int32_t>(request.size()) == count)
        std::copy(request.begin(), request.end(), devices);
    if (result != 0) {
        if (auto holder = MidiDevice::instance()) {
            discard(holder->closeAll(), "rebuild");
            discard(holder->init(), "rebuild"); // its code says only which ports are missing
        }
    }
    return result;
}

// Must not be called from inside a handler: the dispatcher holds handlerMutex during that call,
// and the mutex is not recursive. The inner block releases it before the device layer is called.
void setMidiInShortMessageHandler(MidiInShortHandler handler)
{
    {
        MidiPortMapper& mapper = MidiPortMapper::instance();
        std::lock_guard<std::mutex> lock(mapper.handlerMutex);
        mapper.shortHandler.store(handler, std::memory_order_release);
    }
    setMidiInShortCallback(&onMidiInShort);
}

void setMidiInLongMessageHandler(MidiInLongHandler handler)
{
    {
        MidiPortMapper& mapper = MidiPortMapper::instance();
        std::lock_guard<std::mutex> lock(mapper.handlerMutex);
        mapper.longHandler.store(handler, std::memory_order_release);
    }
    setMidiInLongCallback(&onMidiInLong);
}

void setChordInputSink(ChordInputSink sink)
{
    MidiPortMapper::instance().chordSink.store(sink, std::memory_order_release);
    setMidiInShortCallback(&onMidiInShort);
}

void setInstrumentInputSinks(InstrumentInputSink transfer, InstrumentInputSink identity)
{
    // Both sinks are replaced together, so a caller that owns just one must pass the other's
    // present value, as setIdentityReplyHandler does.
    MidiPortMapper::instance().transferSink.store(transfer, std::memory_order_release);
    MidiPortMapper::instance().identitySink.store(identity, std::memory_order_release);
    setMidiInLongCallback(&onMidiInLong);
}

} // namespace tess
