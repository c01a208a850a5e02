/*
 * Declares how one element's decoded wave entry becomes the level, envelope, LFO and filter values
 * that the renderer uses. decodeSections fills a plain ElementSections, and one driver class per
 * concern keeps its results in members that the getters expose. A driver is bound to its element
 * by init, which has to come before start because the element pointer is null until then; the
 * update methods recompute single values while the note runs. The NTRL and GS variants keep the
 * base class interface and replace selected virtual steps.
 */
#pragma once

#include <cstdint>

#include "synth/control/PVD_C.h"

namespace tess::kvsyn::pelmar {

// A forward declaration is enough because this header uses the set through pointers and
// references. Inline bodies here may store the pointer but cannot dereference it.
class ElementDriverSet;

// Curves of the amplitude section, in the order the image stores them.
enum AmpCurve : int {
    // These values index ElementSections::ampCurve, so AmpCurveCount must stay last: with nine
    // curves numbered 0 to 8 it evaluates to 9, the array size. Reordering the names would attach
    // curves to the wrong role, since the order follows the stored data.
    LevelByKey, EgKeyScaling, LevelByVelocity, AttackByVelocity, Decay1ByVelocity, EgVelocity, SecondKey,
    SecondVelocity, HeldTime, AmpCurveCount
};

// The amplitude and pitch sections of one element, decoded from its wave
// entry. Entries written without sections get the equivalent plain values:
// no curves, the entry's rates and levels, its modulation envelope as levels.
struct ElementSections {
    bool present = false;
    // Amplitude.
    int attack = 0, decay1 = 0, decay2 = 0, rate4 = 0, releaseUp = 0, releaseDown = 0;
    int initialLevel = 255, level1 = 0, level2 = 0, level3 = 0;
    // The curve pointers in this struct are borrowed: nothing here frees them, so the bytes they
    // point to must outlive the struct. Null means the entry has no such curve, which curveAt
    // turns into 0.
    const std::uint8_t* ampCurve[AmpCurveCount] = {};
    std::uint8_t depthA = 0, depthB = 0, depthC = 0, depthD = 0, depthE = 0;
    int envelopeMode = 0;
    int voiceLevel = 0;
    // Pitch envelope and tuning.
    int pegCentre = 60, pegScale = 64, pegTime = 0;
    int pegAttack = 0, pegDecay1 = 0, pegDecay2 = 0, pegRelease = 0;
    int pegInitial = 0, pegLevel[3] = {0, 0, 0}, pegReleaseDepth = 0;
    const std::uint8_t* pegVelocityCurve = nullptr;
    int pegDepthNibble = 0, pegKeyFactor = 0, pegVelocityFactor = 0;
    int coarse = 0, fine = 0, elementFine = 0;
    const std::uint8_t* keyPitchCurve = nullptr;
    // Filter envelope.
    int fegScale = 64, fegTime = 0;
    int fegAttack = 0, fegDecay1 = 0, fegDecay2 = 0, fegReleaseUp = 0, fegReleaseDown = 0;
    int fegInitial = 0, fegLevel[3] = {0, 0, 0}, fegReleaseDepthUp = 0, fegReleaseDepthDown = 0;
    const std::uint8_t* fegKeyCurve = nullptr;
    const std::uint8_t* fegDepthVelocityCurve = nullptr;
    const std::uint8_t* fegTimeVelocityCurve = nullptr;
    const std::uint8_t* fegAttackVelocityCurve = nullptr;
    const std::uint8_t* fegRateVelocityCurve = nullptr;
    int fegKeyDepth = 0, fegDepthVelocityDepth = 0, fegTimeVelocityDepth = 0, fegAttackVelocityDepth = 0,
        fegRateVelocityDepth = 0;
    // LFO (entries with the filter section only).
    bool lfoPresent = false;
    int lfoWave = 0, lfoKeySync = 0, lfoSpeed = 0, lfoPhase = 0, lfoAmpDepth = 0, lfoPitchDepth = 0, lfoFilterDepth = 0;
    int lfoDelayField = 0, lfoFade = 0, lfoFlags = 0;
    // Filter (entries of 192 bytes).
    bool filterPresent = false;
    // An entry without the filter section keeps these defaults, so test filterPresent before
    // treating them as decoded data.
    int filterSetup = 0, filterType = 0, filterCutoff = 9600, filterResonance = 16, filterGain = 0, filterSlope = 0,
        filterShaping = 0;
    const std::uint8_t* keyFollowCurve = nullptr;
    const std::uint8_t* cutoffKeyCurve = nullptr;
    const std::uint8_t* cutoffVelocityCurve = nullptr;
    const std::uint8_t* secondCutoffVelocityCurve = nullptr;
    const std::uint8_t* resonanceVelocityCurve = nullptr;
    int keyFollowDepth = 0, cutoffKeyDepth = 0, cutoffVelocityDepth = 0, secondVelocityDepth = 0, resonanceVelocityDepth = 0;
};

// There is no error result; a caller learns what the entry contained from the present, lfoPresent
// and filterPresent flags in out.
void decodeSections(const PVD_C& bank, const ElementChoice& choice, ElementSections& out);

// Shared conventions of the drivers.
int signedCurve(std::uint8_t b);           // T(b): 127 counts as 128, 128..255 negative
// Mapping 127 to +64 instead of +63 makes the range symmetric: 0 gives -64, 64 gives 0 and 127
// gives +64.
int centredParameter(int p);               // p - 64, 127 gives +64
// Accepting a null curve lets callers combine optional curves without testing each pointer; a
// missing curve adds nothing to a sum.
int curveAt(const std::uint8_t* curve, int index); // T of the byte, 0 without a curve
std::uint16_t levelAttenuationEntry(int scaled); // the 256-entry level attenuation table
// One declaration introduces five separate functions, all returning int.
int attackLimit(int k), releaseLimit(int k), gsAttackLimit(int k), gsReleaseCurve(int i), gsReleaseRow(int program);
int pegRateLimit(int index);

// Amplitude: the element's static level as an attenuation (larger is quieter).
class DRV_AMP {
public:
    virtual ~DRV_AMP() = default;
    virtual void init(ElementDriverSet* element);
    virtual void start(int mixerMode);
    // Not virtual itself, but it calls the virtual start, so a restart through a DRV_AMP reference
    // still runs the variant's own start.
    void restart(int mixerMode) { start(mixerMode); }
    virtual void copyFrom(const DRV_AMP& other);
    void update(int mixerMode);
    std::int32_t level() const { return m_level; }
    std::int32_t baseLevel() const { return m_baseLevel; }
    std::int32_t velocityPart() const { return m_velocityPart; }
    int priorityWeight() const { return m_priorityWeight; }

protected:
    // The hook through which a variant changes how controllers act on the level. It is const, so
    // it has to hand its result back instead of storing it.
    virtual std::int32_t controllerOffset(std::int32_t level, int mixerMode, bool atStart) const;
    // Not const, unlike levelFromBase, so this step may record intermediate parts in members.
    // levelFromBase returns its result and leaves the storing to the caller.
    std::int32_t computeBase();
    std::int32_t levelFromBase(int mixerMode) const;

