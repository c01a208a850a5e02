#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

// Pitch or filter envelope (values in pitch-code units), stepped once per block.
// Phases: 0 delay, 1/3/5 toward levels 1/2/3, 7 settle at level 3, 8 release, 10 held.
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
    int phase() const { return m_phase; }
    std::int32_t value() const { return m_value; }
    std::int32_t timer() const { return m_timer; }

private:
    int nextPhaseAfter(int phase) const;

    const std::int32_t* m_decayTable = nullptr;
    int m_phase = 7;
    std::int32_t m_value = 0;
    std::int32_t m_rate[4] = {};   // rates 1-3, release
    std::int32_t m_level[4] = {};  // levels 1-3, release
    std::int32_t m_delay = 0;      // samples
    std::int32_t m_timer = 0;
    std::int32_t m_approachRate = 0;
};

} // namespace tess::kvsyn::pelmar::svtg
