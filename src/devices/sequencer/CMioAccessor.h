/*
 * Joins one style sequencer and the thread that plays its queue behind the accessor interface. The
 * overrides are the way in; the private questions ask the host which mode it is in, and
 * queuedOutput combines the answers to pick the route for a message. The two mutexes are
 * independent: one is held by callers between lock and unlock, the other guards the host's
 * callbacks. Host queries should be installed before style output is expected, because without
 * them nothing counts as playing.
 */
#pragma once
// The accessor's implementation: sends queued behind the style sequencer
// while style play runs outside song-sequence mode, else straight to the
// device holder's output; classifies incoming MIDI; builds the instrument's
// control messages.
#include <atomic>
#include <memory>
#include <mutex>

#include "devices/sequencer/CMidiAccessorImpl.h"
#include "devices/sequencer/CMidiProcessorThread.h"
#include "styleplayer/CStylistMidiSequencer.h"

namespace tess {

class MidiDevice;

// The host's answers (the main window, through the engine's host hooks);
// all false until the window installs them.
struct AccessorHostQueries {
    // Plain function pointers with no context argument, so the host has to find its own state.
    // They are called on whichever thread is sending.
    bool (*isSongSequenceMode)() = nullptr;
    bool (*isStylePlaying)() = nullptr;
    bool (*isStylePartEnabled)(uint8_t channel) = nullptr;
};

// Owns both the sequencer and its processor, so references from sequencer() and processor() are
// valid only as long as this object.
class CMioAccessor final : public CMidiAccessorImpl {
public:
    CMioAccessor();
    ~CMioAccessor() override;

    CStylistMidiSequencer& sequencer() { return m_sequencer; }
    CMidiProcessorThread& processor() { return m_processor; }
    // May be called again later; it replaces the whole set, and a member left null answers false
    // from then on.
    void setHostQueries(const AccessorHostQueries& queries);

    Result lock() override;
    Result unlock() override;
    Result getMessageBytes(const MidiEvent* event, std::vector<uint8_t>& out) override;
    Result sendMessage(const MidiEvent* event) override;
    bool isStopMessage(const MidiEvent* event, int32_t* out) override;
    bool isSectionControl(const MidiEvent* event) override;
    bool isNoteOn(const MidiEvent* event) override;
    bool isChannelMessage(const MidiEvent* event) override;
    bool parseInstrumentControl(const MidiEvent* event, int32_t* kind, int32_t* number, int32_t* value,
                                uint64_t* value64) override;
    bool parseTempoMessage(const MidiEvent* event, uint32_t* value) override;
    Result getSectionControl(const MidiEvent* event, int32_t* value) override;
    Result startSequencer(uint64_t tick) override;
    Result stopSequencer() override;
    bool isSequencerRunning() override;
    Result queueTempoRecord(uint16_t bpm) override;
    Result sendSysEx(uint64_t context, const uint8_t* payload, int32_t length) override;
    Result sendXgParameterChange(uint64_t context, uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data,
                                 int32_t length) override;
    Result sendChannelMessage(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1,
                              uint8_t data2) override;
    Result sendGmSystemOn(uint64_t context) override;
    Result sendXgSystemOn(uint64_t context) override;
    Result setTempo(uint32_t bpm) override;
    Result sendSystemParameter(uint64_t context, uint32_t value) override;
    Result sendShortDirect(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1, uint8_t data2) override;
    Result sendInstrumentControl(int32_t kind, uint32_t value, uint64_t context) override;
    Result isGmSystemOn(const MidiEvent* event, int32_t* out) override;
    Result isXgSystemOn(const MidiEvent* event, int32_t* out) override;
    Result isXgParameterChange(const MidiEvent* event, int32_t* out) override;
    Result isXgPartParameter(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result isXgPartModeChange(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result isXgEffectParameter(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result isXgInsertionParameter(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result isXgDrumParameter(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result isInstrumentSpecific(const MidiEvent* event, int32_t* out, int32_t mode) override;
    Result classifyMessage(const MidiEvent* event, uint16_t* mask, int32_t mode) override;
    Result resetChase() override;

private:
    bool songSequenceMode() const;
    bool stylePlaying() const;
    bool stylePartEnabled(uint8_t channel) const;
    // Asks the host twice, each time under its own lock. The answer describes that moment only, so
    // it is taken afresh for a send and not stored.
    bool queuedOutput() const { return !songSequenceMode() && stylePlaying(); }
    // Queued when queued output is active, else direct; fail(1) without a device.
    Result sendBytes(const std::vector<uint8_t>& bytes, uint64_t context);
    // Here the caller has already chosen the route; a missing device fails with 1 on either route.
    Result sendShort(uint8_t status, uint8_t data1, uint8_t data2, uint64_t context, bool queued);

    std::mutex m_mutex; // slots 5 and 6 only
    // Must stay declared before m_sequencer: members are built in this order, and the sequencer's
    // constructor is given the processor. Destruction runs the other way, so the sequencer goes
    // first.
    CMidiProcessorThread m_processor;
    CStylistMidiSequencer m_sequencer;
    // Mutable because the const questions lock it. It is held while a callback runs.
    mutable std::mutex m_queriesMutex;
    AccessorHostQueries m_queries;
};

} // namespace tess
