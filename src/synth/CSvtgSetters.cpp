// CSvtg's record queries and store-and-forward setters.
#include "synth/CSvtg.h"
#include "synth/CSvtgChIF.h"

namespace tess::kvsyn::pelmar::svtg {

// Each use defines one query that finds the voice bound to the record and returns the result of
// the voice's method of the same name. With no bound voice it returns the idle value given as the
// third argument, so a caller gets an answer either way: keyPhase() then gives 3. The voice is
// held through a const pointer, so a query can only call const methods and cannot change playback
// by way of it. A new query therefore needs a const method with exactly the same name in
// CSvtgChIF.
#define TESS_QUERY(type, name, idle)                   \
    type CSvtg::name(_VTG_CHNL* record)                \
    {                                                  \
        const CSvtgChIF* v = voiceOf(record);          \
        return v ? v->name() : idle;                   \
    }
// The idle values are chosen per kind of query: 255 for the two levels, 0 for times, envelope
// values and the glide value, 6 for the envelope phases, 3 for the key phase and 2 for
// glideReached. CSvtgModEg::phaseClass() yields only 0 to 5, so 6 lies outside its range. A 0 is
// less telling, since an envelope's value can be 0 while it runs.
TESS_QUERY(std::int32_t, keyPhase, 3)
TESS_QUERY(std::int32_t, envelopePhase, 6)
TESS_QUERY(std::uint32_t, envelopeTime, 0)
TESS_QUERY(std::int32_t, envelopeLevel, 255)
TESS_QUERY(std::int32_t, outputLevel, 255)
TESS_QUERY(std::uint32_t, quietTime, 0)
TESS_QUERY(std::int32_t, pitchEnvelopePhase, 6)
TESS_QUERY(std::int32_t, pitchEnvelopeValue, 0)
TESS_QUERY(std::uint32_t, pitchEnvelopeTime, 0)
TESS_QUERY(std::int32_t, filterEnvelopePhase, 6)
TESS_QUERY(std::int32_t, filterEnvelopeValue, 0)
TESS_QUERY(std::uint32_t, filterEnvelopeTime, 0)
TESS_QUERY(std::int32_t, glideReached, 2)
TESS_QUERY(std::int32_t, glideValue, 0)
TESS_QUERY(std::uint32_t, startDelayTime, 0)
#undef TESS_QUERY

// Store into the record, then tell the bound voice to re-read the field.
#define TESS_SETTER(name, vtype, field, apply)                     \
    void CSvtg::name(_VTG_CHNL* record, vtype v)                    \
    {                                                               \
        CSvtgChIF* voice = voiceOf(record);                         \
        if (!voice)                                                 \
            return;                                                 \
        record->field = static_cast<decltype(record->field)>(v);    \
        voice->apply();                                             \
    }
TESS_SETTER(setSend0, std::uint16_t, send0, applySend0)
TESS_SETTER(setSend1, std::uint16_t, send1, applySend1)
TESS_SETTER(setSend2, std::uint16_t, send2, applySend2)
TESS_SETTER(setSend3, std::uint16_t, send3, applySend3)
TESS_SETTER(setSpare0, std::uint16_t, spare0, applySpare0)
TESS_SETTER(setSpare1, std::uint16_t, spare1, applySpare1)
TESS_SETTER(setPanLeft, std::uint16_t, panLeft, applyPanLeft)
TESS_SETTER(setPanRight, std::uint16_t, panRight, applyPanRight)
TESS_SETTER(setLfoDelay, std::uint16_t, lfoDelay, applyLfoDelay)
TESS_SETTER(setLfoFade, std::uint16_t, lfoFade, applyLfoFade)
TESS_SETTER(setPitchOffset, std::uint16_t, pitchOffset, applyPitchOffset)
TESS_SETTER(setPegDelay, std::uint16_t, peg.delay, applyPegDelay)
TESS_SETTER(setPegRate1, std::uint16_t, peg.rate1, applyPegRate1)
TESS_SETTER(setPegRate2, std::uint16_t, peg.rate2, applyPegRate2)
TESS_SETTER(setPegRate3, std::uint16_t, peg.rate3, applyPegRate3)
TESS_SETTER(setPegReleaseRate, std::uint16_t, peg.releaseRate, applyPegReleaseRate)
TESS_SETTER(setPegLevel1, std::uint16_t, peg.level1, applyPegLevel1)
TESS_SETTER(setPegLevel2, std::uint16_t, peg.level2, applyPegLevel2)
TESS_SETTER(setPegLevel3, std::uint16_t, peg.level3, applyPegLevel3)
TESS_SETTER(setPegReleaseLevel, std::uint16_t, peg.releaseLevel, applyPegReleaseLevel)
TESS_SETTER(setGlideRate, std::uint16_t, glideRate, applyGlideRate)
TESS_SETTER(setGlideStart, std::uint16_t, glideStart, applyGlideStart)
TESS_SETTER(setLevel, std::uint16_t, level, applyLevel)
TESS_SETTER(setLevelRampRate, std::uint16_t, levelRampRate, applyLevelRampRate)
TESS_SETTER(setAegSustainFlag, std::uint8_t, aegSustainFlag, applyAegSustainFlag)
TESS_SETTER(setAegMode, std::int32_t, aegMode, applyAegMode)
TESS_SETTER(setAegAttackRate, std::uint16_t, aegAttackRate, applyAegAttackRate)
TESS_SETTER(setAegDecay1Rate, std::uint16_t, aegDecay1Rate, applyAegDecay1Rate)
TESS_SETTER(setAegDecay2Rate, std::uint16_t, aegDecay2Rate, applyAegDecay2Rate)
TESS_SETTER(setAegSustainRate, std::uint16_t, aegSustainRate, applyAegSustainRate)
TESS_SETTER(setAegReleaseRate, std::uint16_t, aegReleaseRate, applyAegReleaseRate)
TESS_SETTER(setAegLevel1, std::uint16_t, aegLevel1, applyAegLevel1)
TESS_SETTER(setAegLevel2, std::uint16_t, aegLevel2, applyAegLevel2)
TESS_SETTER(setFegDelay, std::uint16_t, feg.delay, applyFegDelay)
TESS_SETTER(setFegRate1, std::uint16_t, feg.rate1, applyFegRate1)
TESS_SETTER(setFegRate2, std::uint16_t, feg.rate2, applyFegRate2)
TESS_SETTER(setFegRate3, std::uint16_t, feg.rate3, applyFegRate3)
TESS_SETTER(setFegReleaseRate, std::uint16_t, feg.releaseRate, applyFegReleaseRate)
TESS_SETTER(setFegLevel1, std::uint16_t, feg.level1, applyFegLevel1)
TESS_SETTER(setFegLevel2, std::uint16_t, feg.level2, applyFegLevel2)
TESS_SETTER(setFegLevel3, std::uint16_t, feg.level3, applyFegLevel3)
TESS_SETTER(setFegReleaseLevel, std::uint16_t, feg.releaseLevel, applyFegReleaseLevel)
#undef TESS_SETTER

// Per-unit setters: the record holds two blocks; the voice forwards only to units it has.
#define TESS_UNIT_SETTER(name, vtype, block, field, apply)                          \
    void CSvtg::name(_VTG_CHNL* record, std::uint8_t unit, vtype v)                 \
    {                                                                               \
        CSvtgChIF* voice = voiceOf(record);                                         \
        if (!voice || unit > 1)                                                     \
            return;                                                                 \
        record->block[unit].field = static_cast<decltype(record->block[unit].field)>(v); \
        voice->apply(unit);                                                         \
    }
TESS_UNIT_SETTER(setLfoRate, std::int32_t, lfo, rate, applyLfoRate)
TESS_UNIT_SETTER(setLfoPitchOffset, std::uint16_t, lfo, pitchOffset, applyLfoPitchOffset)
TESS_UNIT_SETTER(setLfoAmpOffset, std::uint16_t, lfo, ampOffset, applyLfoAmpOffset)
TESS_UNIT_SETTER(setLfoFilterOffset, std::uint16_t, lfo, filterOffset, applyLfoFilterOffset)
TESS_UNIT_SETTER(setLfoAmpOffsetRate, std::uint16_t, lfo, ampOffsetRate, applyLfoAmpOffsetRate)
TESS_UNIT_SETTER(setLfoPitchDepth, std::uint16_t, lfo, pitchDepth, applyLfoPitchDepth)
TESS_UNIT_SETTER(setLfoAmpDepth, std::uint16_t, lfo, ampDepth, applyLfoAmpDepth)
TESS_UNIT_SETTER(setLfoFilterDepth, std::uint16_t, lfo, filterDepth, applyLfoFilterDepth)
TESS_UNIT_SETTER(setFilterCutoff, std::uint16_t, filter, cutoff, applyFilterCutoff)
TESS_UNIT_SETTER(setFilterCutoffRate, std::uint16_t, filter, cutoffRate, applyFilterCutoffRate)
TESS_UNIT_SETTER(setFilterResonance, std::uint16_t, filter, resonance, applyFilterResonance)
#undef TESS_UNIT_SETTER

void CSvtg::setOutputRouting(_VTG_CHNL* record, std::int32_t routingMode, std::uint8_t routingFlag,
                             std::uint16_t send0, std::uint16_t send1, std::uint16_t send2, std::uint16_t send3,
                             std::uint16_t spare0, std::uint16_t spare1)
{
    // The lookup comes before any write, because the outcome decides whether the record may be
    // touched at all.
    CSvtgChIF* voice = voiceOf(record);
    // Without a bound voice the whole call is dropped: the record keeps its old routing, nothing
    // is queued for later, and the caller gets no sign of it.
    if (!voice)
        return;
    // All eight fields are stored before the voice is told once. Going through setSend0() and its
    // siblings instead would notify the voice after each field, while the record still held a mix
    // of old and new routing.
    record->routingMode = routingMode;
    record->routingFlag = routingFlag;
    // The parameters are unsigned but the values are stored as signed 16-bit numbers with the same
    // bits, so 0xFFFF is stored as -1 and 0x7FFF stays 32767.
    record->send0 = static_cast<std::int16_t>(send0);
    record->send1 = static_cast<std::int16_t>(send1);
    record->send2 = static_cast<std::int16_t>(send2);
    record->send3 = static_cast<std::int16_t>(send3);
    record->spare0 = static_cast<std::int16_t>(spare0);
    record->spare1 = static_cast<std::int16_t>(spare1);
    // The call carries no arguments, so the record has to be complete by now. It replaces the
    // separate apply calls that the single-field setters make for the sends and spares.
    voice->restartOutput();
}

// Replaces a band as a unit, so the voice is notified once and not after each of the band's
// fields.
void CSvtg::setEqualiserBand(_VTG_CHNL* record, std::uint8_t band, const VtgEqBand& value)
{
    CSvtgChIF* voice = voiceOf(record);
    // Bands 0 to 2 are accepted. The index is unsigned, so this one comparison covers the whole
    // range, and it has to come before the index is used on eqBand. A band of 3 leaves both record
    // and voice unchanged.
    if (!voice || band > 2)
        return;
    // The band is copied into the record by assignment, so the caller's reference needs to last
    // only for this call.
    record->eqBand[band] = value;
    // Only the index is passed on, so the store above has to come first for the new settings to be
    // found in the record.
    voice->applyEqualiserBand(band);
}

} // namespace tess::kvsyn::pelmar::svtg
