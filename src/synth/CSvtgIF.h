/*
 * Separates the code that plays notes from the renderer that sounds them. Callers obtain a channel
 * record, start and stop it with the key calls, adjust it through setters and read its progress
 * back through queries, while render produces the audio. Most calls name a record rather than a
 * voice, so the caller never handles voice objects. The setters largely mirror the apply* methods
 * of CSvtgChIF, and the time conversions mirror those of CSvtgCmn.
 */
#pragma once

#include <cstdint>

#include "synth/SvtgDescription.h"
#include "synth/VtgChnl.h"

namespace tess::kvsyn::pelmar {

// The voice renderer as the element drivers and voice stealing see it. Every
// operation runs on the audio thread; setters and rendering never overlap.
// A record argument is one of the renderer's 32 channel records; "voice" is
// the voice currently bound to it.
class CSvtgIF {
public:
    // Virtual, so the renderer returned by createVoiceRenderer can be deleted through this
    // interface.
    virtual ~CSvtgIF() = default;
    // Takes no length: a bus holds 64 floats, which is also the fixed block size of CSvtgCmn.
    virtual void render() = 0;
    // CSvtgCmn ignores a rate that is unchanged, not positive or NaN, and otherwise rebuilds its
    // step tables.
    virtual void setSampleRate(float rate) = 0;
    virtual std::int32_t countActiveVoices() = 0;
    virtual std::int32_t describe(SvtgDescription* description) = 0;
    // The three reserved methods have empty bodies, so an implementation need not override them.
    // They still occupy places among the virtual functions, so removing one would shift those
    // after it for separately built callers.
    virtual void reserved5() {}
    virtual void reserved6() {}
    virtual void reserved7() {}
    // The 32 records give valid indices 0 to 31, although the parameter type allows far more.
    virtual _VTG_CHNL* channelRecord(std::uint16_t index) = 0;
    virtual void keyOn(_VTG_CHNL* record, std::int32_t a, std::int32_t b) = 0;
    // Takes no record, so it concerns the key-ons as a set rather than a single channel.
    virtual void commitKeyOns() = 0;
    virtual void keyOff(_VTG_CHNL* record, std::int32_t a, std::int32_t b) = 0;
    virtual void retrigger(_VTG_CHNL* record, std::uint16_t dampRate, std::uint16_t unused) = 0;
    // The list carries no end mark; count must match the number of entries that can be read.
    virtual void retriggerList(const RetriggerEntry* list, std::uint16_t count) = 0;
    virtual std::int32_t sampleRateIndex() = 0;
    // From here to startDelayTime, sampleCounter aside, the queries have the names and result
    // types of CSvtgChIF, with the record standing in for the voice.
    virtual std::int32_t keyPhase(_VTG_CHNL* record) = 0;
    virtual std::int32_t envelopePhase(_VTG_CHNL* record) = 0;
    virtual std::uint32_t envelopeTime(_VTG_CHNL* record) = 0;
    virtual std::int32_t envelopeLevel(_VTG_CHNL* record) = 0;
    virtual std::int32_t outputLevel(_VTG_CHNL* record) = 0;
    virtual std::uint32_t quietTime(_VTG_CHNL* record) = 0;
    // Belongs to the renderer as a whole, not to a record. In CSvtgCmn the method of this name
    // returns the count from before the reset, and only the value 1 resets it.
    virtual std::uint16_t sampleCounter(std::uint8_t reset) = 0;
    virtual std::int32_t pitchEnvelopePhase(_VTG_CHNL* record) = 0;
    virtual std::int32_t pitchEnvelopeValue(_VTG_CHNL* record) = 0;
    virtual std::uint32_t pitchEnvelopeTime(_VTG_CHNL* record) = 0;
    virtual std::int32_t filterEnvelopePhase(_VTG_CHNL* record) = 0;
    virtual std::int32_t filterEnvelopeValue(_VTG_CHNL* record) = 0;
    virtual std::uint32_t filterEnvelopeTime(_VTG_CHNL* record) = 0;
    virtual std::int32_t glideReached(_VTG_CHNL* record) = 0;
    virtual std::int32_t glideValue(_VTG_CHNL* record) = 0;
    virtual std::uint32_t startDelayTime(_VTG_CHNL* record) = 0;
    // Carries the four sends and two spares together with the routing; the setters below change
    // the same six values one at a time.
    virtual void setOutputRouting(_VTG_CHNL* record, std::int32_t routingMode, std::uint8_t routingFlag,
                                  std::uint16_t send0, std::uint16_t send1, std::uint16_t send2, std::uint16_t send3,
                                  std::uint16_t spare0, std::uint16_t spare1) = 0;
    virtual void setSend0(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setSend1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setSend2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setSend3(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setSpare0(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setSpare1(_VTG_CHNL* record, std::uint16_t v) = 0;
    // Left and right are separate values, so moving a voice across the stereo field takes both
    // calls.
    virtual void setPanLeft(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPanRight(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual std::uint8_t getModelFlagA() = 0;
    // A voice's apply* methods take no value and read the record, so v has to be stored there
    // before the matching one is called.
    virtual void setLfoDelay(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setLfoFade(_VTG_CHNL* record, std::uint16_t v) = 0;
    // The rate is 32 bits wide, unlike the 16-bit values of the other LFO setters; narrowing it to
    // match them would lose the upper half.
    virtual void setLfoRate(_VTG_CHNL* record, std::uint8_t unit, std::int32_t v) = 0;
    virtual void setLfoPitchOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoAmpOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoFilterOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoAmpOffsetRate(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoPitchDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoAmpDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setLfoFilterDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    // The pitch setters from here to setGlideStart take no unit number: a voice has one pitch
    // envelope and one glide, however many LFO units it has.
    virtual void setPitchOffset(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegDelay(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegRate1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegRate2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegRate3(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegReleaseRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegLevel1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegLevel2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegLevel3(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setPegReleaseLevel(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setGlideRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setGlideStart(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setLevel(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setLevelRampRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegSustainFlag(_VTG_CHNL* record, std::uint8_t v) = 0;
    // Takes a 32-bit mode, while the rates and levels around it are 16 bits wide.
    virtual void setAegMode(_VTG_CHNL* record, std::int32_t v) = 0;
    virtual void setAegAttackRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegDecay1Rate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegDecay2Rate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegSustainRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegReleaseRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegLevel1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setAegLevel2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual std::uint8_t getModelFlagB() = 0;
    // The unit number selects a filter unit; the filter envelope setters further down have none,
    // as the envelope is addressed once per voice.
    virtual void setFilterCutoff(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setFilterCutoffRate(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setFilterResonance(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) = 0;
    virtual void setFegDelay(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegRate1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegRate2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegRate3(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegReleaseRate(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegLevel1(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegLevel2(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegLevel3(_VTG_CHNL* record, std::uint16_t v) = 0;
    virtual void setFegReleaseLevel(_VTG_CHNL* record, std::uint16_t v) = 0;
    // CSvtgChModel has no equaliser units, and CSvtgCmn returns null for the equaliser table kinds
    // 10 and 11.
    virtual std::uint8_t getEqStageCount() = 0;
    // Replaces a whole band in one call, so its values cannot be seen half changed.
    virtual void setEqualiserBand(_VTG_CHNL* record, std::uint8_t band, const VtgEqBand& value) = 0;
    // Rate index and time conversions (samples at 44100 Hz); no record is touched.
    virtual std::int32_t attackTime(_VTG_CHNL* record, std::uint16_t index) = 0;
    // CSvtgCmn answers the inverse question by search, returning the first index whose time does
    // not exceed the one given, or 127 if none is that short.
    virtual std::int32_t attackRateFor(_VTG_CHNL* record, std::uint32_t time) = 0;
    // CSvtgCmn clamps an index to 0..127 and drops the fraction of a sample in the time it
    // returns.
    virtual std::int32_t decayTime(_VTG_CHNL* record, std::uint16_t index) = 0;
    virtual std::int32_t decayRateFor(_VTG_CHNL* record, std::uint32_t time) = 0;
    virtual std::int32_t releaseTime(_VTG_CHNL* record, std::uint16_t index) = 0;
    virtual std::int32_t releaseRateFor(_VTG_CHNL* record, std::uint32_t time) = 0;
    // The B and C pairs have no counterpart in CSvtgCmn, which holds one decay time table.
    virtual std::int32_t decayTimeB(_VTG_CHNL* record, std::uint16_t index) = 0;
    virtual std::int32_t decayRateForB(_VTG_CHNL* record, std::uint32_t time) = 0;
    virtual std::int32_t decayTimeC(_VTG_CHNL* record, std::uint16_t index) = 0;
    virtual std::int32_t decayRateForC(_VTG_CHNL* record, std::uint32_t time) = 0;
};

// Creates the renderer model drawing into buses (8 x 64 floats, owned by the
// caller and kept alive as long as the renderer); null when allocation fails.
CSvtgIF* createVoiceRenderer(float* buses);

} // namespace tess::kvsyn::pelmar
