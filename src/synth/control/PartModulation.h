#pragma once

#include <cstdint>

#include "synth/control/TickTimer.h"

namespace tess::kvsyn::pelmar {

class PART_C;

// A part's controller sources turned into sums per destination. Sums are
// recomputed on the next control tick after a change; the elements then get
// their update.
class PartModulation {
public:
    enum Source { Bend = 0, KeyPressure = 1, ChannelPressure = 2, ModWheel = 3, Ac1 = 4, Ac2 = 5 };
    enum Dest { Amp = 0, Filter = 1, Pitch = 2, LfoPitch = 3, LfoFilter = 4, LfoAmp = 5, Level = 6 };
    static constexpr int kRecompute = 0x7FFF;

    void init(PART_C* part);
    void setSource(int source, int value, int key = 0);
    std::int32_t query(int kind, int key) const;
    std::int32_t sourceValue(int kind, int key) const;
    void refresh(int what); // 0 base level, 1 filter offset, 2 tuning
    void startPitchRamp();
    void onTick();

    std::int32_t baseLevel() const { return m_baseLevel; }
    std::int32_t tuning() const { return m_tuning; }
    std::int32_t pitchSum() const { return m_pitchSum; }
    std::uint16_t updateFlags() const { return m_flags; }

private:
    void computeSource(int slot, int value);
    template <int S>
    void computeSourceOf(int value);
    int param(int n) const;

    PART_C* m_part = nullptr;
    std::uint16_t m_flags = 0;
    std::int16_t m_bend = 0;
    std::uint8_t m_keyPressure[62] = {};
    std::uint8_t m_values[6] = {}; // by source number (bend unused)
    std::int16_t m_records[6][7] = {}; // by source number
    std::int32_t m_baseLevel = 0;
    std::int32_t m_tuning = 0;
    std::int32_t m_filterOffset = 0;
    std::int32_t m_ampSum = 0, m_pitchSum = 0, m_filterSum = 0, m_levelSum = 0;
    std::int32_t m_lfoPitch = 0, m_lfoFilter = 0, m_lfoAmp = 0;
    std::int32_t m_rampValue = 0, m_rampTarget = 0, m_rampStep = 0;
};

} // namespace tess::kvsyn::pelmar
