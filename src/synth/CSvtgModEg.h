#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

// Phases of a pitch or filter envelope. The numbers in between belong to a hold
// mode this model leaves off.
enum class ModEgPhase : std::int32_t {
    Delay = 0,
    ToLevel1 = 1,
    ToLevel2 = 3,
    ToLevel3 = 5,
    Settle = 7,   // follows level 3 at the approach rate, so a changed level 3 still takes effect
    Release = 8,
    Held = 10,    // release level reached
};

// Pitch or filter envelope (values in pitch-code units), stepped once per block.
class CSvtgModEg {
public:
    void init(CSvtgCmn& common, int approachConstant);
    void start(const VtgEgBlock& block, float rate);
    void step();
    void release(const VtgEgBlock& block);

    void applyDelay(const VtgEgBlock& block, float rate);
    void applyRate(int n, int value);   // n 0-2 rates 1-3, 3 release
    void applyLevel(int n, int cents);  // n 0-2 levels 1-3, 3 release

    // Phase class for the voice queries: 0 delay, 1-3 segments, 4 settled, 5 other.
    int phaseClass() const;
    ModEgPhase phase() const { return m_phase; }
    std::int32_t value() const { return m_value; }
    std::int32_t timer() const { return m_timer; }

private:
    ModEgPhase nextPhaseAfter(ModEgPhase phase) const;

    const std::int32_t* m_decayTable = nullptr;
    ModEgPhase m_phase = ModEgPhase::Settle;
    std::int32_t m_value = 0;
    std::int32_t m_rate[4] = {};   // rates 1-3, release
    std::int32_t m_level[4] = {};  // levels 1-3, release
    std::int32_t m_delay = 0;      // samples
    std::int32_t m_timer = 0;
    std::int32_t m_approachRate = 0;
};

} // namespace tess::kvsyn::pelmar::svtg
