/*
 * Sets the contract for building and sending MIDI messages, recognising them and driving the
 * sequencer. Two answer styles run side by side: a plain bool, or a Result for success with the
 * verdict in an out parameter, so a successful Result alone does not mean that a test matched.
 * CMidiAccessor offers a subset of these operations and clears the out value of several tests
 * before forwarding.
 */
#pragma once
// The implementation interface behind the MIDI accessor. Results are 0 for
// success or failure codes; the class tests write their answer into `out`.
#include <cstdint>
#include <vector>

#include "devices/midi/MidiEvent.h"
#include "model/ResultCode.h"

namespace tess {

class CMidiAccessorImpl {
public:
    // Virtual, so deleting an implementation through this interface runs its own destructor.
    virtual ~CMidiAccessorImpl() = default;
    // Not a scoped guard: a caller that locks has to unlock on each path out, early returns
    // included.
    virtual Result lock() = 0;
    virtual Result unlock() = 0;
    virtual Result getMessageBytes(const MidiEvent* event, std::vector<uint8_t>& out) = 0;
    virtual Result sendMessage(const MidiEvent* event) = 0;
    // Answers by its return value as well as through out, which the accessor does not clear
    // beforehand.
    virtual bool isStopMessage(const MidiEvent* event, int32_t* out) = 0;
    virtual bool isSectionControl(const MidiEvent* event) = 0;
    virtual bool isNoteOn(const MidiEvent* event) = 0;
    virtual bool isChannelMessage(const MidiEvent* event) = 0;
    virtual bool parseInstrumentControl(const MidiEvent* event, int32_t* kind, int32_t* number, int32_t* value,
                                        uint64_t* value64) = 0;
    virtual bool parseTempoMessage(const MidiEvent* event, uint32_t* value) = 0;
    virtual Result getSectionControl(const MidiEvent* event, int32_t* value) = 0;
    virtual Result startSequencer(uint64_t tick) = 0;
    virtual Result stopSequencer() = 0;
    virtual bool isSequencerRunning() = 0;
    // Takes 16 bits where setTempo takes 32, so a bpm above 65535 cannot be carried here.
    virtual Result queueTempoRecord(uint16_t bpm) = 0;
    virtual Result sendSysEx(uint64_t context, const uint8_t* payload, int32_t length) = 0;
    virtual Result sendXgParameterChange(uint64_t context, uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data,
                                         int32_t length) = 0;
    // context is the third argument here, while the SysEx calls above take it first. The arguments
    // are all integers, so a swapped order still compiles.
    virtual Result sendChannelMessage(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1,
                                      uint8_t data2) = 0;
    virtual Result sendGmSystemOn(uint64_t context) = 0;
    virtual Result sendXgSystemOn(uint64_t context) = 0;
    virtual Result setTempo(uint32_t bpm) = 0;
    virtual Result sendSystemParameter(uint64_t context, uint32_t value) = 0;
    virtual Result sendShortDirect(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1,
                                   uint8_t data2) = 0;
    virtual Result sendInstrumentControl(int32_t kind, uint32_t value, uint64_t context) = 0;
    virtual Result isGmSystemOn(const MidiEvent* event, int32_t* out) = 0;
    virtual Result isXgSystemOn(const MidiEvent* event, int32_t* out) = 0;
    virtual Result isXgParameterChange(const MidiEvent* event, int32_t* out) = 0;
    virtual Result isXgPartParameter(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result isXgPartModeChange(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result isXgEffectParameter(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result isXgInsertionParameter(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result isXgDrumParameter(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result isInstrumentSpecific(const MidiEvent* event, int32_t* out, int32_t mode) = 0;
    virtual Result classifyMessage(const MidiEvent* event, uint16_t* mask, int32_t mode) = 0;
    virtual Result resetChase() = 0;
};

} // namespace tess
