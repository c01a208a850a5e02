#pragma once

#include <cstdint>

#include "synth/control/PVD_C.h"

namespace tess::kvsyn::pelmar {

class ElementDriverSet;
class NKEY_C;
class ToneGeneratorControl;
class VKEY_C;
class PART_C;

// What a voice key asks of a note key.
struct NoteRequest {
    std::uint8_t note = 60;      // received key
    std::uint8_t pitchNote = 60; // shifted note
    std::uint8_t velocity = 100;
    std::int8_t port = 0;
    std::uint8_t glideType = 0;
    std::uint8_t glideFrom = 60;
    const std::uint8_t* voice = nullptr;
    const std::uint8_t* drumData = nullptr; // 24 drum parameter bytes for drum notes
    const NKEY_C* takeOverFrom = nullptr;   // mono legato: the key whose envelopes continue
    std::uint32_t startValue = 0;           // held time of the key (0 to 1999) for the held-time level curve
    std::uint8_t portamentoMode = 0;        // 1: constant-time glide (rate by distance)
};

// One sounding note of a part: its elements, and the note-off, pedal and
// sostenuto state until the last element has finished.
class NKEY_C {
public:
    static constexpr int kMaxElements = 16;
    enum State : std::uint8_t {
        NoteOffReceived = 0x80,
        PedalHeld = 0x40,
        SostenutoHeld = 0x20,
        Stopped = 0x08,
        PedalAllowed = 0x02,
        ForceReleased = 0x01,
    };

    void init(ToneGeneratorControl* control, int index) { m_control = control, m_index = index; }
    bool noteOn(VKEY_C* owner, const NoteRequest& request);
    void noteOff();
    void damp();
    void pedalOff(int value);
    void sostenuto(bool on);
    void stop(int mode);
    void end(int mode);
    void elementDone(ElementDriverSet* element);
    void updateElements(int code);

    VKEY_C* owner() const { return m_owner; }
    std::uint8_t state() const { return m_state; }
    std::uint8_t note() const { return m_request.note; }
    std::int8_t port() const { return m_request.port; }
    std::uint8_t velocity() const { return m_request.velocity; }
    std::uint8_t pitchNote() const { return m_request.pitchNote; }
    int elementCount() const { return m_active; }
    bool released() const { return (m_state & NoteOffReceived) != 0; }
    int index() const { return m_index; }
    const NoteRequest& request() const { return m_request; }
    const ElementDriverSet* element(int i) const { return i >= 0 && i < m_active ? m_elements[i] : nullptr; }

    NKEY_C* prev = nullptr; // in the owner's list
    NKEY_C* next = nullptr;

private:
    ToneGeneratorControl* m_control = nullptr;
    int m_index = 0;
    VKEY_C* m_owner = nullptr;
    NoteRequest m_request;
    ElementDriverSet* m_elements[kMaxElements] = {};
    int m_active = 0;
    std::uint8_t m_state = 0;
};

} // namespace tess::kvsyn::pelmar
