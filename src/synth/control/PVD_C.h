#pragma once

#include <cstdint>

#include "synth/control/WaveImageLayout.h"

namespace tess::kvsyn::pelmar {

// One playable layer of a key on: the element, its wave group entry, the wave
// record and the velocity after the element's offset.
struct ElementChoice {
    const std::uint8_t* element = nullptr;
    const std::uint8_t* waveEntry = nullptr;
    const std::uint8_t* waveRecord = nullptr;
    const std::uint8_t* pairRecord = nullptr; // the second element's wave of a pair layer
    std::uint8_t velocity = 0;
    int groupStride = 0; // bytes per wave entry of the group
};

// A piano voice's string and pedal data (the layout's piano record). Null
// record: no piano data, every query answers "absent".
class PianoData {
public:
    PianoData() = default;
    explicit PianoData(const std::uint8_t* record) : m_p(record) {}
    explicit operator bool() const { return m_p != nullptr; }
    bool hasResonance() const { return m_p && (m_p[layout::kPFlags] & layout::kPHasResonance); }
    bool hasPedal() const { return m_p && (m_p[layout::kPFlags] & layout::kPHasPedal); }
    bool hasKeyOff() const { return m_p && (m_p[layout::kPFlags] & layout::kPHasKeyOff); }
    int shortKeyLimit() const { return m_p ? m_p[layout::kPShortKeyLimit] : 0; }
    int releaseLimit() const { return m_p ? m_p[layout::kPReleaseLimit] : 127; }
    int dampRateDown() const { return m_p && m_p[layout::kPDampRateDown] ? m_p[layout::kPDampRateDown] : 1; }
    int dampRateUp() const { return m_p && m_p[layout::kPDampRateUp] ? m_p[layout::kPDampRateUp] : 1; }
    // Each lookup clamps its index; the record is checked at bank creation.
    int releaseVelocityLevel(int velocity) const { return at(layout::kPReleaseVelocity, velocity, 127); }
    int pedalDamping(int pedal, int timeIndex) const;
    int pedalNoiseVelocity(int pressTicks) const { return at(layout::kPPedalNoise, 2 * clampIndex(pressTicks, 30), 61); }
    int pedalNoiseDamping(int pressTicks) const { return at(layout::kPPedalNoise, 2 * clampIndex(pressTicks, 30) + 1, 61); }
    int resonanceOffset(int interval) const { return static_cast<std::int8_t>(at(layout::kPResonanceInterval, interval + 63, 126)); }
    int resonanceLevel(int interval) const { return at(layout::kPResonanceLevel, interval + 63, 126); }
    int resonanceVelocity(int velocity) const { return at(layout::kPResonanceVelocity, velocity, 127); }
    int resonanceNote(int note) const { return at(layout::kPResonanceNote, note, 127); }
    int keyOffLevel(int index) const { return at(layout::kPKeyOffLevel, index, 127); }
    int keyOffDamper(int level) const { return at(layout::kPKeyOffDamper, level, 127); }
    const std::uint8_t* record() const { return m_p; }

private:
    static int clampIndex(int i, int last) { return i < 0 ? 0 : (i > last ? last : i); }
    int at(int table, int i, int last) const { return m_p ? m_p[table + clampIndex(i, last)] : 0; }
    const std::uint8_t* m_p = nullptr;
};

// Two-field description of a tone-group record by its kind byte (byte 0).
struct ToneGroupDescription {
    std::uint16_t code = 0;
    std::uint16_t value = 0;
};

// Read-only view of the voice-data bank of a loaded image (with its wave data,
// the WD_C part). init checks every offset and count against the bank's and
// the sample area's sizes once, so the lookups afterwards need no checks.
class PVD_C {
public:
    static constexpr int kMaxChoices = 16;

    // False when any table, record or sample range lies outside the image.
    bool init(const std::uint8_t* bank, std::uint32_t bankLength, const std::uint8_t* samples,
              std::uint32_t sampleLength);

    bool contains(const void* p) const;
    bool exists(int msb, int lsb, int program) const;
    const std::uint8_t* voice(int msb, int lsb, int program) const;
    // Low byte bit 0 drum voice, bit 1 an element flag on some wave; high byte the voice kind.
    std::uint16_t voiceFlags(const std::uint8_t* voice) const;
    // keyOffLayers: the layers that sound at note-off (element flag) instead of the others.
    int selectElements(const std::uint8_t* voice, int note, int velocity, std::uint16_t selMask,
                       std::uint8_t selValue, ElementChoice* out, bool keyOffLayers = false) const;
    PianoData pianoData(const std::uint8_t* voice) const;
    int pianoCount() const { return static_cast<int>(m_pianoCount); }
    // Kinds 1, 2, 6 give codes 3, 4, 8; kind 4 gives 5 or 6 by byte 1 bit 0;
    // kind 5 gives 7 with a value from the curve it names; kinds 7 and 8 give
    // 9 with a bit per present range; others 1 or 2 by byte 1 bit 0.
    ToneGroupDescription describe(const std::uint8_t* record) const;
    // 24 drum parameter bytes of the note, or null.
    const std::uint8_t* drumRecord(int msb, int lsb, int program, int note) const;
    const std::uint8_t* drumRecordOfVoice(const std::uint8_t* voice, int note) const;
    const std::uint8_t* curve(int number) const; // 128-byte table, null when absent
    const std::uint8_t* waveRecord(int index) const;
    const std::uint8_t* samples() const { return m_samples; }
    std::uint32_t sampleLength() const { return m_sampleLength; }
    int voiceCount() const { return static_cast<int>(m_voiceCount); }

private:
    bool validate();
    bool inside(std::uint64_t offset, std::uint64_t length) const { return offset + length <= m_length; }
    const std::uint8_t* group(int index) const;

    const std::uint8_t* m_bank = nullptr;
    std::uint32_t m_length = 0;
    const std::uint8_t* m_samples = nullptr;
    std::uint32_t m_sampleLength = 0;
    std::uint32_t m_bankIndex = 0, m_programTable = 0, m_slotCount = 0, m_voiceTable = 0, m_voiceCount = 0;
    std::uint32_t m_waveData = 0, m_waveCount = 0, m_drumTable = 0, m_drumCount = 0;
    std::uint32_t m_groupTable = 0, m_groupCount = 0, m_curveArea = 0, m_curveCount = 0;
    std::uint32_t m_pianoDirectory = 0, m_pianoCount = 0;
};

// The voice data set: our images hold one voice-data bank, so the set is that
// bank and answers every voice question itself.
using VoiceDataSet = PVD_C;

} // namespace tess::kvsyn::pelmar
