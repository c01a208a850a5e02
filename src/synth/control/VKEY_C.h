#pragma once

#include <cstdint>

#include "synth/control/NKEY_C.h"
#include "synth/control/PVD_C.h"
#include "synth/control/TickTimer.h"

namespace tess::kvsyn::pelmar {

class PART_C;
class ToneGeneratorControl;

// The sustain value as a part on bank MSB 108 reads it: a half-pedal curve.
constexpr int bank108Sustain(int v)
{
    constexpr std::uint8_t kLow[13] = {5, 10, 15, 20, 26, 31, 36, 41, 47, 52, 57, 62, 68};
    constexpr std::uint8_t kHigh[12] = {73, 78, 82, 87, 91, 96, 100, 105, 109, 114, 118, 123};
    if (v <= 55)
        return 0;
    if (v <= 68)
        return kLow[v - 56];
    if (v <= 80)
        return kHigh[v - 69];
    return 127;
}

// A voice-key manager: turns a part's note events into note keys. Every part
// has one of each kind and uses the one that suits its current voice.
class VKEY_C {
public:
    virtual ~VKEY_C() = default;
    virtual void prepareKeyPoolLink() = 0;
    virtual void init(ToneGeneratorControl* control, PART_C* part) = 0;
    virtual void activate(const std::uint8_t* voice, int flags) = 0;
    virtual void keyOn(int note, int velocity, int port) = 0;
    virtual void keyOff(int note, int velocity, int port) = 0;
    virtual void allNotesOff() = 0;
    virtual void allSoundOff() = 0;
    virtual void portamentoSource(int note) = 0; // 128 clears
    virtual void sustainChanged() = 0;
    virtual void sostenuto(int value) = 0;
    virtual void deactivate() = 0;
    // A key of this manager has ended (mode 6) or is taken away.
    virtual void unlinkKey(NKEY_C* key, int mode) = 0;
    virtual bool busy() const = 0;
    virtual NKEY_C* firstKey() const = 0;
    virtual const std::uint8_t* currentVoice() const = 0;
    virtual int listKeys(std::uint8_t* notes, std::uint8_t* velocities, std::int8_t* ports, int max) const = 0;
};

// What every manager keeps: its part, its keys in start order, the voice, the
// last note and the portamento source notes.
class VKEY_BASE_C : public VKEY_C {
public:
    enum Kind : std::uint8_t { Normal = 0, Drum = 1, Piano = 2 };
    static constexpr std::uint8_t kHoldsKeys = 0x08;
    static constexpr std::uint8_t kBusy = 0x10;
    static constexpr std::uint8_t kKind3Voice = 0x20;
    static constexpr std::uint8_t kPedalDown = 0x40;
    static constexpr std::uint8_t kKeyOffStage = 0x80;
    static constexpr int kOffsetNone = 256;

    bool busy() const override { return (m_flags & kBusy) != 0; }
    NKEY_C* firstKey() const override { return m_first; }
    const std::uint8_t* currentVoice() const override { return m_voice; }
    int listKeys(std::uint8_t* notes, std::uint8_t* velocities, std::int8_t* ports, int max) const override;
    void prepareKeyPoolLink() override {}

    int scaledVelocity(int velocity) const;
    bool inKeyRange(int note, int velocity) const;
    int shiftedNote(int note) const;
    void linkKey(NKEY_C* key);
    bool holdsKeys() const { return m_first != nullptr; }
    int keyCount() const;
    Kind kind() const { return m_kind; }
    std::uint8_t flags() const { return m_flags; }
    const std::uint8_t* voice() const { return m_voice; }
    PART_C* part() const { return m_part; }
    ToneGeneratorControl* control() const { return m_control; }
    int baseOffset() const { return m_baseOffset; }
    int keyOffOffset() const { return m_keyOffOffset; }
    void setKeyOffOffset(int v) { m_keyOffOffset = v; }
    void setVoice(const std::uint8_t* voice) { m_voice = voice; }
    int lastNote() const { return m_lastNote; }

protected:
    void initBase(ToneGeneratorControl* control, PART_C* part, Kind kind);
    void unlinkFromList(NKEY_C* key);
    // Ends every key of the list at once (each unlinks itself as it ends).
    void endAllKeys();
    void stopNote(int note, int port, int mode);
    // The normal manager's key on after the velocity and same-note steps:
    // glide, a key from the pool built as asked, mono release, sostenuto.
    NKEY_C* startKey(int note, int velocity, int port, NKEY_C::Build build, const NoteRequest& extra);
    void releaseKey(NKEY_C* key);
    void holdNote(int note, int velocity, int port);
    void dropNote(int note, int port);
    bool legatoReturn(NKEY_C* released);
    void releaseFirst(int note, int port);
    void setSostenutoMarks(int value);
    void clearPortamento()
    {
        m_portaSources[0] = m_portaSources[1] = 0;
        m_portaCount = 0;
    }
    void addPortamentoSource(int note);
    void keysSustain();

