/*
 * Declares the singleton that owns a CMioAccessor and exposes its operations; callers get it from
 * instance(), and for most message tests they read a Result for success and an out parameter for
 * the answer.
 */
#pragma once
// The process-wide facade through which the window and the style engine's
// host hooks send MIDI and classify incoming MIDI. Any thread.
#include <memory>
#include <vector>

#include "devices/sequencer/CMioAccessor.h"

namespace tess {

class CMidiAccessor {
public:
    static CMidiAccessor& instance();
    virtual ~CMidiAccessor();

    // Borrowed: m_impl keeps ownership, so callers must not delete it. Calls made through it skip
    // the null check and the failure nesting of the methods below.
    CMioAccessor* impl() { return m_impl.get(); }

    Result getMessageBytes(const MidiEvent* event, std::vector<uint8_t>& out);
    Result sendChannelMessage(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1, uint8_t data2);
    Result sendSysEx(const uint8_t* payload, int32_t length, uint64_t context);
    Result sendXgParameterChange(uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data, int32_t length,
                                 uint64_t context);
    Result setTempo(uint32_t bpm);
    Result resetToneGenerator(uint64_t context);
    Result getSectionControl(const MidiEvent* event, int32_t* value);
    Result isGmSystemOn(const MidiEvent* event, int32_t* out);
    Result isXgSystemOn(const MidiEvent* event, int32_t* out);
    Result isXgPartModeChange(const MidiEvent* event, int32_t* out, int32_t mode);
    Result classifyMessage(const MidiEvent* event, uint16_t* mask, int32_t mode);
    bool isStopMessage(const MidiEvent* event, int32_t* out);
    Result sendMessage(const MidiEvent* event);
    Result startSequencer(uint64_t tick);
    Result stopSequencer();
    // 1 while running, otherwise 0, also without an implementation.
    int32_t isSequencerRunning();
    Result resetChase();
    Result sendInstrumentControl(int32_t kind, uint32_t value, uint64_t context);

private:
    // Private, so instance() is the one place that builds an accessor.
    CMidiAccessor();
    static Result wrap(Result r);

    std::unique_ptr<CMioAccessor> m_impl;
};

} // namespace tess
