/*
 * Lets the renderer drive a voice without knowing which units it is built from. A voice is given
 * the shared CSvtgCmn once through init, bound to a channel record by start, and then asked for
 * blocks through renderBlock, with release and damp as the two ways of ending it. The query
 * methods expose envelope, glide and level progress between blocks. Parameter changes travel
 * through the record, since the apply* methods carry no value.
 */
#pragma once

#include <cstdint>

#include "synth/SvtgVoiceState.h"
#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar::svtg {

// The forward declaration is enough here because init takes only a reference; an implementation
// that uses the shared tables must include CSvtgCmn.h.
class CSvtgCmn;

// One of the renderer's voices. Audio thread only. The apply* setters re-read
// one field of the record the voice was started with and do nothing once the
// voice is no longer live.
class CSvtgChIF {
public:
    // Virtual, so a voice can be destroyed through a pointer to this interface.
    virtual ~CSvtgChIF() = default;
    virtual void init(CSvtgCmn& common, int voiceIndex, const float* noiseValues) = 0;
    virtual void reset() = 0;
    // A rendered voice is not yet audible in the buses: voices post into the lanes of CSvtgCmn,
    // whose endBlock filters and mixes them.
    virtual VoiceState renderBlock() = 0;
    virtual std::int32_t index() const = 0;
    // The record must stay valid while the voice is live, because the apply* methods go back to
    // it.
    virtual void start(_VTG_CHNL* record, int recordIndex, std::int32_t value) = 0;
    virtual void release() = 0;
    virtual VoiceState damp() = 0;
    virtual std::int32_t keyPhase() const = 0;
    virtual std::int32_t envelopePhase() const = 0;
    virtual std::uint32_t envelopeTime() const = 0;
    virtual std::int32_t envelopeLevel() const = 0;
    virtual std::int32_t outputLevel() const = 0;
    virtual std::uint32_t quietTime() const = 0;
    virtual std::int32_t pitchEnvelopePhase() const = 0;
    virtual std::int32_t pitchEnvelopeValue() const = 0;
    virtual std::uint32_t pitchEnvelopeTime() const = 0;
    virtual std::int32_t filterEnvelopePhase() const = 0;
    virtual std::int32_t filterEnvelopeValue() const = 0;
    virtual std::uint32_t filterEnvelopeTime() const = 0;
    virtual std::int32_t glideReached() const = 0;
    virtual std::int32_t glideValue() const = 0;
    virtual std::uint32_t startDelayTime() const = 0;
    // Write the new value into the record before calling this or another apply* method; called
    // earlier, it would pick up the old value.
    virtual void applyLfoDelay() = 0;
    virtual void applyLfoFade() = 0;
    // CSvtgChModel attaches a single LFO unit, so with that voice 0 is the one index that has a
    // unit behind it.
    virtual void applyLfoRate(int unit) = 0;
    virtual void applyLfoPitchOffset(int unit) = 0;
    virtual void applyLfoAmpOffset(int unit) = 0;
    virtual void applyLfoFilterOffset(int unit) = 0;
    virtual void applyLfoAmpOffsetRate(int unit) = 0;
    virtual void applyLfoPitchDepth(int unit) = 0;
    virtual void applyLfoAmpDepth(int unit) = 0;
    virtual void applyLfoFilterDepth(int unit) = 0;
    virtual void applyPitchOffset() = 0;
    virtual void applyPegDelay() = 0;
    virtual void applyPegRate1() = 0;
    virtual void applyPegRate2() = 0;
    virtual void applyPegRate3() = 0;
    virtual void applyPegReleaseRate() = 0;
    virtual void applyPegLevel1() = 0;
    virtual void applyPegLevel2() = 0;
    virtual void applyPegLevel3() = 0;
    virtual void applyPegReleaseLevel() = 0;
    virtual void applyGlideRate() = 0;
    virtual void applyGlideStart() = 0;
    // Here unit counts filter units, not LFO units; CSvtgChModel attaches one.
    virtual void applyFilterCutoff(int unit) = 0;
    virtual void applyFilterCutoffRate(int unit) = 0;
    virtual void applyFilterResonance(int unit) = 0;
    virtual void applyFegDelay() = 0;
    virtual void applyFegRate1() = 0;
    virtual void applyFegRate2() = 0;
    virtual void applyFegRate3() = 0;
    virtual void applyFegReleaseRate() = 0;
    virtual void applyFegLevel1() = 0;
    virtual void applyFegLevel2() = 0;
    virtual void applyFegLevel3() = 0;
    virtual void applyFegReleaseLevel() = 0;
    virtual void applyEqualiserBand(int band) = 0;
    virtual void applyAegSustainFlag() = 0;
    virtual void applyAegMode() = 0;
    virtual void applyAegAttackRate() = 0;
    virtual void applyAegDecay1Rate() = 0;
    virtual void applyAegDecay2Rate() = 0;
    virtual void applyAegSustainRate() = 0;
    virtual void applyAegReleaseRate() = 0;
    virtual void applyAegLevel1() = 0;
    virtual void applyAegLevel2() = 0;
    virtual void restartOutput() = 0;
    virtual void applyLevel() = 0;
    virtual void applyLevelRampRate() = 0;
    virtual void applyPanLeft() = 0;
    virtual void applyPanRight() = 0;
    virtual void applySend0() = 0;
    virtual void applySend1() = 0;
    virtual void applySend2() = 0;
    virtual void applySend3() = 0;
    virtual void applySpare0() = 0;
    virtual void applySpare1() = 0;
};

} // namespace tess::kvsyn::pelmar::svtg
