#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class PART_C;

// Bank select and program change of one part, with the fallbacks per bank
// category and the memory of the last LSB and program used in each bank.
class PartVoiceSelect {
public:
    void init(PART_C* part, int systemMode, int drumModeDefault);
    void onParameter(int kind, int value);
    void select(int msb, int lsb, int program, bool keepDrumSetup);

    std::uint8_t foundMsb() const { return m_foundMsb; }
    std::uint8_t foundLsb() const { return m_foundLsb; }
    const std::uint8_t* voice() const { return m_voice; }

    static int category(int msb);

private:
    void programChange(int program);
    void setPartMode(int mode);

    PART_C* m_part = nullptr;
    std::uint8_t m_lsbMemory[128] = {};
    std::uint8_t m_programMemory[128] = {};
    std::uint8_t m_pendingMsb = 255, m_pendingLsb = 255, m_pendingProgram = 255;
    std::uint8_t m_askedMsb = 0, m_askedLsb = 0, m_foundMsb = 0, m_foundLsb = 0;
    std::uint8_t m_drumMode = 2;
    std::uint8_t m_melody[3] = {};
    std::uint8_t m_drum[3] = {127, 0, 0};
    std::uint8_t m_quarter[4] = {0, 32, 64, 96};
    const std::uint8_t* m_voice = nullptr;
};

} // namespace tess::kvsyn::pelmar
