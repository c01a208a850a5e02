/*
 * Shares a fixed pool of voices among the channel records and renders the sounding ones through
 * the common part. A record finds its voice in m_recordMap; keyOn starts that voice, commitKeyOns
 * makes the started voices active, and retrigger damps the old voice and moves the record to a
 * free one. The state array decides which voices are rendered and which can be handed out.
 * attachPool must run before initialise, and both before any call that touches the pool.
 */
#include "synth/CSvtg.h"

#include "synth/CSvtgChIF.h"
#include "synth/CSvtgCmn.h"
#include "synth/SvtgVoiceState.h"

namespace tess::kvsyn::pelmar::svtg {

using enum VoiceState;

CSvtg::CSvtg() : m_noise(1.0f / 17179869184.0f, (std::int64_t{1} << 35) - 1, 1, 34) {}

void CSvtg::attachPool(CSvtgCmn* common, _VTG_CHNL* records, CSvtgChIF** voices, CSvtgChIF** recordMap,
                       VoiceState* voiceStates, float* randomValues)
{
    m_common = common;
    m_records = records;
    m_voices = voices;
    m_recordMap = recordMap;
    m_voiceStates = voiceStates;
    m_randomValues = randomValues;
}

void CSvtg::initialise(float* buses)
{
    m_common->init(buses);
    for (int r = 0; r < m_recordCount; ++r) {
        // voiceOf() finds the map slot through this index, so it must equal the record's place in
        // the array.
        m_records[r].recordIndex = static_cast<std::uint16_t>(r);
        m_records[r].owner = this;
    }
    for (int i = 0; i < m_voiceCount; ++i)
        m_voices[i]->init(*m_common, i, m_randomValues);
    bindDefaults();
}

void CSvtg::bindDefaults()
{
    for (int r = 0; r < m_recordCount; ++r)
        m_recordMap[r] = m_voices[r];
    m_allocCursor = m_recordCount;
    for (int i = 0; i < m_voiceCount; ++i)
        m_voiceStates[i] = VoiceFree;
}

CSvtgChIF* CSvtg::voiceOf(const _VTG_CHNL* record) const
{
    // Records are ours, but the drivers write them directly: check the index.
    if (!record || record->recordIndex >= m_recordCount)
        return nullptr;
    return m_recordMap[record->recordIndex];
}

int CSvtg::voiceIndexOf(const _VTG_CHNL* record) const
{
    const CSvtgChIF* v = voiceOf(record);
    return v ? v->index() : -1;
}

void CSvtg::render()
{
    m_common->beginBlock();
    // One value per voice, sounding or not, is filled in before the first voice runs.
    m_noise.fill(m_randomValues, m_voiceCount);
    for (int i = 0; i < m_voiceCount; ++i) {
        if (!isRendered(m_voiceStates[i]))
            continue;
        // The voice itself reports its next state, which replaces the stored one.
        m_voiceStates[i] = m_voices[i]->renderBlock();
        if (m_voiceStates[i] != VoiceSilent)
            m_common->voiceDone();
    }
    m_common->endBlock();
}

void CSvtg::setSampleRate(float rate)
{
    std::int32_t index;
    // The fraction is dropped for the comparison only: 44100.5 selects index 2, but the common
    // part gets the rate as given. An unlisted rate returns before anything has changed.
    switch (static_cast<int>(rate)) {
    case 11025: index = 0; break;
    case 22050: index = 1; break;
    case 44100: index = 2; break;
    case 48000: index = 3; break;
    case 96000: index = 4; break;
    default: return;
    }
    m_rateIndex = index;
    m_common->setSampleRate(rate);
    // Runs even when the rate is the same as before, so each accepted call resets all voices and
    // drops the record bindings.
    for (int i = 0; i < m_voiceCount; ++i)
        m_voices[i]->reset();
    bindDefaults();
}

std::int32_t CSvtg::countActiveVoices()
{
    std::int32_t n = 0;
    // A voice that was keyed on but not yet committed is not counted.
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voiceStates[i] == VoiceActive)
            ++n;
    return n;
}

_VTG_CHNL* CSvtg::channelRecord(std::uint16_t index)
{
    return index < m_recordCount ? &m_records[index] : nullptr;
}