    ToneGeneratorControl* m_control = nullptr;
    PART_C* m_part = nullptr;
    Kind m_kind = Normal;
    std::uint8_t m_flags = 0;
    std::uint8_t m_sostenuto = 0; // bit 6: sostenuto on
    std::uint8_t m_voiceByte = 0; // bit 7: glides from the last note
    const std::uint8_t* m_voice = nullptr;
    int m_lastNote = 60;
    int m_baseOffset = 0;
    int m_keyOffOffset = kOffsetNone;
    NKEY_C* m_first = nullptr; // start order: oldest first
    NKEY_C* m_last = nullptr;
    std::uint64_t m_portaSources[2] = {};
    int m_portaCount = 0;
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

// Melodic voices.
class VKEYN_C : public VKEY_BASE_C {
public:
    void init(ToneGeneratorControl* control, PART_C* part) override { initBase(control, part, Normal); }
    void activate(const std::uint8_t* voice, int flags) override;
    void keyOn(int note, int velocity, int port) override;
    void keyOff(int note, int velocity, int port) override;
    void allNotesOff() override;
    void allSoundOff() override;
    void portamentoSource(int note) override;
    void sustainChanged() override { keysSustain(); }
    void sostenuto(int value) override;
    void deactivate() override;
    void unlinkKey(NKEY_C* key, int mode) override;
};

// Drum kits: per-note data, alternate groups, notes that ignore note-off.
class VKEYD_C final : public VKEYN_C {
public:
    void init(ToneGeneratorControl* control, PART_C* part) override { initBase(control, part, Drum); }
    void activate(const std::uint8_t* voice, int flags) override;
    void keyOn(int note, int velocity, int port) override;
    void keyOff(int note, int velocity, int port) override;
    void allNotesOff() override;
    void sostenuto(int value) override;
    void deactivate() override;
};

class VKPC_C;

// Sympathetic resonance of a piano's undamped strings.
class VKSRC_C final : public VKEY_BASE_C {
public:
    static constexpr int kMaxSources = 9;
    static constexpr int kMaxKeys = 32;
    void bind(VKPC_C* piano) { m_piano = piano; }
    void init(ToneGeneratorControl* control, PART_C* part) override;
    void activate(const std::uint8_t*, int) override {}
    // The piano's key on of shifted note n: resonance keys of the other undamped strings.
    void keyOn(int note, int velocity, int port) override;
    // Source note damped: struck from every resonance key's list.
    void keyOff(int note, int velocity, int port) override;
    void allNotesOff() override {}
    void allSoundOff() override;
    void portamentoSource(int) override {}
    void sustainChanged() override {}
    void sostenuto(int) override {}
    void deactivate() override {}
    void unlinkKey(NKEY_C* key, int mode) override;
    // Source notes of a sounding resonance key (bit n: note n).
    bool hasSource(const NKEY_C& key, int note) const;

private:
    VKPC_C* m_piano = nullptr;
    std::uint64_t m_sources[64][2] = {}; // by key index
};

// Key-off noise of a piano: a short key sounded when a string is damped.
class VKKOF_C final : public VKEY_BASE_C {
public:
    // Held time (ticks) to the key-off level table's index: 2000 steps.
    static int heldTimeIndex(int ticks);
    void bind(VKPC_C* piano) { m_piano = piano; }
    void init(ToneGeneratorControl* control, PART_C* part) override;
    void activate(const std::uint8_t*, int) override {}
    void keyOn(int note, int velocity, int port) override;
    void keyOff(int note, int velocity, int port) override;
    void allNotesOff() override;
    void allSoundOff() override;
    void portamentoSource(int) override {}
    void sustainChanged() override {}
    void sostenuto(int) override {}
    void deactivate() override {}
    void unlinkKey(NKEY_C* key, int mode) override;
    // Sounds the noise of a damped string: shifted note, velocity, ticks held,
    // the note's damper level; false when nothing sounds.
    bool sound(int note, int velocity, int heldTicks, int damperLevel);
    // The pedal's release noise on note 0.
    bool soundPedalRelease(int velocity);
    void tick();

private:
    VKPC_C* m_piano = nullptr;
    std::uint8_t m_ticks[64] = {}; // by key index
};

// Piano voices: per-string dampers, the damper pedal with its press timing
// and noise, key-off noise and sympathetic resonance.
class VKPC_C final : public VKEY_BASE_C {
public:
    struct Damper {
        std::uint8_t effective = 0; // 127 undamped
        std::uint8_t keyLevel = 0;
        bool keyDown = false;
        bool sostenutoHeld = false;
        std::uint8_t velocity = 0;  // of the last key on, 0 once used
        std::uint32_t onTick = 0;
    };
    static constexpr int kAmountOff = 256;

