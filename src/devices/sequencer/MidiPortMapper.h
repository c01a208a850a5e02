#pragma once
// Numbered logical MIDI input ports, each listening to one MIDI-in device
// (or none). The mapper opens and closes devices as the mapping changes and
// fans every incoming message out to the ports mapped to the device that
// received it. Port 1 feeds live chord detection, port 2 is the connected
// instrument (file-transfer receiver and identity check).
//
// Threads: mapping changes on the GUI thread; the dispatchers on the MIDI
// driver threads. The mapping the dispatchers read is a fixed array of
// atomics, so a change never tears a read; everything else is GUI-only.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tess {

using MidiInShortHandler = void (*)(int32_t port, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
using MidiInLongHandler = void (*)(int32_t port, const uint8_t* data, uint32_t length, uint64_t time);
// The fixed jobs of ports 1 and 2, installed by the layers that own them.
using ChordInputSink = void (*)(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
using InstrumentInputSink = void (*)(const uint8_t* data, uint32_t length);

class MidiPortMapper {
public:
    static constexpr int32_t kMaxPorts = 16;

    static MidiPortMapper& instance();

    // ports is clamped to 0..kMaxPorts.
    int32_t init(int32_t ports);
    void resetDeviceResults();
    int32_t slotCount() const { return m_portCount.load(std::memory_order_acquire); }
    int32_t mappingOf(int32_t port) const;
    // Applies request (one device number or -1 per port) and writes the port
    // results back into it: 0, a device code, or -2 (no MIDI-in devices).
    int32_t applyMapping(std::vector<int32_t>& request);
    const std::vector<int32_t>& deviceResults() const { return m_deviceResults; }

    // Driver threads.
    void onShort(uint8_t device, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
    void onLong(uint8_t device, const uint8_t* data, uint32_t length, uint64_t time);

    // Replaced under handlerMutex, which the dispatchers hold while they
    // call them: a replaced handler is never running once the change returns.
    std::atomic<MidiInShortHandler> shortHandler{nullptr};
    std::atomic<MidiInLongHandler> longHandler{nullptr};
    std::mutex handlerMutex;
    std::atomic<ChordInputSink> chordSink{nullptr};
    std::atomic<InstrumentInputSink> transferSink{nullptr};
    std::atomic<InstrumentInputSink> identitySink{nullptr};

private:
    MidiPortMapper();

    std::array<std::atomic<int32_t>, kMaxPorts> m_mapping;
    std::atomic<int32_t> m_portCount{0};
    std::vector<int32_t> m_requested;     // GUI thread
    std::vector<int32_t> m_portResults;   // GUI thread
    std::vector<int32_t> m_deviceResults; // GUI thread
};

// The plain functions of the logical ports.
int32_t midiPortMapperInit(int32_t ports);
int32_t midiPortMapperGetMapping(int32_t count, int32_t* out);
int32_t midiPortMapperSlotCount();
bool isPortAssigned(int32_t port);
bool isChordInputPortAssigned();
bool isInstrumentPortAssigned();
bool isNoInstrumentPort();
// count ≤ 0 applies an empty request. A non-zero result closes every MIDI
// device and rebuilds the holder.
int32_t changeMidiInPorts(int32_t count, int32_t* devices);
// Each waits for a call of the handler it replaces that is in progress.
void setMidiInShortMessageHandler(MidiInShortHandler handler);
void setMidiInLongMessageHandler(MidiInLongHandler handler);
// Seams for live chord detection, the file-transfer receiver and the
// identity check, which install themselves here.
void setChordInputSink(ChordInputSink sink);
void setInstrumentInputSinks(InstrumentInputSink transfer, InstrumentInputSink identity);

} // namespace tess
