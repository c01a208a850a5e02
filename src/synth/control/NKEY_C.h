#pragma once

#include <cstdint>

#include "synth/control/PVD_C.h"
#include "synth/control/TickTimer.h"

namespace tess::kvsyn::pelmar {

class CKEY_C;
class ElementDriverSet;
class NKEY_C;
class ToneGeneratorControl;
class VKEY_BASE_C;
class PART_C;

// What a voice key asks of a note key.
struct NoteRequest {
    std::uint8_t note = 60;      // received key
    std::uint8_t pitchNote = 60; // shifted note
    std::uint8_t velocity = 100;
    std::int8_t port = 0;
    std::uint8_t glideType = 0;             // key-on type; 7: the elements of takeOverFrom move to the new key
    std::uint8_t glideFrom = 60;
    const std::uint8_t* voice = nullptr;
    const std::uint8_t* drumData = nullptr; // 24 drum parameter bytes for drum notes
    NKEY_C* takeOverFrom = nullptr;         // mono legato: the key whose envelopes continue; type 7: whose elements move
    std::uint32_t startValue = 0;           // held time of the key (0 to 1999) for the held-time level curve
    std::uint8_t portamentoMode = 0;        // 1: constant-time glide (rate by distance)
    bool legato = false;
    std::uint8_t keyFlags = 0;              // element-key legato kind bits (5, 6)
    // The layers to play: the voice's note-off layers instead of its others,
    // and the wave selection (mask, value) they must match.
    bool keyOffLayers = false;
    std::uint16_t selMask = 0;
    std::uint8_t selValue = 0;
    std::int16_t levelOffset = 0;           // attenuation added to every layer
    std::int16_t layerOffset[8] = {};       // chosen by the lowest tone-flag bit 1..7
    // Piano keys: the pedal value at the key on (0 below 64) and the key mode.
    std::uint8_t pianoPedal = 0;
    std::uint8_t keyMode = 0;
};

// One sounding note of a part: its layers and their elements, and the
// note-off, pedal and sostenuto state until the last element has finished.
// The control object holds 64 of them in the key-off layout (NKOF_C); the
// managers build each one as a plain, key-off-stage or piano key.
class NKEY_C {
public:
    static constexpr int kMaxElements = 16;
    static constexpr int kMaxLayers = 16;
    static constexpr std::uint8_t kNoSlot = 255;
    enum State : std::uint8_t {
        NoteOffReceived = 0x80,
        PedalHeld = 0x40,
        SostenutoHeld = 0x20,
        Stopped = 0x08,
        KeyOffStarting = 0x04,
        PedalAllowed = 0x02,
        ForceReleased = 0x01,
    };
    // Plain note key (NKEY_C), key with note-off layers (NKOF_C), piano key
    // (NKPF_C, which behaves as the plain one and carries the damping level).
    enum class Build : std::uint8_t { Plain, KeyOff, Piano };
    struct Layer {
        std::uint8_t flags = 0;      // bit 7: a pair of elements
        std::uint8_t toneFlags = 0;  // bit 0: timed release
        std::uint8_t first = kNoSlot, second = kNoSlot;
        std::int32_t releaseTick = -1;
    };

    NKEY_C() = default;
    NKEY_C(const NKEY_C&) = delete;
    NKEY_C& operator=(const NKEY_C&) = delete;
    virtual ~NKEY_C() = default;

    void init(ToneGeneratorControl* control, int index) { m_control = control, m_index = index; }
    void build(Build b) { m_build = b; }
    // Starts the key; a request of type 7 instead takes over the elements of
    // request.takeOverFrom, which keeps nothing.
    virtual bool noteOn(VKEY_BASE_C* owner, const NoteRequest& request);
    // A key that is down but silent (a lower note under the mono priority
    // switch): note values and list place only, no element.
    void retake(VKEY_BASE_C* owner, const NoteRequest& request);
    virtual void noteOff();
    void damp();
    void pedalOff(int value);
    void sostenuto(bool on);
    void stop(int mode);
    virtual void end(int mode);
    virtual void elementDone(ElementDriverSet* element, int mode = 6);
    // Mask -1: every element to the owner's base offset; otherwise value + base
    // to the elements of the layers whose tone flags meet the mask.
    void setLevelOffset(int value, int layerMask);
    // Piano damping: an attenuation added to every layer's own offset.
    void setDampingOffset(int value);
    void allowPedal(bool on)
    {
        m_state = static_cast<std::uint8_t>(on ? (m_state | PedalAllowed) : (m_state & ~PedalAllowed));
    }

    VKEY_BASE_C* owner() const { return m_owner; }
    Build build() const { return m_build; }
    std::uint8_t state() const { return m_state; }
    std::uint8_t note() const { return m_request.note; }
    std::int8_t port() const { return m_request.port; }
    std::uint8_t velocity() const { return m_request.velocity; }
    std::uint8_t pitchNote() const { return m_request.pitchNote; }
    int elementCount() const { return m_active; }
    int layerCount() const { return m_layerCount; }
    int neededElements() const { return m_elementCount; }
    const Layer& layer(int i) const { return m_layers[i]; }
    bool released() const { return (m_state & NoteOffReceived) != 0; }
    int index() const { return m_index; }
    const NoteRequest& request() const { return m_request; }
    // The i-th sounding element in slot order.
    const ElementDriverSet* element(int i) const;
    // Sum of the sounding elements' attenuation (the quietest key has the largest).
    int attenuation() const;

    // Piano keys: pedal value, key mode (4 without pedal amount, 20 with) and
    // the damping level moving toward its target (255: none).
    std::uint8_t pianoPedal = 0;
    std::uint8_t keyMode = 0;
    int damping = 255;
    int dampingTarget = 255;

    NKEY_C* prev = nullptr; // in the owner's list, oldest first
    NKEY_C* next = nullptr;

protected:
    // Starts the chosen layers from layer index `firstLayer`; count started.
    int startLayers(const ElementChoice* choices, int count, int firstLayer);
    bool obtainAndStart(const ElementChoice* choices, int layers, int firstLayer);
    int layerLevelOffset(std::uint8_t toneFlags) const;
    void releaseLayer(Layer& l);
    void clearSlots();
    bool takeOver(VKEY_BASE_C* owner, NKEY_C& other);

    ToneGeneratorControl* m_control = nullptr;
    int m_index = 0;
    VKEY_BASE_C* m_owner = nullptr;
    Build m_build = Build::Plain;
    NoteRequest m_request;
    CKEY_C* m_elements[kMaxElements] = {};
    Layer m_layers[kMaxLayers];
    int m_layerCount = 0;
    int m_elementCount = 0;
    int m_active = 0;
    std::uint8_t m_state = 0;
};

// The key-off layout: note-off layers and timed layer release.
class NKOF_C final : public NKEY_C {
public:
    bool noteOn(VKEY_BASE_C* owner, const NoteRequest& request) override;
    void noteOff() override;
    void end(int mode) override;
    void elementDone(ElementDriverSet* element, int mode = 6) override;
    std::uint32_t tickCount() const { return m_tickCount; }
    std::uint32_t releaseBase = 0;

private:
    static void onTick(void* self);
    void tick();
    TickTimer m_timer;
    std::uint32_t m_tickCount = 0;
};

} // namespace tess::kvsyn::pelmar
