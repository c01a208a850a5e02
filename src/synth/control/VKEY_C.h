#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class PART_C;
class NKEY_C;
class ToneGeneratorControl;

// A part's voice-key manager: turns note events into note keys, with
// same-note and mono handling, glide choice, sustain and sostenuto. Kind 0
// plays melodic voices, kind 1 drum kits.
class VKEY_C {
public:
    enum Kind : std::uint8_t { Normal = 0, Drum = 1 };
    static constexpr std::uint8_t kHoldsKeys = 0x08;

    void init(ToneGeneratorControl* control, PART_C* part, Kind kind);
    void activate(const std::uint8_t* voice, int flags);
    void deactivate();

    void keyOn(int note, int velocity, int port);
    void keyOff(int note, int velocity, int port);
    void allNotesOff();
    void allSoundOff();
    void sustainChanged();
    void sostenuto(int value);
    void portamentoSource(int note);
    // Called by a note key when it has ended (mode 6) or is taken away.
    void unlinkKey(NKEY_C* key);
    void linkKey(NKEY_C* key);

    bool holdsKeys() const { return m_first != nullptr; }
    int scaledVelocity(int velocity) const;
    bool inKeyRange(int note, int velocity) const;
    int shiftedNote(int note) const;
    Kind kind() const { return m_kind; }
    std::uint8_t flags() const { return m_flags; }
    const std::uint8_t* voice() const { return m_voice; }
    NKEY_C* firstKey() const { return m_first; }
    int listKeys(std::uint8_t* notes, std::uint8_t* velocities, std::int8_t* ports, int max) const;
    PART_C* part() const { return m_part; }
    int keyCount() const;

private:
    void drumKeyOn(int note, int velocity, int port);
    void holdNote(int note, int velocity, int port);
    void dropNote(int note, int port);
    bool legatoReturn(NKEY_C* released);
    void stopNote(int note, int port, int mode);

    ToneGeneratorControl* m_control = nullptr;
    PART_C* m_part = nullptr;
    Kind m_kind = Normal;
    std::uint8_t m_flags = 0;
    bool m_sostenutoOn = false;
    const std::uint8_t* m_voice = nullptr;
    int m_lastNote = 60;
    NKEY_C* m_first = nullptr; // start order: oldest first
    NKEY_C* m_last = nullptr;
    std::uint64_t m_portaSources[2] = {};
    // Notes whose keys are down, oldest first: a mono part returns to one of
    // them when the sounding note is let go.
    struct HeldNote {
        std::uint8_t note, velocity;
        std::int8_t port;
    };
    static constexpr int kHeldNotes = 16;
    HeldNote m_held[kHeldNotes] = {};
    int m_heldCount = 0;
    bool m_returning = false;
};

} // namespace tess::kvsyn::pelmar
