#pragma once

#include <cstdint>

#include "synth/CSvtgAeg.h"
#include "synth/CSvtgChIF.h"
#include "synth/CSvtgModEg.h"
#include "synth/SvtgVec.h"

namespace tess::kvsyn::pelmar::svtg {

class CSvtgUnitOscIF;
class CSvtgLfoUnit;
class CSvtgUnitDcfIF;
struct LevelVectors;
struct BusRecord;

// The voice's own life cycle (the renderer's VoiceState is derived from it).
enum class ChState : std::int32_t {
    Idle = 0,
    Delayed = 1,        // started, waiting out the record's start delay
    Held = 2,           // sounding, key held
    HeldSilent = 3,     // key held but the amplitude envelope ended: silent, still allocated
    Released = 4,       // sounding, key released
    ReleasedSilent = 5, // envelope ended after release: silent, still allocated until damped or retriggered
    Damping = 6,        // forced fast release; the voice is freed when it ends
};

// Output level ramp. A routing change fades out, re-reads the routing and fades
// back in, so the bus switch is never heard as a click.
enum class LevelPhase : std::int32_t { FadingOut = 0, FadingIn = 1, Following = 2 };

// Depth scale of the voice's LFOs: none during the delay, rising during the fade.
enum class LfoPhase : std::int32_t { Delay = 0, FadeIn = 1, Full = 2 };

// Voice implementation: envelopes, LFO, oscillator and filter unit stepped once
// per 64-frame block; posts its lane to the common part for mixing.
class CSvtgCh : public CSvtgChIF {
public:
    void init(CSvtgCmn& common, int voiceIndex, const float* noiseValues) override;
    void reset() override;
    VoiceState renderBlock() override;
    std::int32_t index() const override;
    void start(_VTG_CHNL* record, int recordIndex, std::int32_t value) override;
    void release() override;
    VoiceState damp() override;
    std::int32_t keyPhase() const override;
    std::int32_t envelopePhase() const override;
    std::uint32_t envelopeTime() const override;
    std::int32_t envelopeLevel() const override;
    std::int32_t outputLevel() const override;
    std::uint32_t quietTime() const override;
    std::int32_t pitchEnvelopePhase() const override;
    std::int32_t pitchEnvelopeValue() const override;
    std::uint32_t pitchEnvelopeTime() const override;
    std::int32_t filterEnvelopePhase() const override;
    std::int32_t filterEnvelopeValue() const override;
    std::uint32_t filterEnvelopeTime() const override;
    std::int32_t glideReached() const override;
    std::int32_t glideValue() const override;
    std::uint32_t startDelayTime() const override;
    void applyLfoDelay() override;
    void applyLfoFade() override;
    void applyLfoRate(int unit) override;
    void applyLfoPitchOffset(int unit) override;
    void applyLfoAmpOffset(int unit) override;
    void applyLfoFilterOffset(int unit) override;
    void applyLfoAmpOffsetRate(int unit) override;
    void applyLfoPitchDepth(int unit) override;
    void applyLfoAmpDepth(int unit) override;
    void applyLfoFilterDepth(int unit) override;
    void applyPitchOffset() override;
    void applyPegDelay() override;
    void applyPegRate1() override;
    void applyPegRate2() override;
    void applyPegRate3() override;
    void applyPegReleaseRate() override;
    void applyPegLevel1() override;
    void applyPegLevel2() override;
    void applyPegLevel3() override;
    void applyPegReleaseLevel() override;
    void applyGlideRate() override;
    void applyGlideStart() override;
    void applyFilterCutoff(int unit) override;
    void applyFilterCutoffRate(int unit) override;
    void applyFilterResonance(int unit) override;
    void applyFegDelay() override;
    void applyFegRate1() override;
    void applyFegRate2() override;
    void applyFegRate3() override;
    void applyFegReleaseRate() override;
    void applyFegLevel1() override;
    void applyFegLevel2() override;
    void applyFegLevel3() override;
    void applyFegReleaseLevel() override;
    void applyEqualiserBand(int band) override;
    void applyAegSustainFlag() override;
    void applyAegMode() override;
    void applyAegAttackRate() override;
    void applyAegDecay1Rate() override;
    void applyAegDecay2Rate() override;
    void applyAegSustainRate() override;
    void applyAegReleaseRate() override;
    void applyAegLevel1() override;
    void applyAegLevel2() override;
    void restartOutput() override;
    void applyLevel() override;
    void applyLevelRampRate() override;
    void applyPanLeft() override;
    void applyPanRight() override;
    void applySend0() override;
    void applySend1() override;
    void applySend2() override;
    void applySend3() override;
    void applySpare0() override;
    void applySpare1() override;
    virtual void postEnvelope();
    virtual void postBusGains();