    // Borrowed, never deleted here, so the set must outlive the driver. Plain assignment between
    // drivers would copy this pointer too and bind the target to the other element.
    ElementDriverSet* m_element = nullptr;
    // Levels are attenuations, so the initial 0 means no attenuation, not silence, and of two
    // levels the smaller is the louder.
    std::int32_t m_baseLevel = 0;
    std::int32_t m_level = 0;
    std::int32_t m_velocityPart = 0;
    int m_priorityWeight = 0;
};

class DRV_AMP_NTRL : public DRV_AMP {
public:
    void start(int mixerMode) override;
    // The argument has the base type, so protected members such as other.m_level are not
    // accessible in this override. Use the public getters or call DRV_AMP::copyFrom.
    void copyFrom(const DRV_AMP& other) override;

protected:
    std::int32_t controllerOffset(std::int32_t level, int mixerMode, bool atStart) const override;
};

// Amplitude envelope: rates and levels of the renderer's amplitude envelope.
class DRV_AEG {
public:
    virtual ~DRV_AEG() = default;
    void init(ElementDriverSet* element, std::uint32_t quietTime);
    // Virtual because the NTRL variant replaces the whole start, whereas the GS variant inherits
    // it and changes the step functions.
    virtual void start();
    void restart() { start(); }
    void copyFrom(const DRV_AEG& other);
    // Continues the other element's envelope from its current stage.
    void takeOver(const ElementDriverSet& other);
    void release();
    virtual void holdModeUpdate();
    void attackUpdate();
    void decayUpdate();
    void releaseUpdate();
    int stage() const;
    // Level queries for the pool's scores: the envelope level (A) or the
    // output level (B); out: 1 while the envelope cannot fall any more.
    std::int32_t levelQueryA(bool& out) const;
    std::int32_t levelQueryB(bool& out) const;

