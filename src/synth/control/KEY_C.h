#pragma once

#include <cstdint>

#include "synth/control/PVD_C.h"

namespace tess::kvsyn::pelmar {

class ElementDriverSet;
class NKEY_C;
class PART_C;
class ToneGeneratorControl;
struct NoteRequest;

// What every key can be asked to do at its end.
class KEY_C {
public:
    virtual ~KEY_C() = default;
    virtual void release(int kind) = 0;
};

// One of the 32 element slots: binds a note key's element to the drivers of
// renderer channel = index, with the element's data, note and start pitch.
class CKEY_C final : public KEY_C {
public:
    enum Flag : std::uint8_t {
        WaveAsks = 0x01,     // the wave's flag byte has bit 7 set
        LegatoStart = 0x88,  // bits 3 and 7
        LegatoKindA = 0x20,
        LegatoKindB = 0x40,  // alone: retrigger; with A: take over the other element
    };
    static constexpr int kNoRelease = -1;

    void init(ToneGeneratorControl* control, int index, ElementDriverSet* drivers);
    // Binds the slot to the note key and starts its drivers; false (nothing
    // bound) when the wave cannot play. other: the source element of a legato take-over.
    // pairFirst: this slot plays the second half of a pair whose first half it is.
    bool start(NKEY_C* key, const NoteRequest& request, const ElementChoice& choice, const CKEY_C* other,
               int levelOffset, bool pair = false, const CKEY_C* pairFirst = nullptr);
    // Kinds 1 -> driver release mode 3, 2 -> 4, 5 -> 0, 3 none, any other -> 2;
    // then off the part's updater, back to the pool, unbound.
    void release(int kind) override;
    // Moves the sounding element to another note key playing the request's
    // note; glide: from where its pitch is now.
    void moveTo(NKEY_C* key, const NoteRequest& request, bool glide);
    static int driverReleaseMode(int kind);
    void setLevelOffset(int offset);

    int index() const { return m_index; }
    ElementDriverSet& drivers() const { return *m_drivers; }
    NKEY_C* noteKey() const { return m_key; }
    PART_C* part() const { return m_part; }
    const ElementChoice& data() const { return m_data; }
    int note() const { return m_note; }
    std::uint8_t flags() const { return m_flags; }
    int pitchNote() const { return m_pitchNote; }
    int pitchHundredths() const { return m_pitchHundredths; }
    int lastReleaseMode() const { return m_lastReleaseMode; }

private:
    ToneGeneratorControl* m_control = nullptr;
    int m_index = 0;
    ElementDriverSet* m_drivers = nullptr;
    NKEY_C* m_key = nullptr;
    PART_C* m_part = nullptr;
    ElementChoice m_data;
    int m_note = 60;
    std::uint8_t m_flags = 0;
    int m_pitchNote = 60;
    int m_pitchHundredths = 0;
    int m_lastReleaseMode = kNoRelease;
};

} // namespace tess::kvsyn::pelmar
