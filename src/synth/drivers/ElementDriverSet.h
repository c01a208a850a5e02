#pragma once

#include <cstdint>

#include "synth/control/NKEY_C.h"
#include "synth/control/PVD_C.h"
#include "synth/drivers/DriverTables.h"

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;
class PART_C;
class RenderLink;

// One element: a wave of a voice played on one renderer channel record. The
// drivers turn the voice data, the part's parameters and its controllers into
// the record's start values and, on updates, into setter commands through the
// render link. Control side only.
class ElementDriverSet {
public:
    void attach(ToneGeneratorControl* control, RenderLink* link, int index);
    // Fills the record from the choice and starts it; false when the wave cannot play.
    bool start(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice);
    void release();
    void damp();
    void stop();
    void update(int code);

    int index() const { return m_index; }
    NKEY_C* key() const { return m_key; }
    PART_C* part() const { return m_part; }
    std::uint8_t receivedKey() const { return m_receivedKey; }
    bool released() const { return m_released; }
    std::uint32_t serial() const { return m_serial; }
    const DriverSet& drivers() const { return m_drivers; }
    // Values of the last start or update (tests and the pool's scores).
    std::int32_t pitchCents() const { return m_pitch; }
    std::int32_t levelSteps() const { return m_level; }
    std::int32_t panLeft() const { return m_panLeft; }
    std::int32_t panRight() const { return m_panRight; }
    std::int32_t basePitch() const { return m_basePitch; }

    // Element list of the part (singly linked).
    ElementDriverSet* nextInPart = nullptr;
    std::uint8_t poolState = 0; // bit 7 released

private:
    std::int32_t computePitch() const;
    std::int32_t computeLevel() const;
    void computePan();
    void computeSends(std::int16_t* sends) const;
    std::int32_t computeCutoff() const;
    std::int32_t lfoPitchDepth() const;
    int drumParam(int n) const;

    ToneGeneratorControl* m_control = nullptr;
    RenderLink* m_link = nullptr;
    int m_index = 0;
    NKEY_C* m_key = nullptr;
    PART_C* m_part = nullptr;
    ElementChoice m_choice;
    const std::uint8_t* m_drumData = nullptr;
    bool m_drum = false;
    int m_voiceKind = 0;
    DriverSet m_drivers{};
    std::uint8_t m_receivedKey = 60;
    std::uint8_t m_pitchNote = 60;
    std::uint8_t m_velocity = 100;
    bool m_released = false;
    bool m_random = false;
    int m_pan = 64;
    std::uint32_t m_serial = 0;
    std::int32_t m_basePitch = 0;
    std::int32_t m_pitch = 0;
    std::int32_t m_level = 0;
    std::int32_t m_panLeft = 0;
    std::int32_t m_panRight = 0;
};

} // namespace tess::kvsyn::pelmar
