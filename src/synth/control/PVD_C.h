#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// One playable layer of a key on: the element, its wave group entry, the wave
// record and the velocity after the element's offset.
struct ElementChoice {
    const std::uint8_t* element = nullptr;
    const std::uint8_t* waveEntry = nullptr;
    const std::uint8_t* waveRecord = nullptr;
    std::uint8_t velocity = 0;
    int groupStride = 0; // bytes per wave entry of the group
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
    int selectElements(const std::uint8_t* voice, int note, int velocity, std::uint16_t selMask,
                       std::uint8_t selValue, ElementChoice* out) const;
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
};

} // namespace tess::kvsyn::pelmar
