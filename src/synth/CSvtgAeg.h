#pragma once

#include <cstdint>

#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgCmn;

// Phases of the amplitude envelope. The attack and the fast release are linear
// in amplitude, the decays and the release logarithmic.
enum class AegPhase : std::int32_t {
    Attack = 0,
    AttackAfterKeyOff = 1, // modes 1 and 2 complete an attack that a key-off interrupts
    Decay1 = 2,
    Decay1Mode2 = 3,       // mode 2 completes decay 1 after key-off before releasing
    Decay1AfterKeyOff = 4, // sustain flag set: decay 1 goes on after key-off
    Decay2 = 5,
    Decay2AfterKeyOff = 6,
    Sustain = 7,           // approaches level 2 and stays
    SustainDecay = 8,      // a sustain rate decays the held note to silence
    Release = 9,
    FastRelease = 10,      // release index 96 and above, linear in amplitude
    Finished = 11,
};

// Amplitude envelope of one voice, stepped once per block.
class CSvtgAeg {
public:
    void init(CSvtgCmn& common);
    void start(const _VTG_CHNL& record);
    // One block; returns true when the envelope has finished.
    bool step();
    // Key-off, or forced (damp, end of a one-shot wave). live: the voice still takes record values.
    void release(const _VTG_CHNL& record, bool forced, bool live);

    void applySustainFlag(std::uint8_t v) { m_sustainFlag = v == 1; }
    void applyMode(std::int32_t v) { m_mode = (v == 1 || v == 2) ? v : 0; }
    void applyAttackRate(int v);
    void applyDecay1Rate(int v);
    void applyDecay2Rate(int v);
    void applySustainRate(int v);
    void applyReleaseRate(int v);
    void applyLevel1(int step);
    void applyLevel2(int step);

    // The voice's reported phase class (envelopePhase) for a sounding voice.
    int reportedPhase() const;
    AegPhase phase() const { return m_phase; }
    std::int32_t code() const { return m_code; }
    float level() const { return m_level; }
    float target() const { return m_target; }
    std::int32_t phaseBlocks() const { return m_phaseBlocks; }
    int lastReleaseRate() const { return m_lastReleaseRate; }
    float meter = 0.0f; // peak output; the common part writes it back after each group

private:
    AegPhase choiceAfterKeyOff() const;
    AegPhase choicePostAttack() const;
    AegPhase decay2OrRelease() const;
    void stepAttack();
    void stepDecay1();
    void stepDecay2();
    void stepRelease();
    void finish();

    const std::int32_t* m_attackTable = nullptr;
    const std::int32_t* m_decayTable = nullptr;
    const std::int32_t* m_releaseTable = nullptr;
    float m_level = 0.0f;   // linear level at block start
    float m_target = 0.0f;  // linear level at block end
    std::int32_t m_phaseBlocks = 0;
    bool m_sustainFlag = false;
    bool m_attackPending = false;
    bool m_fastRelease = false;
    bool m_releasePending = false;
    bool m_attackFlat = false;
    bool m_decay1Hold = false;
    bool m_decay2Hold = false;
    std::int32_t m_mode = 0;
    AegPhase m_phase = AegPhase::Finished;
    std::int32_t m_code = 0x100000;
    std::int32_t m_attackRate = 0, m_decay1Rate = 0, m_decay2Rate = 0, m_sustainRate = 0;
    std::int32_t m_approachRate = 0, m_releaseRate = 0;
    std::int32_t m_attackLevelCode = 0, m_level1Code = 0, m_level2Code = 0;
    std::int32_t m_attackPos = 0; // doubles as the hold counter
    std::int32_t m_attackEnd = 0;
    float m_attackStartLinear = 0.0f, m_attackEndLinear = 0.0f;
    float m_slope = 0.0f, m_intercept = 0.0f;
    int m_lastReleaseRate = 96;
};

} // namespace tess::kvsyn::pelmar::svtg
