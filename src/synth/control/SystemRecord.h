#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;

// A part system (0: 16 parts and 2 drum setups, 1: one part): master tune,
// volume and transpose, and the set-up on system resets.
class SystemRecord {
public:
    void init(ToneGeneratorControl* control, int index);
    // Set-up by the flags (low nibble the mode, 64 all-parameter reset, 128
    // first set-up).
    void setUp(int flags);
    // A system reset message: set-up, the master tune of both systems, then
    // the part routes.
    void reset(int flags);
    void onSystemEvent(int kind, int param, int value);
    void onGmEvent(int param, int value);
    int value(int row) const;
    // Mapped access: groups 0 to 2 go through a table of 64 numbers each
    // (index 17 stands for a missing parameter: get 0, set nothing); group 3
    // is direct, (3, 14) the master tuning sum.
    int get(int group, int number) const;
    void set(int group, int number, int value);

    int index() const { return m_index; }
    int mode() const { return m_mode; }
    int partCount() const { return m_partCount; }
    int drumSetupCount() const { return m_drumSetups; }
    int firstPart() const { return m_index == 0 ? 0 : 16; }
    std::int32_t masterTuning() const { return m_coarse + m_fine; }
    int masterVolume() const { return m_masterVolume; }
    int transpose() const { return m_transpose; }
    int levelOffset() const { return 0; }
    std::uint8_t tuneNibble(int i) const { return m_tune[i]; }
    void setTuneNibbles(const std::uint8_t* n);
    // Bit 0: a part's receive channel changed since the last first set-up.
    std::uint8_t changedFlags() const { return m_changed; }
    void markChanged(std::uint8_t bits) { m_changed = static_cast<std::uint8_t>(m_changed | bits); }

private:
    void recomputeFine();
    void retune();

    ToneGeneratorControl* m_control = nullptr;
    int m_index = 0;
    int m_mode = 0;
    int m_partCount = 16;
    int m_drumSetups = 2;
    std::uint8_t m_tune[4] = {0, 4, 0, 0}; // master tune nibbles, centre 0x400
    std::uint8_t m_gmFine[2] = {0x40, 0x00};
    bool m_fineFromGm = false;
    int m_masterVolume = 127;
    int m_attenuator = 0;
    int m_transpose = 64;
    std::int32_t m_coarse = 0;
    std::int32_t m_fine = 0;
    std::uint8_t m_systemBytes[128] = {};
    std::uint8_t m_changed = 0;
};

} // namespace tess::kvsyn::pelmar