    // Read-outs for tests.
    ChState state() const { return m_state; }
    bool live() const { return m_live; }
    const CSvtgAeg& amplitudeEnvelope() const { return m_aeg; }
    CSvtgUnitOscIF* oscillator() const { return m_osc; }

protected:
    // The model hands in the units it owns; they live as long as the voice.
    void attachUnits(CSvtgUnitOscIF* const* oscUnits, CSvtgLfoUnit* const* lfoUnits, int lfoCount,
                     CSvtgUnitDcfIF* const* filterUnits, int filterCount);

private:
    struct Glide {
        bool active = false;
        bool reached = true;
        std::int32_t value = 0;  // pitch code
        std::int32_t target = 0;
        std::int32_t rate = 1;
    };

    float rate() const { return *m_sampleRate; }
    bool isSilent() const { return m_state == ChState::HeldSilent || m_state == ChState::ReleasedSilent; }
    // The target of send `bus` from the record's step, silent where the bus is off.
    void applySend(int bus, int step);
    void startLfo();
    void stepLfo();
    void stepPitch();
    void stepFilter();
    void stepOutput();
    void readRouting();
    void computeGains(float envelopeLevel);

    CSvtgCmn* m_common = nullptr;
    int m_blockSize = 64;
    float m_blockInverse = 1.0f / 64.0f;
    std::int32_t* m_lane = nullptr;     // common part's lane counter: this voice posts into that lane
    std::int32_t m_voiceIndex = 0;
    const float* m_sampleRate = nullptr;
    const std::int32_t* m_decayTable = nullptr;
    const std::int32_t* m_glideTable = nullptr;
    const std::int32_t* m_rampTable = nullptr;
    LevelVectors* m_levels = nullptr;   // [group]
    float** m_peakTargets = nullptr;    // [lane]
    BusRecord* m_busRecords = nullptr;  // [4 x group + pair]
    _VTG_CHNL* m_record = nullptr;      // the renderer's record; outlives the voice
    bool m_live = false;
    bool m_sampleEnded = false;
    ChState m_state = ChState::Idle;
    std::int32_t m_startDelayTarget = 0;   // samples
    std::int32_t m_startDelayElapsed = 0;
    CSvtgUnitOscIF* const* m_oscUnits = nullptr; // plain, 8, 16, 24, 32 bit
    CSvtgUnitOscIF* m_osc = nullptr;
    CSvtgLfoUnit* const* m_lfoUnits = nullptr;
    int m_lfoCount = 0;
    CSvtgUnitDcfIF* const* m_filterUnits = nullptr;
    int m_filterCount = 0;
    std::int32_t m_peakWindowBase = 4096; // samples at 44100 Hz
    std::int32_t m_peakWindow = 4096;
    std::int32_t m_peakTimer = 0;

    CSvtgAeg m_aeg;
    CSvtgModEg m_peg;
    CSvtgModEg m_feg;
    Glide m_glide;
    std::int32_t m_pitchOffsetCode = 0;

    std::int32_t m_lfoDelay = 0;  // samples
    std::int32_t m_lfoFade = 0;   // samples
    float m_lfoFadeInverse = 0.0f;
    LfoPhase m_lfoPhase = LfoPhase::Full;
    std::int32_t m_lfoTimer = 0;
    std::int32_t m_lfoOut[4] = {}; // pitch, amplitude, filter, filter offset

    LevelPhase m_levelPhase = LevelPhase::Following;
    std::int32_t m_levelCode = 0x100000, m_levelTarget = 0x100000;
    std::int32_t m_levelRampRate = 0, m_fadeRate = 0;
    std::int32_t m_panLeftCode = 0, m_panLeftTarget = 0, m_panRightCode = 0, m_panRightTarget = 0;
    std::int32_t m_panRate = 0;
    std::int32_t m_sendCode[4] = {}, m_sendTarget[4] = {};
    std::int32_t m_sendRate = 0;
    bool m_busEnable[4] = {};
    bool m_rightEnable = false;
    float m_gainFactor = 1.0f;
    f4 m_gainStartLeft{}, m_gainStartRight{}; // one lane per bus pair
    f4 m_gainEndLeft{}, m_gainEndRight{};
    i4 m_busActive{}; // per bus pair: non-zero when it receives anything this block
};

} // namespace tess::kvsyn::pelmar::svtg
