/*
 * Declares the renderer that drivers reach through CSvtgIF. They address notes by channel record,
 * and the class keeps the changing link from record to voice to itself. Calls fall into note
 * control, read-back of a voice's progress, parameter setters and time or rate conversions. A
 * repeated note goes through retrigger, keyOn, commitKeyOns and then render. The arrays come from
 * the deriving model through attachPool, and initialise then prepares them.
 */
#pragma once

#include <cstdint>

#include "synth/CSvtgIF.h"
#include "synth/KvlibRandom.h"
#include "synth/SvtgVoiceState.h"

namespace tess::kvsyn::pelmar::svtg {

// Only pointers to these two are held here, so forward declarations are enough.
class CSvtgCmn;
class CSvtgChIF;

// Renderer implementation over a pool the model supplies: 64 voices, 32
// channel records and one common part. Audio thread only; nothing allocates
// after construction.
class CSvtg : public CSvtgIF {
public:
    // Leaves the pool pointers null: render() and the note calls would dereference them, so
    // attachPool and initialise must come first.
    CSvtg();
    // A copy would share the pool but move its own cursor, and the records' owner field would
    // still point to the first object.
    CSvtg(const CSvtg&) = delete;
    CSvtg& operator=(const CSvtg&) = delete;

    // Takes no buffers, since the buses were already given to the common part by initialise().
    void render() override;
    void setSampleRate(float rate) override;
    std::int32_t countActiveVoices() override;

