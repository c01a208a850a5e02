#pragma once

#include <cstdint>

#include "synth/control/APART_C.h"

namespace tess::kvsyn::pelmar {

class ToneGeneratorControl;

// The A/D part (the XG audio-input part). The tone generator has no audio
// input, but the part's level, pan, dry level and effect sends still travel
// through the effect routing, and its receive channel can make channel
// messages reach it. Audio thread only.
class ADP_C : public APART_C {
public:
    // Rows named by their meaning.
    enum Row : int {
        Level = 2, Pan = 3, Dry = 4, Reverb = 5, Chorus = 6, Variation = 7, Program = 11, ReceiveChannel = 12,
        XgDryLevel = 15, XgVariationSend = 18, ReceiveProgram = 19, Ac1Number = 26, Ac2Number = 27,
        CcVariationSend = 35, LevelOffset = 36, ComputedLevel = 37,
    };
    // Event kinds of event() and value().
    enum Kind : int { kProgram = 0, kController = 1, kXg = 2, kKind11 = 3, kRow = 4 };

    void init(ToneGeneratorControl* control);
    // Maps (kind, index) to a row; check, set and, on a change, notify.
    void event(int kind, int index, int value);
    // The same mapping for reads; 0 for an unsupported index.
    int value(int kind, int index) const;
    int get(int row) const;

    void resetParameter(int row, int variant) override;
    int getParameter(int row) const override { return get(row); }
    void setParameter(int row, int value) override;
    int number() const override { return kAdPartNumber; }

    std::uint8_t assignableValue(int i) const { return m_assignable[i & 1]; }

private:
    static int rowOf(int kind, int index);
    void notify(int row);
    void recomputeLevel();

    ToneGeneratorControl* m_control = nullptr;
    std::uint8_t m_flags = 0;
    std::uint8_t m_memory[128] = {};
    std::uint8_t m_assignable[2] = {};
};

} // namespace tess::kvsyn::pelmar