    // The rate getters read slot 1 of each pair, so any code that changes a rate has to leave the
    // value meant for readers in slot 1, not slot 0.
    int attackRate() const { return m_attack[1]; }
    int decay1Rate() const { return m_decay1[1]; }
    int decay2Rate() const { return m_decay2[1]; }
    int releaseRate() const { return m_release[1]; }
    std::uint8_t stageFlags() const { return m_stageFlags; }
    bool rising() const { return m_rising; }
    std::uint32_t quietTime() const { return m_quietTime; }

protected:
    // The steps have default bodies instead of being pure, so a variant overrides just the ones
    // that differ; NTRL replaces releaseBase and leaves every step as it is.
    virtual int attackStep(int x) const;
    virtual int decay1Step(int x) const;
    virtual int decay2Step(int x) const;
    virtual int rate4Step(int x) const;
    virtual int releaseBase() const;
    virtual int releaseStep(int x) const;
    // NTRL raises this to 120, so a value of 100 lies above the threshold here but below it there.
    virtual int pedalThreshold() const { return 64; }
    void hold(bool live);
    int computeAttack() const;
    int computeDecay1() const;
    int computeDecay2() const;
    int computeRate4() const;
    int computeRelease() const;
    int interpolatedRelease(int value) const;
    bool remainingLevelsRise() const;

    ElementDriverSet* m_element = nullptr;
    std::uint32_t m_quietTime = 0;
    bool m_released = false;
    int m_keyScaling = 0, m_velocity = 0;
    int m_attackOffset = 0, m_decay1Offset = 0, m_decay2Offset = 0;
    int m_attack[2] = {}, m_decay1[2] = {}, m_decay2[2] = {}, m_rate4[2] = {}, m_release[2] = {};
    std::uint8_t m_stageFlags = 0;
    int m_mode = 0;
    bool m_rising = false;
};

class DRV_AEG_NTRL : public DRV_AEG {
public:
    void start() override;
    void holdModeUpdate() override;

protected:
    int releaseBase() const override;
    int pedalThreshold() const override { return 120; }
};

class DRV_AEG_GS : public DRV_AEG {
protected:
    int attackStep(int x) const override;
    int decay1Step(int x) const override;
    int decay2Step(int x) const override;
    // Returns x unchanged, so the GS variant applies no scaling of its own at this step.
    int rate4Step(int x) const override { return x; }
    int releaseStep(int x) const override;
};

// Pitch envelope: depths and rates of the renderer's pitch envelope.
class DRV_PEG {
public:
    // Nothing in this class is virtual, so the pitch envelope has no variants, and it should not
    // be deleted through a base pointer if a class is ever derived from it.
    void init(ElementDriverSet* element);
    void start();
    void restart() { start(); }
    void copyFrom(const DRV_PEG& other);
    void takeOver(const ElementDriverSet& other);
    void release();
    void attackUpdate();
    void releaseUpdate();
    int stage() const;

    bool running() const { return m_running; }
    int attackRate() const { return m_attack[1]; }
    int releaseRate() const { return m_releaseRate[1]; }
    int releaseDepth() const { return m_releaseDepth[1]; }
    int initialDepth() const { return m_initial[1]; }

private:
    void computeScaling();
    int scaled(int x) const;
    int attackStep(int x) const;
    int releaseStep(int x) const;
    int rateStep(int x, int limitParameter, int halfParameter) const;

    ElementDriverSet* m_element = nullptr;
    bool m_released = false;
    bool m_running = false;
    int m_keyScaling = 0, m_velocity = 0, m_depthScale = 128;
    // As in the amplitude envelope, the public getters read slot 1 of these pairs.
    int m_initial[2] = {}, m_releaseDepth[2] = {};
    int m_time[2] = {};
    int m_attack[2] = {}, m_decay1[2] = {}, m_decay2[2] = {}, m_releaseRate[2] = {};
    std::uint8_t m_stageFlags = 0;
};

// Filter envelope: depths and rates of the renderer's cutoff envelope.
class DRV_CEG {
public:
    virtual ~DRV_CEG() = default;
    // Stores the pointer and computes nothing: a new driver still reports zero rates and running()
    // false after init, and a reused one keeps its earlier values.
    void init(ElementDriverSet* element) { m_element = element; }
    void start();
    void restart() { start(); }
    void copyFrom(const DRV_CEG& other);
    void takeOver(const ElementDriverSet& other);
    void release();
    void attackUpdate();
    void decay2Update();
    void releaseUpdate();
    int stage() const;
    // The filter has no envelope input (not a low-pass): nothing runs.
    void disable();