    // The pointer goes straight into the model's array; an index of 32 or more gives null.
    _VTG_CHNL* channelRecord(std::uint16_t index) override;
    // Of the two numbers only b reaches the voice. A record that is null or has an index out of
    // range is ignored.
    void keyOn(_VTG_CHNL* record, std::int32_t a, std::int32_t b) override;
    // Call after a batch of keyOn calls, so that their voices change from started to active
    // together.
    void commitKeyOns() override;
    void keyOff(_VTG_CHNL* record, std::int32_t a, std::int32_t b) override;
    // Prepares the record for a new note. The voice it ends up with stays reserved, out of reach
    // of other searches, until keyOn starts it.
    void retrigger(_VTG_CHNL* record, std::uint16_t dampRate, std::uint16_t unused) override;
    // A null list is ignored, but count is taken on trust and must not exceed the entries present.
    void retriggerList(const RetriggerEntry* list, std::uint16_t count) override;
    // Gives the index listed at m_rateIndex, not a frequency: 2 stands for 44100 Hz.
    std::int32_t sampleRateIndex() override;
    std::int32_t keyPhase(_VTG_CHNL* record) override;
    std::int32_t envelopePhase(_VTG_CHNL* record) override;
    std::uint32_t envelopeTime(_VTG_CHNL* record) override;
    std::int32_t envelopeLevel(_VTG_CHNL* record) override;
    std::int32_t outputLevel(_VTG_CHNL* record) override;
    std::uint32_t quietTime(_VTG_CHNL* record) override;
    std::uint16_t sampleCounter(std::uint8_t reset) override;
    std::int32_t pitchEnvelopePhase(_VTG_CHNL* record) override;
    std::int32_t pitchEnvelopeValue(_VTG_CHNL* record) override;
    std::uint32_t pitchEnvelopeTime(_VTG_CHNL* record) override;
    std::int32_t filterEnvelopePhase(_VTG_CHNL* record) override;
    std::int32_t filterEnvelopeValue(_VTG_CHNL* record) override;
    std::uint32_t filterEnvelopeTime(_VTG_CHNL* record) override;
    std::int32_t glideReached(_VTG_CHNL* record) override;
    std::int32_t glideValue(_VTG_CHNL* record) override;
    std::uint32_t startDelayTime(_VTG_CHNL* record) override;
    void setOutputRouting(_VTG_CHNL* record, std::int32_t routingMode, std::uint8_t routingFlag,
                                  std::uint16_t send0, std::uint16_t send1, std::uint16_t send2, std::uint16_t send3,
                                  std::uint16_t spare0, std::uint16_t spare1) override;
    void setSend0(_VTG_CHNL* record, std::uint16_t v) override;
    void setSend1(_VTG_CHNL* record, std::uint16_t v) override;
    void setSend2(_VTG_CHNL* record, std::uint16_t v) override;
    void setSend3(_VTG_CHNL* record, std::uint16_t v) override;
    void setSpare0(_VTG_CHNL* record, std::uint16_t v) override;
    void setSpare1(_VTG_CHNL* record, std::uint16_t v) override;
    void setPanLeft(_VTG_CHNL* record, std::uint16_t v) override;
    void setPanRight(_VTG_CHNL* record, std::uint16_t v) override;
    std::uint8_t getModelFlagA() override;
    void setLfoDelay(_VTG_CHNL* record, std::uint16_t v) override;
    void setLfoFade(_VTG_CHNL* record, std::uint16_t v) override;
    void setLfoRate(_VTG_CHNL* record, std::uint8_t unit, std::int32_t v) override;
    void setLfoPitchOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoAmpOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoFilterOffset(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoAmpOffsetRate(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoPitchDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoAmpDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setLfoFilterDepth(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setPitchOffset(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegDelay(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegRate1(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegRate2(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegRate3(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegReleaseRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegLevel1(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegLevel2(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegLevel3(_VTG_CHNL* record, std::uint16_t v) override;
    void setPegReleaseLevel(_VTG_CHNL* record, std::uint16_t v) override;
    void setGlideRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setGlideStart(_VTG_CHNL* record, std::uint16_t v) override;
    void setLevel(_VTG_CHNL* record, std::uint16_t v) override;
    void setLevelRampRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegSustainFlag(_VTG_CHNL* record, std::uint8_t v) override;
    void setAegMode(_VTG_CHNL* record, std::int32_t v) override;
    void setAegAttackRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegDecay1Rate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegDecay2Rate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegSustainRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegReleaseRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegLevel1(_VTG_CHNL* record, std::uint16_t v) override;
    void setAegLevel2(_VTG_CHNL* record, std::uint16_t v) override;
    std::uint8_t getModelFlagB() override;
    void setFilterCutoff(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setFilterCutoffRate(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setFilterResonance(_VTG_CHNL* record, std::uint8_t unit, std::uint16_t v) override;
    void setFegDelay(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegRate1(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegRate2(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegRate3(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegReleaseRate(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegLevel1(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegLevel2(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegLevel3(_VTG_CHNL* record, std::uint16_t v) override;
    void setFegReleaseLevel(_VTG_CHNL* record, std::uint16_t v) override;
    std::uint8_t getEqStageCount() override;
    void setEqualiserBand(_VTG_CHNL* record, std::uint8_t band, const VtgEqBand& value) override;
    // This and the conversions below ignore the record and ask the common part, so their answers
    // are the same for all channels.
    std::int32_t attackTime(_VTG_CHNL* record, std::uint16_t index) override;
    std::int32_t attackRateFor(_VTG_CHNL* record, std::uint32_t time) override;
    std::int32_t decayTime(_VTG_CHNL* record, std::uint16_t index) override;
    std::int32_t decayRateFor(_VTG_CHNL* record, std::uint32_t time) override;
    std::int32_t releaseTime(_VTG_CHNL* record, std::uint16_t index) override;
    std::int32_t releaseRateFor(_VTG_CHNL* record, std::uint32_t time) override;
    std::int32_t decayTimeB(_VTG_CHNL* record, std::uint16_t index) override;
    std::int32_t decayRateForB(_VTG_CHNL* record, std::uint32_t time) override;
    std::int32_t decayTimeC(_VTG_CHNL* record, std::uint16_t index) override;
    std::int32_t decayRateForC(_VTG_CHNL* record, std::uint32_t time) override;

    // Second construction step: wires the pool to the caller's buses.
    void initialise(float* buses);

    // The index is not checked and must be 0 to 63.
    VoiceState voiceState(int voice) const { return m_voiceStates[voice]; }
    // Gives -1 for a record that is null or out of range. The answer can change with each
    // retrigger, so don't keep it across one.
    int voiceIndexOf(const _VTG_CHNL* record) const;
    // The voice the next search tries first, which need not be free.
    std::int32_t allocCursor() const { return m_allocCursor; }

protected:
    // The model's arrays; all live as long as the model.
    void attachPool(CSvtgCmn* common, _VTG_CHNL* records, CSvtgChIF** voices, CSvtgChIF** recordMap,
                    VoiceState* voiceStates, float* randomValues);

private:
    // Null for a null record or a bad index, so callers must test the result.
    CSvtgChIF* voiceOf(const _VTG_CHNL* record) const;
    // Resets only the map, the cursor and the states. The voices themselves are not touched, so
    // both callers init or reset them first.
    void bindDefaults();

    CSvtgCmn* m_common = nullptr;
    // The arrays given to attachPool must have at least these sizes; nothing checks them.
    std::int32_t m_recordCount = 32;
    std::int32_t m_voiceCount = 64;
    // Must be m_voiceCount - 1 with a count that is a power of two, or the cursor would skip
    // voices when it wraps.
    std::int32_t m_voiceMask = 63;
    _VTG_CHNL* m_records = nullptr;
    // Voice i is initialised with number i, and index() must give that number back because
    // m_voiceStates is addressed with it.
    CSvtgChIF** m_voices = nullptr;
    // Entry r is the voice now serving record r. It starts as voice r; if record 5 is the first to
    // be retriggered, entry 5 becomes voice 32.
    CSvtgChIF** m_recordMap = nullptr;
    // Indexed by voice, not by record.
    VoiceState* m_voiceStates = nullptr;
    // Starts just past the voices bound to records 0 to 31.
    std::int32_t m_allocCursor = 32;
    // One value per voice, refilled at each render(); the voices receive this pointer at init.
    float* m_randomValues = nullptr;
    // Needs a 64-bit type, as the constructor passes 2^35 - 1, which does not fit in 32 bits.
    KvlibRandom<std::int64_t> m_noise;
    // Changes only when setSampleRate accepts the rate.
    std::int32_t m_rateIndex = 2; // 0 11025, 1 22050, 2 44100, 3 48000, 4 96000 Hz
    std::uint8_t m_modelFlagA = 1;
    std::uint8_t m_modelFlagB = 1;
    std::uint8_t m_eqStageCount = 0;
};

} // namespace tess::kvsyn::pelmar::svtg
