#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;

// A drum setup block: per-note parameter memory for notes 13..91. An editable
// setup holds its own 24 bytes per note; a group's default map reads the
// voice bank's record of the part's kit instead.
class DrumSetup {
public:
    static constexpr int kNotes = 79;
    static constexpr int kFirstNote = 13;

    void init(ToneGeneratorControl* control, int group, int number, int variant);
    bool editable() const { return m_number != 255; }
    void selectKit(int requestingPart, int msb, int lsb, int program);
    std::uint16_t kitSelection(int msb) const;
    // Drum row write through the common protocol; true on a change.
    bool set(int note, int row, int value);
    int get(int note, int row) const;
    const std::uint8_t* noteData(int note) const;
    int kitMsb() const { return m_kitMsb; }
    int number() const { return m_number; }

private:
    void fill(int msb, int lsb, int program);

    ToneGeneratorControl* m_control = nullptr;
    int m_group = 0;
    int m_number = 255;
    int m_variant = 0;
    int m_kitMsb = 127;
    std::uint8_t m_kinds[4][2] = {};
    std::uint8_t m_data[kNotes][26] = {};
};

} // namespace tess::kvsyn::pelmar