void CSvtg::keyOn(_VTG_CHNL* record, std::int32_t, std::int32_t b)
{
    CSvtgChIF* v = voiceOf(record);
    if (!v)
        return;
    v->start(record, record->recordIndex, b);
    m_voiceStates[v->index()] = VoiceStarted;
}

void CSvtg::commitKeyOns()
{
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voiceStates[i] == VoiceStarted)
            m_voiceStates[i] = VoiceActive;
}

void CSvtg::keyOff(_VTG_CHNL* record, std::int32_t, std::int32_t)
{
    // The stored state is left alone; it follows from what renderBlock() returns later.
    if (CSvtgChIF* v = voiceOf(record))
        v->release();
}

void CSvtg::retrigger(_VTG_CHNL* record, std::uint16_t dampRate, std::uint16_t)
{
    CSvtgChIF* v = voiceOf(record);
    if (!v)
        return;
    const int idx = v->index();
    // Written before damp(), because the amplitude envelope takes its release rate from this field
    // on a live key-off.
    record->aegReleaseRate = static_cast<std::int16_t>(dampRate);
    m_voiceStates[idx] = v->damp();
    for (int n = 0; n < m_voiceCount; ++n) {
        const std::int32_t j = m_allocCursor;
        // The cursor moves past busy voices too, so the next search goes on where this one
        // stopped. The mask wraps it: (63 + 1) & 63 is 0.
        m_allocCursor = (j + 1) & m_voiceMask;
        if (m_voiceStates[j] == VoiceFree) {
            m_recordMap[record->recordIndex] = m_voices[j];
            // Keeps a later retrigger from taking this voice before its keyOn.
            m_voiceStates[j] = VoiceReserved;
            return;
        }
    }
    // No voice free: the record keeps its own voice, cut at once.
    v->reset();
    m_voiceStates[idx] = VoiceReserved;
}

void CSvtg::retriggerList(const RetriggerEntry* list, std::uint16_t count)
{
    if (!list)
        return;
    // Entries run in order, and voices reserved by earlier ones are no longer free for later ones.
    for (std::uint16_t i = 0; i < count; ++i)
        retrigger(list[i].record, list[i].dampRate, list[i].unused);
}

std::int32_t CSvtg::sampleRateIndex() { return m_rateIndex; }

std::uint16_t CSvtg::sampleCounter(std::uint8_t reset) { return m_common->sampleCounter(reset); }

std::uint8_t CSvtg::getModelFlagA() { return m_modelFlagA; }
std::uint8_t CSvtg::getModelFlagB() { return m_modelFlagB; }
std::uint8_t CSvtg::getEqStageCount() { return m_eqStageCount; }

std::int32_t CSvtg::attackTime(_VTG_CHNL*, std::uint16_t i) { return m_common->attackTime(i); }
std::int32_t CSvtg::attackRateFor(_VTG_CHNL*, std::uint32_t t) { return m_common->attackRateFor(t); }
std::int32_t CSvtg::decayTime(_VTG_CHNL*, std::uint16_t i) { return m_common->decayTime(i); }
std::int32_t CSvtg::decayRateFor(_VTG_CHNL*, std::uint32_t t) { return m_common->decayRateFor(t); }
std::int32_t CSvtg::releaseTime(_VTG_CHNL*, std::uint16_t i) { return m_common->releaseTime(i); }
std::int32_t CSvtg::releaseRateFor(_VTG_CHNL*, std::uint32_t t) { return m_common->releaseRateFor(t); }
// The B and C forms give the same numbers as the plain decay pair.
std::int32_t CSvtg::decayTimeB(_VTG_CHNL*, std::uint16_t i) { return m_common->decayTime(i); }
std::int32_t CSvtg::decayRateForB(_VTG_CHNL*, std::uint32_t t) { return m_common->decayRateFor(t); }
std::int32_t CSvtg::decayTimeC(_VTG_CHNL*, std::uint16_t i) { return m_common->decayTime(i); }
std::int32_t CSvtg::decayRateForC(_VTG_CHNL*, std::uint32_t t) { return m_common->decayRateFor(t); }

} // namespace tess::kvsyn::pelmar::svtg