    bool running() const { return m_running; }
    int attackRate() const { return m_attack[1]; }
    int decay2Rate() const { return m_decay2[1]; }
    int releaseRate() const { return m_release[1]; }

protected:
    // Attack, second decay and release can be varied by a subclass. The first decay has no such
    // hook, so a variant cannot change it separately.
    virtual int attackStep(int x) const;
    virtual int decay2Step(int x) const;
    virtual int releaseStep(int x) const;
    int limitStep(int x, int p) const;
    void computeScaling();
    int scaled(int x) const;
    int releaseBase() const;

    ElementDriverSet* m_element = nullptr;
    bool m_released = false;
    bool m_running = false;
    int m_keyScaling = 0, m_velocity = 0, m_depthScale = 128;
    bool m_depthOrder = false;
    int m_time[2] = {}, m_attack[2] = {}, m_decay1[2] = {}, m_decay2[2] = {}, m_release[2] = {};
    std::uint8_t m_stageFlags = 0;
};

class DRV_CEG_GS : public DRV_CEG {
protected:
    int attackStep(int x) const override;
    int decay2Step(int x) const override;
    int releaseStep(int x) const override;
};

// LFO: wave, rate, delay, fade and the six modulation depths of the channel's LFO.
class DRV_LFO {
public:
    virtual ~DRV_LFO() = default;
    // The comma joins two assignments into one statement, so both the element and the count are
    // stored.
    void init(ElementDriverSet* element, int lfoCount) { m_element = element, m_count = lfoCount; }
    void start();
    void restart() { start(); }
    void copyFrom(const DRV_LFO& other);
    // Each of the six depths has its own update, so a change to one source can be applied without
    // recomputing the other five.
    void pitchDepthUpdate();
    void ampDepthUpdate();
    void filterDepthUpdate();
    void rateUpdate();
    void controllerPitchUpdate();
    void controllerAmpUpdate();
    void controllerFilterUpdate();

    int rate() const { return m_rate; }
    int delay() const { return m_delay; }
    int pitchDepth() const { return m_pitch; }
    int controllerPitch() const { return m_cPitch; }

protected:
    // The amplitude and filter depths that do not come from controllers have no hook here, so the
    // GS variant shares their base computation.
    virtual int delayStep(int x) const;
    virtual int pitchStep(int x) const;
    virtual int rateStep(int x) const;
    virtual int controllerPitchStep(int x) const;
    virtual int controllerAmpStep(int x) const;
    virtual int controllerFilterStep(int x) const;
    int computePitch() const;
    int computeRate() const;
    int query(int destination) const;

    ElementDriverSet* m_element = nullptr;
    int m_count = 1;
    // The rate starts at 6 while its neighbours start at 0, so rate() is nonzero even before
    // start.
    int m_delay = 0, m_fade = 0, m_pitch = 0, m_amp = 0, m_filter = 0, m_rate = 6;
    int m_cPitch = 0, m_cAmp = 0, m_cFilter = 0;
};

class DRV_LFO_GS : public DRV_LFO {
protected:
    int programRow() const;
    int delayStep(int x) const override;
    int pitchStep(int x) const override;
    int rateStep(int x) const override;
    int controllerPitchStep(int x) const override;
    int controllerAmpStep(int x) const override;
    int controllerFilterStep(int x) const override;
};

// Filter: type, cutoff and resonance of the channel's first filter.
class DRV_FILTER {
public:
    void init(ElementDriverSet* element) { m_element = element; }
    void start();
    void cutoffUpdate();
    void resonanceUpdate();
    int cutoff() const { return m_cutoff; }
    int resonance() const { return m_resonance; }

private:
    // The three compute functions are const and return their result, so start and the update
    // methods have to store it themselves.
    int computeBase() const;
    int computeCutoff() const;
    int computeResonance() const;

    ElementDriverSet* m_element = nullptr;
    int m_type = 0;
    int m_offset = 0;
    // Before start, cutoff() reports 19200, which is not the 9600 default of
    // ElementSections::filterCutoff; the resonance default of 16 is the same in both.
    int m_base = 19200;
    int m_cutoff = 19200;
    int m_resonance = 16;
};

// The result is an integer in hundredths, so 550 stands for 5.50 Hz.
int lfoSpeedRate(int speed); // R[v], hundredths of a hertz
int lfoDelayLimit(int p);    // Dl
int lfoRateLimit(int p);     // Rt

int fegRateLimit(int p);   // L, by part parameter 0 to 127
int gsFegRateLimit(int p); // G

} // namespace tess::kvsyn::pelmar