    void prepareKeyPoolLink() override;
    void init(ToneGeneratorControl* control, PART_C* part) override;
    void activate(const std::uint8_t* voice, int flags) override;
    void keyOn(int note, int velocity, int port) override;
    void keyOff(int note, int velocity, int port) override;
    void allNotesOff() override;
    void allSoundOff() override;
    void portamentoSource(int note) override;
    void sustainChanged() override;
    void sostenuto(int value) override;
    void deactivate() override;
    void unlinkKey(NKEY_C* key, int mode) override;

    // Row 7 column 99: setting 0 resonance, 1 pedal, 2 release amount.
    void setSetting(int setting, int amount);
    void tick();

    const Damper& damper(int note) const { return m_dampers[note & 127]; }
    const PianoData& pianoData() const { return m_data; }
    int pedal() const { return m_pedal; }
    int previousPedal() const { return m_previousPedal; }
    bool pressTimed() const { return m_pressTimed; }
    std::uint32_t tickCount() const { return m_tickCount; }
    int resonanceAmount() const { return m_resonanceAmount; }
    int pedalAmount() const { return m_pedalAmount; }
    int releaseAmount() const { return m_releaseAmount; }
    bool bank108() const { return m_bank108; }
    NKEY_C* pedalNoiseKey() const { return m_pedalNoise; }
    VKSRC_C& resonance() { return m_resonance; }
    VKKOF_C& keyOffNoise() { return m_keyOff; }
    int pedalNoiseCount() const { return m_pedalNoiseCount; }

private:
    static void onTick(void* self);
    int effectiveOf(const Damper& d) const;
    // Recomputes one note's effective level; true when it changed.
    bool recompute(int note);
    void recomputeAll();
    void applyPedal(int p, int damping = -1);
    void applyDamping(NKEY_C* key);
    void soundPedalNoise(int pressTicks);
    void releasePedalNoise();
    void noteDamped(int note, int shifted);
    int countUnreleased(int note) const;

    Damper m_dampers[128];
    std::uint32_t m_tickCount = 0;
    int m_pedal = 0;
    int m_previousPedal = 0;
    bool m_pressTimed = false;
    std::uint32_t m_pressStart = 0;
    int m_resonanceAmount = kAmountOff;
    int m_pedalAmount = kAmountOff;
    int m_releaseAmount = kAmountOff;
    bool m_bank108 = false;
    PianoData m_data;
    TickTimer m_timer;
    NKEY_C* m_pedalNoise = nullptr;
    int m_pedalNoiseVelocity = 0;
    int m_pedalNoiseCount = 0;
    VKSRC_C m_resonance;
    VKKOF_C m_keyOff;
};

} // namespace tess::kvsyn::pelmar
