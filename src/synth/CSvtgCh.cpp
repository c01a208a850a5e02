/*
 * Runs one voice from note start through key-off to the moment it is freed, and posts its gains
 * and envelope into the common part's per-lane records. attachUnits has to come before init, and
 * init before start. start reads the note's record and primes the stages, so the first block
 * already has valid values to ramp from. renderBlock then steps LFO, pitch, filter, amplitude
 * envelope and output gains in that order, because later stages use the results of earlier ones.
 * Setters that read the record work only while m_live is set; many just move a target that the
 * next blocks approach.
 */
#include "synth/CSvtgCh.h"

#include <algorithm>
#include <cstring>

#include "synth/CSvtgCmn.h"
#include "synth/CSvtgLfoUnit.h"
#include "synth/CSvtgUnitDcf.h"
#include "synth/CSvtgUnitOsc.h"
#include "synth/SvtgCodes.h"
#include "synth/SvtgVoiceState.h"

namespace tess::kvsyn::pelmar::svtg {

using enum VoiceState;

namespace {

constexpr std::uint32_t kLongTime = 4000000000u; // hundredths of a second, "forever"

// Clamps before the cast, because converting a double outside the range of uint32_t is undefined.
// The fraction is dropped: 4096 samples at 44100 Hz give 9.28, returned as 9.
std::uint32_t hundredthsOf(double samples, float rate)
{
    const double t = samples * 100.0 / rate;
    return t >= kLongTime ? kLongTime : static_cast<std::uint32_t>(t < 0.0 ? 0.0 : t);
}

// Maps a record's format code to a slot of m_oscUnits. Codes are not slots: 3 selects slot 2, and
// code 2 or an unknown code falls back to slot 0, so the result is a valid index for the five
// units.
int oscUnitOf(std::int32_t formatCode)
{
    switch (formatCode) {
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

} // namespace

// Keeps the pointers to the unit arrays, not copies, so the arrays themselves must also outlive
// the voice. Slot 0 becomes the current oscillator until start picks one by format.
void CSvtgCh::attachUnits(CSvtgUnitOscIF* const* oscUnits, CSvtgLfoUnit* const* lfoUnits, int lfoCount,
                          CSvtgUnitDcfIF* const* filterUnits, int filterCount)
{
    m_oscUnits = oscUnits;
    m_osc = oscUnits[0];
    m_lfoUnits = lfoUnits;
    m_lfoCount = lfoCount;
    m_filterUnits = filterUnits;
    m_filterCount = filterCount;
}

void CSvtgCh::init(CSvtgCmn& common, int voiceIndex, const float* noiseValues)
{
    m_common = &common;
    m_blockSize = common.blockSize();
    m_blockInverse = 1.0f / static_cast<float>(m_blockSize);
    // A pointer, not a value: the lane is read afresh in each block, so the voice posts wherever
    // the common part's counter stands at that time.
    m_lane = common.groupCounter();
    m_voiceIndex = voiceIndex;
    m_sampleRate = common.sampleRatePtr();
    m_decayTable = common.decayTable();
    m_glideTable = common.glideTable();
    m_rampTable = common.rampTable();
    m_levels = common.levelVectors();
    m_peakTargets = common.peakTargets();
    m_busRecords = common.busRecord(0);

    m_peg.init(common, 1);
    m_feg.init(common, 5);
    m_aeg.init(common);
    // The window is a power of two, for example 4096 samples for a constant of 12. The clamp keeps
    // the shift between 0 and 20 and so within the range of int.
    m_peakWindowBase = 1 << clampInt(common.modelConstant(8), 0, 20);
    m_gainFactor = common.modelConstant(12) != 0 ? 2.0f : 1.0f;
    reset();

    for (int i = 0; i < 5; ++i)
        m_oscUnits[i]->init(common);
    for (int i = 0; i < m_lfoCount; ++i)
        m_lfoUnits[i]->init(common, voiceIndex, noiseValues);
    for (int i = 0; i < m_filterCount; ++i)
        m_filterUnits[i]->init(common, i);
}

// Clears only the life-cycle state. Record pointer, envelopes and gain codes keep their old values
// until start overwrites them, so they mean nothing while the voice is Idle.
void CSvtgCh::reset()
{
    m_state = ChState::Idle;
    m_live = false;
    m_sampleEnded = false;
    m_peakTimer = 0;
}

std::int32_t CSvtgCh::index() const { return m_voiceIndex; }

// A null record leaves the voice Idle. Otherwise the order matters: m_live must be set before the
// first apply call, or the setters would skip the record and leave the previous note's values in
// place.
void CSvtgCh::start(_VTG_CHNL* record, int, std::int32_t)
{
    reset();
    if (!record)
        return;
    m_record = record;
    m_live = true;
    // Scales the window so that it lasts equally long at other rates: a base of 4096 becomes 4458
    // samples at 48000 Hz.
    m_peakWindow = static_cast<std::int32_t>(static_cast<double>(m_peakWindowBase) * rate() / 44100.0);

    m_startDelayElapsed = 0;
    if (record->startDelay < 1) {
        m_state = ChState::Held;
        m_startDelayTarget = 0;
    } else {
        m_state = ChState::Delayed;
        m_startDelayTarget = samplesOfTime(std::min<int>(record->startDelay, 2000), rate());
    }

    // Comes before the filter setup and computeGains, since both read m_lfoOut, which would
    // otherwise still hold the last note's modulation.
    startLfo();

    m_osc = m_oscUnits[oscUnitOf(record->osc.formatCode)];
    m_osc->setup(record->osc);

    applyPitchOffset();
    m_peg.start(record->peg, rate());
    if (record->glideEnabled != 0) {
        m_glide.active = true;
        m_glide.rate = m_glideTable[clampInt(record->glideRate, 0, 127)];
        // The start value is limited to 13200 cents either way, while the target is converted as
        // it stands. A glide that starts on its target counts as reached at once.
        m_glide.value = pitchOfCents(clampInt(record->glideStart, -13200, 13200));
        m_glide.target = pitchOfCents(record->glideTarget);
        m_glide.reached = m_glide.value == m_glide.target;
    } else {
        m_glide = Glide{};
    }
    m_feg.start(record->feg, rate());
    // The record is read at entries 0 and 1 only; a unit with a higher index shares entry 1.
    for (int i = 0; i < m_filterCount; ++i)
        m_filterUnits[i]->setup(&record->filter[std::min(i, 1)], record->filterWideRange, record->filterSpare,
                                m_feg.value(), m_lfoOut[2], m_lfoOut[3]);

    m_aeg.start(*record);

    applyLevel();
    applyLevelRampRate();
    m_fadeRate = m_decayTable[clampInt(m_common->modelConstant(11), 0, 127)];
    m_panRate = m_rampTable[clampInt(m_common->modelConstant(10), 0, 15)];
    m_sendRate = m_rampTable[clampInt(m_common->modelConstant(9), 0, 15)];
    // Fills the pan and send targets, which are then copied into the current codes. Without the
    // copies a new note would slide from the previous note's level, pan and sends.
    readRouting();
    m_levelPhase = LevelPhase::Following;
    m_levelCode = m_levelTarget;
    m_panLeftCode = m_panLeftTarget;
    m_panRightCode = m_panRightTarget;
    for (int k = 0; k < 4; ++k)
        m_sendCode[k] = m_sendTarget[k];
    // Seeds the end gains from the envelope's starting level. The first stepOutput takes them over
    // as its start gains, so the first block ramps from this note and not from the last one.
    computeGains(m_aeg.level());
    m_gainStartLeft = m_gainEndLeft;
    m_gainStartRight = m_gainEndRight;
}

// Chooses the first phase that has a length: delay, else fade, else full depth. The closing
// stepLfo fills m_lfoOut for the rest of start, and it also makes one call on the delay or fade
// timer before the first block.
void CSvtgCh::startLfo()
{
    applyLfoDelay();
    applyLfoFade();
    m_lfoPhase = m_lfoDelay > 0 ? LfoPhase::Delay : (m_lfoFade > 0 ? LfoPhase::FadeIn : LfoPhase::Full);
    m_lfoTimer = 0;
    for (int i = 0; i < m_lfoCount; ++i)
        m_lfoUnits[i]->setup(&m_record->lfo[std::min(i, 1)]);
    stepLfo();
}

void CSvtgCh::stepLfo()
{
    float scale = 1.0f;
    if (m_lfoPhase == LfoPhase::Delay) {
        scale = 0.0f;
        // The block in which the delay runs out still uses scale 0; the fade starts from a zeroed
        // timer in the next block.
        if (advanceTimer(m_lfoTimer, m_lfoDelay)) {
            m_lfoPhase = m_lfoFade > 0 ? LfoPhase::FadeIn : LfoPhase::Full;
            m_lfoTimer = 0;
        }
    } else if (m_lfoPhase == LfoPhase::FadeIn) {
        if (advanceTimer(m_lfoTimer, m_lfoFade)) {
            m_lfoPhase = LfoPhase::Full;
        } else {
            // Depth rises linearly with time: with a fade of 640 samples and the timer at 128 the
            // scale is 0.2.
            scale = static_cast<float>(m_lfoTimer) * m_lfoFadeInverse;
        }
    }
    for (auto& o : m_lfoOut)
        o = 0;
    for (int i = 0; i < m_lfoCount; ++i) {
        m_lfoUnits[i]->step(scale);
        m_lfoUnits[i]->outputs(&m_lfoOut[0], &m_lfoOut[1], &m_lfoOut[2], &m_lfoOut[3]);
    }
}

void CSvtgCh::stepPitch()
{
    m_peg.step();
    if (m_glide.active)
        m_glide.reached = moveToward(m_glide.value, m_glide.target, m_glide.rate);
    // Only glide plus pitch offset is limited here; envelope and LFO are added afterwards and can
    // take the sum past kPitchLimit. Without a glide m_glide.value is 0 and adds nothing.
    const std::int32_t bound = std::clamp(m_glide.value + m_pitchOffsetCode, -kPitchLimit, kPitchLimit);
    m_osc->setPitch(m_peg.value() + m_lfoOut[0] + bound);
}

void CSvtgCh::stepFilter()
{
    m_feg.step();
    for (int i = 0; i < m_filterCount; ++i)
        m_filterUnits[i]->update(m_feg.value(), m_lfoOut[2], m_lfoOut[3]);
}

// Mode 0 opens all four sends, mode 1 sends 0 to 2, mode 2 only send 3, and another value none,
// which also silences the right side. The flags must be set before the apply calls, which use them
// to choose between the record's step and silence. In a voice that is no longer live the flags
// change but the targets stay.
void CSvtgCh::readRouting()
{
    const std::int32_t mode = m_record ? m_record->routingMode : -1;
    for (int k = 0; k < 4; ++k)
        m_busEnable[k] = mode == 0 || (mode == 1 && k < 3) || (mode == 2 && k == 3);
    m_rightEnable = mode >= 0 && mode <= 2;
    applySend0();
    applySend1();
    applySend2();
    applySend3();
    applySpare0();
    applySpare1();
    applyPanLeft();
    applyPanRight();
}

// Works on all four bus pairs at once. Level, tremolo, send and pan are codes that add up, so one
// conversion per side is enough. The envelope is multiplied in afterwards as a linear factor,
// because its attack and fast release are linear in amplitude.
void CSvtgCh::computeGains(float envelopeLevel)
{
    const float scale = m_gainFactor * envelopeLevel;
    i4 send;
    std::memcpy(&send, m_sendCode, sizeof send);
    const i4 common = send + (m_lfoOut[1] + m_levelCode);
    m_gainEndLeft = linearOfCodes(common + m_panLeftCode) * scale;
    m_gainEndRight = linearOfCodes(common + m_panRightCode) * scale;
}

void CSvtgCh::stepOutput()
{
    switch (m_levelPhase) {
    case LevelPhase::FadingOut:
        // The routing is re-read only once the level code has reached silence. The fade-in then
        // heads for the current m_levelTarget, so a level change made during the fade-out is
        // picked up too.
        if (moveToward(m_levelCode, kSilentCode, m_fadeRate)) {
            readRouting();
            m_levelPhase = LevelPhase::FadingIn;
        }
        break;
    case LevelPhase::FadingIn:
        if (moveToward(m_levelCode, m_levelTarget, m_fadeRate))
            m_levelPhase = LevelPhase::Following;
        break;
    case LevelPhase::Following: moveToward(m_levelCode, m_levelTarget, m_levelRampRate); break;
    }
    moveToward(m_panLeftCode, m_panLeftTarget, m_panRate);
    moveToward(m_panRightCode, m_panRightTarget, m_panRate);
    for (int k = 0; k < 4; ++k)
        moveToward(m_sendCode[k], m_sendTarget[k], m_sendRate);
    // Each block starts at the gains where the last one ended, which keeps the ramps continuous
    // across blocks.
    m_gainStartLeft = m_gainEndLeft;
    m_gainStartRight = m_gainEndRight;
    computeGains(m_aeg.target());
    const f4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // Looks at both ends of the ramp, so a pair that falls to zero in this block is still posted
    // and its last ramp is not cut off.
    m_busActive = (m_gainStartLeft != zero) | (m_gainStartRight != zero) | (m_gainEndLeft != zero) |
                  (m_gainEndRight != zero);
}

// Advances the voice by one block and reports its state. Silent states return early, with no unit
// stepped and nothing posted.
VoiceState CSvtgCh::renderBlock()
{
    VoiceState result;
    switch (m_state) {
    case ChState::Delayed:
        // The delay is counted in whole blocks. With a block of 64 and a target of 100, the first
        // call reaches 64 and stays silent; the second reaches 128, is set back to 100 and sounds
        // from the start of its block. A target of 128 gives two silent blocks.
        if (m_startDelayElapsed != m_startDelayTarget) {
            if (m_startDelayElapsed > m_startDelayTarget) {
                m_startDelayElapsed = m_startDelayTarget;
            } else {
                m_startDelayElapsed += m_blockSize;
                if (m_startDelayElapsed <= m_startDelayTarget)
                    return VoiceSilent;
                m_startDelayElapsed = m_startDelayTarget;
            }
        }
        m_state = ChState::Held;
        result = VoiceActive;
        break;
    case ChState::HeldSilent:
    case ChState::ReleasedSilent: return VoiceSilent;
    case ChState::Held:
    case ChState::Released: result = VoiceActive; break;
    case ChState::Damping: result = VoiceDamping; break;
    default: reset(); return VoiceFree;
    }

    stepLfo();
    stepPitch();
    stepFilter();
    const bool finished = m_aeg.step();
    // Restarts the peak measurement once per window. This has to happen before postEnvelope, which
    // copies the meter into the lane's peak.
    if (advanceTimer(m_peakTimer, m_peakWindow)) {
        m_peakTimer = 0;
        m_aeg.meter = 0.0f;
    }
    stepOutput();

    const int lane = *m_lane;
    const bool ended = m_osc->renderLane(lane);
    postEnvelope();
    for (int i = 0; i < m_filterCount; ++i)
        m_filterUnits[i]->post(lane);
    postBusGains();

    // The end of the wave forces a release just once, guarded by m_sampleEnded. The key state is
    // left alone, so a held voice stays Held until its envelope finishes. m_live is passed on
    // before it is cleared.
    if (ended && !m_sampleEnded) {
        m_aeg.release(*m_record, true, m_live);
        m_live = false;
        m_sampleEnded = true;
    }
    // A held or released voice stays allocated after its envelope ends, and this block still
    // returns VoiceActive because its output was posted; VoiceSilent follows from the next call.
    // Only a damped voice frees itself here.
    if (finished) {
        if (m_state == ChState::Held) {
            m_state = ChState::HeldSilent;
            m_live = false;
        } else if (m_state == ChState::Released) {
            m_state = ChState::ReleasedSilent;
            m_live = false;
        } else if (m_state == ChState::Damping) {
            reset();
            return VoiceFree;
        }
    }
    return result;
}

// Lanes are packed four to a group: lane 6 goes to slot 2 of group 1. The address of the meter is
// posted as well, so that the common part can write the new peak back.
void CSvtgCh::postEnvelope()
{
    const int lane = *m_lane;
    LevelVectors& lv = m_levels[lane >> 2];
    const int j = lane & 3;
    lv.start[j] = m_aeg.level();
    lv.increment[j] = (m_aeg.target() - m_aeg.level()) * m_blockInverse;
    lv.peak[j] = m_aeg.meter;
    m_peakTargets[lane] = &m_aeg.meter;
}

// Each group of four lanes owns four consecutive records, one per bus pair: lane 6 with pair 3
// uses slot 2 of record 7. Gains are posted as a start value plus a step per sample; the records
// of inactive pairs are not touched.
void CSvtgCh::postBusGains()
{
    const int lane = *m_lane;
    BusRecord* group = m_busRecords + 4 * (lane >> 2);
    const int j = lane & 3;
    const f4 incLeft = (m_gainEndLeft - m_gainStartLeft) * m_blockInverse;
    const f4 incRight = (m_gainEndRight - m_gainStartRight) * m_blockInverse;
    for (int k = 0; k < 4; ++k) {
        if (m_busActive[k] == 0)
            continue;
        BusRecord& r = group[k];
        r.active[j] = 1.0f;
        r.gainLeft[j] = m_gainStartLeft[k];
        r.gainRight[j] = m_gainStartRight[k];
        r.incLeft[j] = incLeft[k];
        r.incRight[j] = incRight[k];
    }
}

// Ignored once the key is up or the voice is damping. A voice released during its start delay goes
// straight to ReleasedSilent and never sounds that note. m_live is kept, so setters still reach a
// released voice.
void CSvtgCh::release()
{
    if (m_state != ChState::Delayed && m_state != ChState::Held && m_state != ChState::HeldSilent)
        return;
    m_peg.release(m_record->peg);
    m_feg.release(m_record->feg);
    m_aeg.release(*m_record, false, m_live);
    m_state = m_state == ChState::Held ? ChState::Released : ChState::ReleasedSilent;
}

// A sounding voice needs a fast release to end, and from here on its setters have no effect. A
// delayed, silent or idle voice has nothing to fade and is freed at once.
VoiceState CSvtgCh::damp()
{
    if (m_state == ChState::Held || m_state == ChState::Released) {
        m_aeg.release(*m_record, true, m_live);
        m_live = false;
        m_state = ChState::Damping;
        return VoiceDamping;
    }
    if (m_state == ChState::Damping)
        return VoiceDamping;
    reset();
    return VoiceFree;
}

// ---- queries ----

std::int32_t CSvtgCh::keyPhase() const
{
    switch (m_state) {
    case ChState::Delayed: return 0;
    case ChState::Held:
    case ChState::HeldSilent: return 1;
    case ChState::Released:
    case ChState::ReleasedSilent:
        // An attack or decay 1 still completing after key-off counts as held.
        return (m_aeg.phase() == AegPhase::AttackAfterKeyOff || m_aeg.phase() == AegPhase::Decay1Mode2) ? 1 : 2;
    default: return 3;
    }
}

std::int32_t CSvtgCh::envelopePhase() const
{
    switch (m_state) {
    case ChState::Idle: return 6;
    case ChState::Delayed: return 0;
    case ChState::HeldSilent: return 3;
    case ChState::ReleasedSilent: return 5;
    default: return m_aeg.reportedPhase();
    }
}

std::uint32_t CSvtgCh::envelopeTime() const
{
    if (m_state == ChState::Idle)
        return 0;
    if (isSilent())
        return kLongTime;
    // Multiplies as double, so a long phase cannot overflow an int. 689 blocks of 64 samples at
    // 44100 Hz give 99.99, returned as 99.
    return hundredthsOf(static_cast<double>(m_aeg.phaseBlocks()) * m_blockSize, rate());
}

std::int32_t CSvtgCh::envelopeLevel() const
{
    if (m_state == ChState::Idle || isSilent())
        return 255;
    if (m_state == ChState::Delayed)
        return 0;
    // The linear phases keep no code of their own: derive it from the level.
    const AegPhase p = m_aeg.phase();
    const std::int32_t code = (p == AegPhase::Attack || p == AegPhase::AttackAfterKeyOff || p == AegPhase::FastRelease) ? codeOfLinear(m_aeg.target()) : m_aeg.code();
    return std::min(code >> 12, 255); // a silent code reads as 255, not as bit pattern 0
}

// Unlike envelopeLevel this reads the peak meter, so it reflects the output since the last meter
// restart and not the envelope's present position.
std::int32_t CSvtgCh::outputLevel() const
{
    if (m_state == ChState::Idle || isSilent())
        return 255;
    if (m_state == ChState::Delayed)
        return 0;
    return std::min(codeOfLinear(m_aeg.meter) >> 12, 255);
}

// Returns the length of the peak window, not a measured silence: 9 for 4096 samples at 44100 Hz.
std::uint32_t CSvtgCh::quietTime() const { return hundredthsOf(m_peakWindow, rate()); }

std::int32_t CSvtgCh::pitchEnvelopePhase() const { return m_state == ChState::Idle ? 6 : m_peg.phaseClass(); }
std::int32_t CSvtgCh::pitchEnvelopeValue() const { return centsOfPitch(m_peg.value()); }
std::uint32_t CSvtgCh::pitchEnvelopeTime() const { return hundredthsOf(m_peg.timer(), rate()); }
std::int32_t CSvtgCh::filterEnvelopePhase() const { return m_state == ChState::Idle ? 6 : m_feg.phaseClass(); }
std::int32_t CSvtgCh::filterEnvelopeValue() const { return centsOfPitch(m_feg.value()); }
std::uint32_t CSvtgCh::filterEnvelopeTime() const { return hundredthsOf(m_feg.timer(), rate()); }

// 2 means idle, 1 means no glide or target reached, 0 means still gliding.
std::int32_t CSvtgCh::glideReached() const
{
    if (m_state == ChState::Idle)
        return 2;
    return (!m_glide.active || m_glide.reached) ? 1 : 0;
}

std::int32_t CSvtgCh::glideValue() const { return centsOfPitch(m_glide.value); }
std::uint32_t CSvtgCh::startDelayTime() const { return hundredthsOf(m_startDelayElapsed, rate()); }

// ---- setters: effective only while live ----

void CSvtgCh::applyLfoDelay()
{
    if (m_live)
        m_lfoDelay = samplesOfTime(m_record->lfoDelay, rate());
}

void CSvtgCh::applyLfoFade()
{
    if (!m_live)
        return;
    m_lfoFade = samplesOfTime(m_record->lfoFade, rate());
    // An inverse of 0 stands in for a fade of no length and avoids a division by zero.
    m_lfoFadeInverse = m_lfoFade > 0 ? 1.0f / static_cast<float>(m_lfoFade) : 0.0f;
}

// A unit index the model does not have is ignored. No value is passed on, since each unit received
// a pointer to its record entry in setup.
#define TESS_LFO_SETTER(name, op)                      \
    void CSvtgCh::name(int unit)                       \
    {                                                  \
        if (m_live && unit >= 0 && unit < m_lfoCount)  \
            m_lfoUnits[unit]->op();                    \
    }
TESS_LFO_SETTER(applyLfoRate, applyRate)
TESS_LFO_SETTER(applyLfoPitchOffset, applyPitchOffset)
TESS_LFO_SETTER(applyLfoAmpOffset, applyAmpOffset)
TESS_LFO_SETTER(applyLfoFilterOffset, applyFilterOffset)
TESS_LFO_SETTER(applyLfoAmpOffsetRate, applyAmpOffsetRate)
TESS_LFO_SETTER(applyLfoPitchDepth, applyPitchDepth)
TESS_LFO_SETTER(applyLfoAmpDepth, applyAmpDepth)
TESS_LFO_SETTER(applyLfoFilterDepth, applyFilterDepth)
#undef TESS_LFO_SETTER

#define TESS_FILTER_SETTER(name, op)                      \
    void CSvtgCh::name(int unit)                          \
    {                                                     \
        if (m_live && unit >= 0 && unit < m_filterCount)  \
            m_filterUnits[unit]->op();                    \
    }
TESS_FILTER_SETTER(applyFilterCutoff, applyCutoff)
TESS_FILTER_SETTER(applyFilterCutoffRate, applyCutoffRate)
TESS_FILTER_SETTER(applyFilterResonance, applyResonance)
#undef TESS_FILTER_SETTER

void CSvtgCh::applyPitchOffset()
{
    if (m_live)
        m_pitchOffsetCode = pitchOfCents(clampInt(m_record->pitchOffset, -9600, 9600));
}

// The call is pasted in as text behind the m_live test, so its record arguments are read only for
// a live voice.
#define TESS_EG_SETTER(name, eg, call) \
    void CSvtgCh::name()               \
    {                                  \
        if (m_live)                    \
            eg.call;                   \
    }
// For both modulation envelopes, indexes 0 to 2 stand for the three rates and levels and index 3
// for the release.
TESS_EG_SETTER(applyPegDelay, m_peg, applyDelay(m_record->peg, rate()))
TESS_EG_SETTER(applyPegRate1, m_peg, applyRate(0, m_record->peg.rate1))
TESS_EG_SETTER(applyPegRate2, m_peg, applyRate(1, m_record->peg.rate2))
TESS_EG_SETTER(applyPegRate3, m_peg, applyRate(2, m_record->peg.rate3))
TESS_EG_SETTER(applyPegReleaseRate, m_peg, applyRate(3, m_record->peg.releaseRate))
TESS_EG_SETTER(applyPegLevel1, m_peg, applyLevel(0, m_record->peg.level1))
TESS_EG_SETTER(applyPegLevel2, m_peg, applyLevel(1, m_record->peg.level2))
TESS_EG_SETTER(applyPegLevel3, m_peg, applyLevel(2, m_record->peg.level3))
TESS_EG_SETTER(applyPegReleaseLevel, m_peg, applyLevel(3, m_record->peg.releaseLevel))
TESS_EG_SETTER(applyFegDelay, m_feg, applyDelay(m_record->feg, rate()))
TESS_EG_SETTER(applyFegRate1, m_feg, applyRate(0, m_record->feg.rate1))
TESS_EG_SETTER(applyFegRate2, m_feg, applyRate(1, m_record->feg.rate2))
TESS_EG_SETTER(applyFegRate3, m_feg, applyRate(2, m_record->feg.rate3))
TESS_EG_SETTER(applyFegReleaseRate, m_feg, applyRate(3, m_record->feg.releaseRate))
TESS_EG_SETTER(applyFegLevel1, m_feg, applyLevel(0, m_record->feg.level1))
TESS_EG_SETTER(applyFegLevel2, m_feg, applyLevel(1, m_record->feg.level2))
TESS_EG_SETTER(applyFegLevel3, m_feg, applyLevel(2, m_record->feg.level3))
TESS_EG_SETTER(applyFegReleaseLevel, m_feg, applyLevel(3, m_record->feg.releaseLevel))
TESS_EG_SETTER(applyAegSustainFlag, m_aeg, applySustainFlag(m_record->aegSustainFlag))
TESS_EG_SETTER(applyAegMode, m_aeg, applyMode(m_record->aegMode))
TESS_EG_SETTER(applyAegAttackRate, m_aeg, applyAttackRate(m_record->aegAttackRate))
TESS_EG_SETTER(applyAegDecay1Rate, m_aeg, applyDecay1Rate(m_record->aegDecay1Rate))
TESS_EG_SETTER(applyAegDecay2Rate, m_aeg, applyDecay2Rate(m_record->aegDecay2Rate))
TESS_EG_SETTER(applyAegSustainRate, m_aeg, applySustainRate(m_record->aegSustainRate))
TESS_EG_SETTER(applyAegReleaseRate, m_aeg, applyReleaseRate(m_record->aegReleaseRate))
TESS_EG_SETTER(applyAegLevel1, m_aeg, applyLevel1(m_record->aegLevel1))
TESS_EG_SETTER(applyAegLevel2, m_aeg, applyLevel2(m_record->aegLevel2))
#undef TESS_EG_SETTER

void CSvtgCh::applyGlideRate()
{
    // Works only on a glide that start enabled; a later change of the rate cannot switch one on.
    if (m_live && m_glide.active)
        m_glide.rate = m_glideTable[clampInt(m_record->glideRate, 0, 127)];
}

void CSvtgCh::applyGlideStart()
{
    // Overwrites the current position, so a running glide jumps there and carries on to its
    // unchanged target. The reached flag is worked out again in the next stepPitch.
    if (m_live && m_glide.active)
        m_glide.value = pitchOfCents(clampInt(m_record->glideStart, -13200, 13200));
}

void CSvtgCh::applyEqualiserBand(int) {} // no equaliser units in this model

// Only flags the fade; stepOutput does the work over the next blocks. Called during a fade-in, it
// turns back towards silence from the level reached so far.
void CSvtgCh::restartOutput() { m_levelPhase = LevelPhase::FadingOut; }

void CSvtgCh::applyLevel()
{
    if (m_live)
        m_levelTarget = codeOfStep(m_record->level);
}

void CSvtgCh::applyLevelRampRate()
{
    if (m_live)
        m_levelRampRate = m_decayTable[clampInt(m_record->levelRampRate, 0, 127)];
}

void CSvtgCh::applyPanLeft()
{
    if (m_live)
        m_panLeftTarget = codeOfStep(m_record->panLeft);
}

void CSvtgCh::applyPanRight()
{
    // The right side depends on the routing as well, while the left pan is taken from the record
    // in every mode.
    if (m_live)
        m_panRightTarget = m_rightEnable ? codeOfStep(m_record->panRight) : kSilentCode;
}

// Uses the enable flags from the last readRouting, so a new routingMode in the record does not
// affect a send until the routing is read again.
void CSvtgCh::applySend(int bus, int step)
{
    if (m_live)
        m_sendTarget[bus] = m_busEnable[bus] ? codeOfStep(step) : kSilentCode;
}

void CSvtgCh::applySend0()
{
    applySend(0, m_record->send0);
}

void CSvtgCh::applySend1()
{
    applySend(1, m_record->send1);
}

void CSvtgCh::applySend2()
{
    applySend(2, m_record->send2);
}

void CSvtgCh::applySend3()
{
    applySend(3, m_record->send3);
}

// These do nothing in this class, though readRouting calls them along with the sends.
void CSvtgCh::applySpare0() {}
void CSvtgCh::applySpare1() {}

} // namespace tess::kvsyn::pelmar::svtg
