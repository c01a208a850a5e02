#pragma once

#include <cstdint>

#include "synth/control/APART_C.h"
#include "synth/control/ParameterTables.h"
#include "synth/control/PartModulation.h"
#include "synth/control/PartParameterNumber.h"
#include "synth/control/PartVoiceSelect.h"
#include "synth/control/VKEY_C.h"

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;
class ElementDriverSet;

// One of the 17 parts: its parameter memory, the meaning of each part event,
// and the voice-key manager that suits its current voice.
class PART_C : public APART_C {
public:
    // Part rows named by their meaning.
    enum Row : int {
        BankMsb = 11, BankLsb = 12, Program = 13, ReceiveChannel = 14, MonoPoly = 15, SameNote = 16, PartMode = 17,
        NoteShift = 18, DetuneHigh = 19, DetuneLow = 20, Volume = 21, VelDepth = 22, VelOffset = 23, Pan = 24,
        NoteLimitLow = 25, NoteLimitHigh = 26, DryLevel = 27, ChorusSend = 28, ReverbSend = 29, VariationSend = 30,
        Cutoff = 34, Resonance = 35, Attack = 36, Decay = 37, Release = 38,
        RecvBend = 51, RecvChannelPressure = 52, RecvProgram = 53, RecvControl = 54, RecvPolyPressure = 55,
        RecvNote = 56, RecvRpn = 57, RecvNrpn = 58, RecvModulation = 59, RecvSostenuto = 65, RecvBank = 67,
        ScaleTuning = 68, Ac1Number = 92, Ac2Number = 99, Portamento = 106, PortamentoTime = 107,
        VelLimitLow = 112, VelLimitHigh = 113, MonoPriority = 119, Expression = 131, Sustain = 136,
        BendRange = 167, FineMsb = 168, FineLsb = 169, Coarse = 170, ModRangeMsb = 171, ModRangeLsb = 172,
    };

    void init(ToneGeneratorControl* control, int number, int group, int index, int variant);
    void event(int row, int column, int value, int extra);
    void writeParameter(int mapRow, int column, int value);
    int readParameter(int mapRow, int column) const;
    // The byte of part row n (0..189); every driver and controller reads
    // through here, so it stays inline.
    int get(int row) const
    {
        if (static_cast<unsigned>(row) >= static_cast<unsigned>(kPartRows))
            return 0;
        const std::uint8_t offset = kPartOffset[static_cast<std::size_t>(row)];
        if (offset == 255)
            return 0;
        if (row == BendRange) // signed getter
            return m_memory[offset] < 64 ? 0 : m_memory[offset] - 64;
        if (row == Sustain && m_memory[kPartOffset[BankMsb]] == 108)
            return bank108Sustain(m_memory[offset]);
        return m_memory[offset];
    }
    // Direct set (set handler only, no check or notify).
    void setDirect(int row, int value);
    void resetRow(int row, int variant);
    void resetParameter(int row, int variant) override { resetRow(row, variant); }
    int getParameter(int row) const override { return get(row); }
    void setParameter(int row, int value) override { setDirect(row, value); }

    void allSoundOff();
    void onVoiceSelected(const std::uint8_t* voice);
    const std::uint8_t* drumNoteData(int note) const;
    void drumNoteUpdate(int code, int note);
    void updateElements(int code, int key = 255);
    // The element list's operation override: a part-wide update of this
    // number calls the callback instead of the elements (31, none, at start).
    using UpdateOverride = void (*)(void* user, int code);
    void setUpdateOverride(int code, UpdateOverride callback, void* user)
    {
        m_overrideCode = code;
        m_overrideCallback = callback;
        m_overrideUser = user;
    }

    int number() const override { return m_number; }
    int group() const { return m_group; }
    int index() const { return m_index; }
    ToneGeneratorControl* control() const { return m_control; }
    PartModulation& modulation() { return m_modulation; }
    const PartModulation& modulation() const { return m_modulation; }
    PartVoiceSelect& voiceSelect() { return m_voiceSelect; }
    VKEY_BASE_C* activeManager() { return m_active; }
    VKEY_BASE_C& manager(int kind)
    {
        return kind == 1 ? static_cast<VKEY_BASE_C&>(m_drumKeys)
                         : (kind == 2 ? static_cast<VKEY_BASE_C&>(m_pianoKeys) : m_normalKeys);
    }
    VKPC_C& piano() { return m_pianoKeys; }
    bool storeActive() const { return m_storeLength != 255; }
    // Bit 7: sostenuto holds the sustain pedal; low bits the pedal's value.
    std::uint8_t sostenutoMemory() const { return m_sostenutoMemory; }
    std::uint8_t* memory() { return m_memory; }

    std::uint16_t poolCount = 0; // elements of this part in the pool
    std::uint32_t elementMask = 0; // bit i: element i plays for this part (the part's element list)

private:
    void noteOn(int note, int velocity, int port);
    void keyOff(int note, int velocity, int port);
    void controlChange(int controller, int value);
    void internalControl(int column, int value, int extra);
    void notify(int row);
    // The receive switch row that enables a controller row, or -1.
    static int receiveSwitchOf(int row);
    // Clamped store that also rewrites an equal value.
    void setDirectAlways(int row, int value);

    ToneGeneratorControl* m_control = nullptr;
    int m_number = 0, m_group = 0, m_index = 0, m_variant = 0;
    std::uint8_t m_memory[kPartMemory] = {};
    VKEYN_C m_normalKeys;
    VKEYD_C m_drumKeys;
    VKPC_C m_pianoKeys;
    VKEY_BASE_C* m_active = nullptr;
    struct Held {
        std::uint8_t note, velocity;
        std::int8_t port;
    };
    Held m_store[128] = {};
    int m_storeLength = 255;
    std::uint8_t m_sostenutoMemory = 0;
    PartModulation m_modulation;
    PartParameterNumber m_rpn;
    PartVoiceSelect m_voiceSelect;
    int m_overrideCode = 31;
    UpdateOverride m_overrideCallback = nullptr;
    void* m_overrideUser = nullptr;
};

} // namespace tess::kvsyn::pelmar
