/*
 * Runs one element of a note on one render channel: it combines the voice's wave data, the part's
 * parameters and the note request into that channel's record, then keeps the channel in step while
 * the note sounds. A start binds the object to a key and part, rebuilds the drivers, sets the
 * oscillator, fills the shadow record and last hands it to the link; the second half of a pair
 * copies its driver state from the first instead of computing it. After the start, changes travel
 * as commands through the link. The key pointer doubles as the mark of an element in use, so note
 * changes, releases and updates return early when it is null.
 */
#include "synth/drivers/ElementDriverSet.h"

#include "synth/control/ControlTables.h"
#include "synth/control/PART_C.h"
#include "synth/control/RenderLink.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::kvsyn::pelmar {

using namespace layout;

namespace {
std::int32_t clampI(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
std::int32_t s8(std::uint8_t b) { return static_cast<std::int8_t>(b); }
} // namespace

// A null key makes update, changeNote and release return early until bind gives the object a note.
void ElementDriverSet::attach(ToneGeneratorControl* control, RenderLink* link, int index)
{
    m_control = control;
    m_link = link;
    m_index = index;
    m_key = nullptr;
    m_part = nullptr;
}

const PVD_C& ElementDriverSet::bank() const { return m_control->bank(); }
// Without drum data each parameter reads as 64, the neutral value of the offsets computed as value
// minus 64.
int ElementDriverSet::drumParam(int n) const { return m_drumData ? m_drumData[n] : 64; }
int ElementDriverSet::waveLevel() const { return m_choice.waveEntry[kWLevel]; }
_VTG_CHNL& ElementDriverSet::record() { return m_link->shadow(m_index); }
const _VTG_CHNL& ElementDriverSet::record() const { return m_link->shadow(m_index); }
const RecordStatus& ElementDriverSet::status() const { return m_link->status(m_index); }
RecordStatus ElementDriverSet::liveStatus() const { return m_link->liveStatus(m_index); }
void ElementDriverSet::write(RenderOp op, std::int32_t value, int unit) { m_link->command(op, m_index, value, unit); }

// Bands count from 1 here while the record's stages count from 0, so callers pass band + 1.
EqStage ElementDriverSet::equaliserStage(int band) const
{
    // Bands 1 bass and 2 treble; a gain of 127 asks for 128.
    const int gain = m_part->get(band == 1 ? 114 : 115);
    return lookupEqCoefficients(band, m_link->sampleRateIndex(), m_part->get(band == 1 ? 116 : 117),
                                gain >= 127 ? 128 : gain);
}

// Relies on m_voiceKind, so bind must have read the voice flags first. The m_amp, m_aeg, m_ceg and
// m_lfo pointers aim at members of this object, and assigning a fresh value to the chosen member
// drops what the previous note left in it. Kind 6, for example, picks the Gs amplitude envelope,
// filter envelope and LFO but the plain amplitude driver; the pitch variant has no object here and
// is tested in pitchFromBase.
void ElementDriverSet::setupDrivers()
{
    // Every start rebuilds the drivers for the voice it plays.
    m_drivers = driversForVoiceKind(m_voiceKind);
    switch (m_drivers.amplitude) {
    case DriverVariant::Ntrl: m_ampNtrl = DRV_AMP_NTRL{}; m_amp = &m_ampNtrl; break;
    default: m_ampPlain = DRV_AMP{}; m_amp = &m_ampPlain; break;
    }
    switch (m_drivers.amplitudeEnvelope) {
    case DriverVariant::Ntrl: m_aegNtrl = DRV_AEG_NTRL{}; m_aeg = &m_aegNtrl; break;
    case DriverVariant::Gs: m_aegGs = DRV_AEG_GS{}; m_aeg = &m_aegGs; break;
    default: m_aegPlain = DRV_AEG{}; m_aeg = &m_aegPlain; break;
    }
    if (m_drivers.filterEnvelope == DriverVariant::Gs) {
        m_cegGs = DRV_CEG_GS{};
        m_ceg = &m_cegGs;
    } else {
        m_cegPlain = DRV_CEG{};
        m_ceg = &m_cegPlain;
    }
    m_ceg->init(this);
    if (m_drivers.lfo == DriverVariant::Gs) {
        m_lfoGs = DRV_LFO_GS{};
        m_lfo = &m_lfoGs;
    } else {
        m_lfoPlain = DRV_LFO{};
        m_lfo = &m_lfoPlain;
    }
    m_lfo->init(this, 1); // the renderer drives one LFO per channel
    m_peg = DRV_PEG{};
    m_amp->init(this);
    // The quiet time as the renderer last published it for this record: it
    // follows a sample-rate change, so it is read at every start.
    m_aeg->init(this, m_link->quietTime(m_index));
    m_peg.init(this);
}

// Sums, in cents, the share of the pitch that only a new note changes. The result is kept in
// m_basePitch so that a controller change can rerun pitchFromBase alone.
std::int32_t ElementDriverSet::computeBasePitch() const
{
    const std::uint8_t* w = m_choice.waveEntry;
    const std::uint8_t* r = m_choice.waveRecord;
    std::int32_t cents;
    // Key follow: mode 0 the note, 5 the centre note, others scale the distance.
    int followNote = 0;
    int hundredths = 0;
    // With mode 2 (20 per cent), centre 60 and note 72, the scaled pitch is 6000 + 12 x 20 = 6240,
    // returned as note 62 and 40 hundredths; the next line joins them to 6240 again.
    keyFollowPitch(w[kWKeyFollow], w[kWCentre], m_pitchNote, followNote, hundredths);
    const int note100 = followNote * 100 + hundredths;
    // A fixed-pitch wave plays at its recorded pitch: the sample-rate
    // correction alone, whatever the entry's tuning says.
    const bool fixedPitch = (r[kRFlags] & 1) != 0;
    if (fixedPitch)
        cents = 0;
    else
        cents = note100 - r[kRRootKey] * 100 + m_finePitch + s8(r[kRFine]) + s8(w[kWCoarse]) * 100 + s8(w[kWFine]);
    if (m_sections.present && !fixedPitch) {
        const ElementSections& s = m_sections;
        // Fine values are 128ths of a semitone, and 25/32 equals 100/128: a fine of 64 adds 50
        // cents.
        cents += s.elementFine * 25 / 32;
        if (s.keyPitchCurve)
            cents += static_cast<std::int8_t>(s.keyPitchCurve[m_pitchNote & 0x7F]);
        cents += s.coarse * 100 + s.fine * 25 / 32;
    }
    // Outside the fixed-pitch test, because a wave recorded at another rate needs correcting
    // either way: 22050 gives -1200 cents, 48000 gives 100 + 59 x 25 / 32 = 146.
    cents += sampleRateCorrection(u32(r + kRRate));
    // Drum velocity pitch sensitivity (drum parameter 22): higher for harder notes.
    if (m_drum && drumParam(22) != 64)
        cents += centred(drumParam(22)) * (m_velocity - 100) * 100 / 448;
    // Velocity 100 is the neutral point of the drum term. The sum leaves here without a limit;
    // pitchFromBase applies it.
    return cents;
}

// The base plus the drum offsets, the detune, the scale tuning and the
// controllers: what changes while the note sounds.
std::int32_t ElementDriverSet::pitchFromBase(std::int32_t cents) const
{
    // Two part parameters make one value with its centre at 128: high 8 and low 0 give 128, which
    // adds no cents in either variant.
    const int detune = m_part->get(PART_C::DetuneHigh) * 16 + m_part->get(PART_C::DetuneLow);
    if (m_drum) {
        // The GS variant reads drum parameter 0 as the note to sound.
        if (m_drivers.pitch == DriverVariant::Gs)
            cents += (drumParam(0) - m_pitchNote) * 100 + drumParam(1) - 64;
        else
            cents += (drumParam(0) - 64) * 100 + drumParam(1) - 64;
    } else {
        // Scale tuning goes by the pitch class of the received key, not of m_pitchNote, with 64 as
        // no change.
        cents += m_part->get(PART_C::ScaleTuning + m_receivedKey % 12) - 64;
    }
    // Limiting here as well as at the end affects the result: with no detune, a sum of 9700 and a
    // controller value of -200 give 9400, not 9500.
    cents = clampI(cents, -9600, 9600);
    if (m_drivers.pitch == DriverVariant::Gs) {
        // A constant frequency offset: fewer cents the higher the note.
        const int note = m_drum ? drumParam(0) : m_receivedKey;
        // At note 69 a detune of 138 gives 10 x 1625 / 4096 = 3 cents. The integer division
        // truncates toward zero, so small offsets on either side of 128 can vanish.
        cents += (detune - 128) * gsDetuneScale(detune >= 128, note) / 4096;
    } else {
        cents += detuneCents(detune);
    }
    // Drums look up their controller value under selector 253 instead of 2, and the part's note
    // shift is taken off at 100 cents a step: a NoteShift of 66 subtracts 200.
    if (m_drum)
        cents += m_part->modulation().query(253, m_receivedKey) - (m_part->get(PART_C::NoteShift) - 64) * 100;
    else
        cents += m_part->modulation().query(2, m_receivedKey);
    return clampI(cents, -9600, 9600);
}

bool ElementDriverSet::randomPanNow() const
{
    // Zero is the random setting. For a drum either its own pan or the part's is enough to select
    // it.
    const int partPan = m_part->get(PART_C::Pan);
    return m_drum ? (drumParam(4) == 0 || partPan == 0) : partPan == 0;
}

// Sets the attenuation of both sides, where a larger number is quieter and 255 is the ceiling. It
// depends on m_mixerMode, so refreshMixer has to run first. Only a note start passes draw as true;
// an update passes false, which recomputes the gains without moving a random pan or advancing the
// shared seed.
void ElementDriverSet::computePan(bool draw)
{
    const int partPan = m_part->get(PART_C::Pan);
    const auto cap = [](int v) { return v > 255 ? 255 : v; };
    m_random = randomPanNow();
    if (m_random) {
        if (m_mixerMode <= 1) {
            if (draw)
                m_pan = nextRandomPan(m_control->panSeed());
            // The right side reads the same law mirrored at 128 - pan. A drawn pan of 96 gives 23
            // + 16 = 39 on the left and 3 + 16 = 19 on the right. Since a drawn pan lies in 1 to
            // 127, so does its mirror.
            m_panLeft = cap(panLaw(m_pan) + 16);
            m_panRight = panLaw(128 - m_pan) >= 240 ? 255 : panLaw(128 - m_pan) + 16;
        } else {
            // Other modes draw nothing and sit in the centre, with the same attenuation a centred
            // fixed pan would get: 16 in modes 2 and 3, 24 above.
            m_pan = 64;
            m_panLeft = m_panRight = m_mixerMode <= 3 ? 16 : 24;
        }
        return;
    }
    // Fixed pan: the entry's pan (64 centre), the wave's and the element's
    // offsets, and the entry's pan-by-key curve.
    const std::uint8_t* w = m_choice.waveEntry;
    int pan = (w[kWPan] & 0x7F) + s8(m_choice.waveRecord[kRPan]);
    if (m_choice.element) {
        // The element's offset is a signed 7-bit number: 127 stands for -1 and 64 for -64.
        const int e = m_choice.element[kEPan] & 0x7F;
        pan += e >= 64 ? e - 128 : e;
    }
    // The stride test comes first because shorter entries do not hold these fields. Curve numbers
    // count from 1, with 0 for none, and the low four depth bits scale the curve from 1/16 up to
    // the full value.
    if (m_choice.groupStride >= kWaveEntryWithEnvelopes && u16(w + kWPanKeyCurve) != 0) {
        const std::uint8_t* curve = m_control->bank().curve(u16(w + kWPanKeyCurve) - 1);
        pan += curveAt(curve, m_pitchNote) * ((w[kWPanKeyDepth] & 15) + 1) / 16;
    }
    // Mode 4 gives both sides a constant 24 below, so the drum pan would have no effect on its
    // gains.
    if (m_drum && m_mixerMode != 4)
        pan += centred(drumParam(4));
    // The lower bound of 1 keeps both pan and 128 - pan inside 1 to 127; position 0 of the law is
    // a full 255.
    m_pan = clampI(pan, 1, 127);
    // Modes 2 and 3 leave out the part's pan and add only the constant 8, so a centred element
    // gets 16 a side.
    if (m_mixerMode == 2 || m_mixerMode == 3) {
        m_panLeft = panLaw(m_pan) >= 248 ? 255 : panLaw(m_pan) + 8;
        m_panRight = panLaw(128 - m_pan) >= 248 ? 255 : panLaw(128 - m_pan) + 8;
    } else if (m_mixerMode == 4) {
        m_panLeft = m_panRight = 24;
    } else {
        // Element and part attenuations add up: both at 64 give 8 + 8 + 8 = 24 a side. The part
        // pan cannot be 0 here, since that value took the random branch.
        m_panLeft = cap(panLaw(m_pan) + panLaw(partPan) + 8);
        m_panRight = cap(panLaw(128 - m_pan) + panLaw(128 - partPan) + 8);
    }
}

// Works in attenuations: each output starts at 255 and the mode then opens those it uses. A reverb
// send of 64 reads 16 from the table, and a drum whose own send is also 64 adds another 16 for 32.
void ElementDriverSet::computeSends(std::int16_t* sends) const
{
    // Six outputs by the mixer's mode: dry, reverb, chorus, variation, spare 0, spare 1.
    const auto drumPart = [this](int n) { return m_drum ? sendOf(drumParam(n)) : 0; };
    const auto cap = [](int v) { return static_cast<std::int16_t>(v > 255 ? 255 : v); };
    for (int i = 0; i < 6; ++i)
        sends[i] = 255;
    switch (m_mixerMode) {
    case 0:
    case 1: {
        const int dry = sendOf(m_part->get(PART_C::DryLevel));
        // Mode 1 fixes the dry output at 8 whatever the part's dry level is, and leaves the
        // variation output at 255.
        sends[0] = static_cast<std::int16_t>(m_mixerMode == 1 ? 8 : (dry >= 248 ? 255 : dry + 8));
        sends[1] = cap(drumPart(5) + sendOf(m_part->get(PART_C::ReverbSend)));
        sends[2] = cap(drumPart(6) + sendOf(m_part->get(PART_C::ChorusSend)));
        if (m_mixerMode == 0)
            sends[3] = cap(drumPart(7) + sendOf(m_part->get(PART_C::VariationSend)));
        break;
    }
    case 2: sends[3] = 0; break;
    case 3: sends[4] = 0; break;
    default: sends[5] = 8; break;
    }
}

void ElementDriverSet::refreshMixer()
{
    // Mode 1 with no flags is what remains if the routing call leaves the two variables as they
    // are. Pan, sends and level all read the stored mode, so this precedes them.
    int mode = 1;
    int flags = 0;
    m_control->routing().outputOf(m_part, mode, flags);
    m_mixerMode = mode;
    m_mixerFlags = flags;
}

std::int32_t ElementDriverSet::computeCutoff() const
{
    // The entry holds the cutoff as a signed 16-bit number. Each drum step away from 64 moves it
    // by 60, so 74 adds 600, and the limits are applied only after the controller value is in.
    std::int32_t cutoff = static_cast<std::int16_t>(u16(m_choice.waveEntry + kWCutoff));
    if (m_drum)
        cutoff += (drumParam(11) - 64) * 60;
    cutoff += m_part->modulation().query(1, m_receivedKey);
    return clampI(cutoff, 0, 24000);
}

std::int32_t ElementDriverSet::lfoPitchDepth() const
{
    // Serves voices without an LFO section. The upper limit of 2400 matches the pitchDepthMax that
    // startDrivers writes.
    std::int32_t depth = m_choice.waveEntry[kWVibrato] + m_part->modulation().query(3, m_receivedKey);
    depth += centred(m_part->get(32)) * 2;
    return clampI(depth, 0, 2400);
}

bool ElementDriverSet::bind(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice,
                            int kind)
{
    // Tested before anything is changed, so a refused note leaves the element bound as it was.
    if (!choice.waveRecord || !choice.waveEntry)
        return false;
    const std::uint32_t bit = std::uint32_t{1} << m_index;
    // The bit leaves the old part before the new part gets it. When both are the same part, this
    // order leaves the bit set; the reverse would clear it.
    if (m_part && m_key)
        m_part->elementMask &= ~bit;
    part->elementMask |= bit;
    m_key = key;
    m_part = part;
    m_choice = choice;
    m_voice = request.voice;
    m_elementKind = kind;
    m_drumData = request.drumData;
    m_receivedKey = request.note;
    m_pitchNote = request.pitchNote;
    m_prevNote = request.glideFrom;
    m_finePitch = 0;
    // A velocity of 0 is raised to 1, so later code sees at least 1.
    m_velocity = choice.velocity == 0 ? 1 : choice.velocity;
    m_startValue = request.startValue;
    m_released = false;
    poolState = 0;
    // One word carries both facts: bit 0 marks a drum voice and the high byte is the voice kind,
    // so 0x0601 is a drum voice of kind 6. setupDrivers needs the kind, hence its place at the
    // end.
    const std::uint16_t flags = m_control->bank().voiceFlags(request.voice);
    m_drum = (flags & 1) != 0;
    m_voiceKind = flags >> 8;
    decodeSections(m_control->bank(), choice, m_sections);
    setupDrivers();
    return true;
}

void ElementDriverSet::setupOscillator(int variant)
{
    // Our image gives each half of a pair its own wave record, so the second
    // channel's start address (variant 1) is the start of its own wave.
    (void)variant;
    _VTG_CHNL& r = m_link->shadow(m_index);
    const std::uint8_t* rec = m_choice.waveRecord;
    const std::uint32_t length = u32(rec + kRLength);
    const std::uint32_t loopStart = u32(rec + kRLoopStart);
    const std::uint32_t loopEnd = u32(rec + kRLoopEnd);
    // A loop that ends at or before its start is played as a one-shot, which also keeps the
    // unsigned difference loopEnd - loopStart below from wrapping.
    const bool oneShot = rec[kRLoopMode] != 0 || loopEnd <= loopStart;
    const WaveFormat format = waveFormat(rec[kRFormat]);
    r.osc.formatCode = format.kind;
    r.osc.oscDisabled = 0;
    r.osc.waveInvalid = format.invalid;
    r.osc.waveBase = m_control->bank().samples() + u32(rec + kRStart);
    r.osc.waveBytes = length * 2;
    if (oneShot) {
        r.osc.loopMode = 1;
        r.osc.waveOffset = 0;
        r.osc.attackLength = 0;
        r.osc.loopLength = length - 1;
    } else {
        r.osc.loopMode = 0;
        // The offset is in bytes, at two per sample, while the lengths count samples: a loop from
        // 1000 to 1500 gives offset 2000, attack length 1000 and loop length 500.
        r.osc.waveOffset = loopStart * 2;
        r.osc.attackLength = loopStart;
        r.osc.loopLength = loopEnd - loopStart;
    }
    r.osc.loopTune = 0;
}

// Mode 1 takes its rate from the distance still to cover, so callers must set m_glideStart
// beforehand; the other modes use only the part's portamento time.
int ElementDriverSet::glideRateNow() const
{
    if (m_portamentoMode == 1) {
        const int d = m_glideReference > m_glideStart ? m_glideReference - m_glideStart : m_glideStart - m_glideReference;
        if (d == 0)
            return 127;
        // Adding 50 rounds cents to the nearest semitone: 1249 becomes 12 and 1250 becomes 13. The
        // cap keeps the row at 127 or below.
        return portamentoModeOneRate(((d > 12700 ? 12700 : d) + 50) / 100, m_part->get(184));
    }
    // Time and rate run in opposite directions: time 0 gives rate 127, and time 127 gives rate 0.
    return clampI(127 - m_part->get(PART_C::PortamentoTime), 0, 127);
}

// Fills the shadow record that finishStart later hands over. The order inside matters: the glide
// start precedes its rate, the filter type precedes the cutoff envelope that tests it, and the
// mixer mode precedes level, pan and sends.
void ElementDriverSet::startDrivers(const NoteRequest& request, const ElementDriverSet* other)
{
    _VTG_CHNL& r = m_link->shadow(m_index);
    const std::uint8_t* w = m_choice.waveEntry;
    PART_C* part = m_part;
    // Wave start: the entry's delay, limited to 20 s.
    r.startDelay = static_cast<std::int16_t>(
        m_choice.groupStride >= kWaveEntrySize ? clampI(u16(w + kWStartDelay) & 0x7FF, 0, 2000) : 0);

    m_basePitch = computeBasePitch();
    m_pitch = pitchFromBase(m_basePitch);
    r.pitchOffset = static_cast<std::int16_t>(m_pitch);
    // Portamento unit: reset for start type 0, else a glide from the previous
    // note (or from where the source element's pitch is now).
    m_portamentoMode = request.portamentoMode;
    m_glide = request.glideType != 0;
    m_glideReference = 0;
    m_glideStart = 0;
    // The glide unit stays enabled even for a note without a glide; start and target are then both
    // 0, so it adds no offset.
    r.glideEnabled = 1;
    r.glideTarget = 0;
    if (m_glide) {
        // Glide values are cents relative to the new note: from note 60 to note 64 the start is
        // -400. With a source element still 150 cents into its own glide at note 60, the line
        // below gives 6000 + 150 - 6400 = -250.
        std::int32_t from = (request.glideFrom - request.pitchNote) * 100;
        if (other && other != this && other->m_key && request.glideType > 2)
            from = other->m_pitchNote * 100 + other->liveStatus().glideValue - request.pitchNote * 100;
        m_glideStart = clampI(from, -12700, 12700);
        m_glideRate = glideRateNow();
    } else {
        m_glideRate = 127;
    }
    r.glideStart = static_cast<std::int16_t>(m_glideStart);
    r.glideRate = static_cast<std::int16_t>(m_glideRate);

    m_filter.init(this);
    if (m_sections.filterPresent) {
        m_filter.start();
    } else {
        // Our converter's voices: the entry's cutoff (24000 open) and resonance.
        const std::int32_t cutoff = computeCutoff();
        r.filterWideRange = 0;
        r.filter[0] = {};
        r.filter[1] = {};
        // A fully open cutoff replaces the entry's filter type with 8. As that is not 0, the test
        // further down also disables the cutoff envelope.
        r.filter[0].type = cutoff >= 24000 ? 8 : w[kWFilterType];
        r.filter[0].cutoff = static_cast<std::int16_t>(cutoff);
        r.filter[0].resonance =
            static_cast<std::int16_t>(clampI(s8(w[kWResonance]) - centred(part->get(PART_C::Resonance)), -223, 32));
    }
    // Start types 5 and 6 (mono legato with portamento) continue the source
    // element's envelopes; above 2 the pitch envelope's too.
    const int startType = request.glideType;
    // Needs a source element that still holds a key. Start types 3 and 4 carry over the filter and
    // pitch envelopes but begin the amplitude envelope afresh.
    m_tookOver = other && other != this && other->m_key && startType > 2;
    if (m_tookOver)
        m_ceg->takeOver(*other);
    else
        m_ceg->start();
    // Only the low-pass takes the cutoff envelope.
    if (r.filter[0].type != 0)
        m_ceg->disable();
    else if (m_ceg->running() && !m_sections.filterPresent)
        r.filter[0].addEnvelope = 1; // a filter section says so in its type byte
    if (m_tookOver)
        m_peg.takeOver(*other);
    else
        m_peg.start();

    if (m_sections.lfoPresent) {
        m_lfo->start();
    } else {
        // Our converter's voices: a sine vibrato of the entry's depth at 5.5 Hz.
        r.lfoDelay = static_cast<std::int16_t>(part->get(33) * 2);
        r.lfoFade = 0;
        r.lfo[0] = {};
        r.lfo[1] = {};
        r.lfo[0].waveform = 1;
        // The unit is hundredths of a hertz, so the lower limit of 10 is 0.1 Hz. Update code 13
        // repeats this formula and has to stay equal to it.
        r.lfo[0].rate = static_cast<std::uint32_t>(clampI(550 + centred(part->get(31)) * 8, 10, 200000));
        r.lfo[0].pitchDepth = static_cast<std::int16_t>(lfoPitchDepth());
        r.lfo[0].pitchDepthMax = 2400;
        r.lfo[0].ampDepthMax = 255;
        r.lfo[0].filterDepthMax = 19200;
    }

    if (m_tookOver && startType >= 5)
        m_aeg->takeOver(*other);
    else
        m_aeg->start();
    // Refreshes the mode before the amplitude driver starts with it and before computePan and
    // computeSends branch on it.
    refreshMixer();
    m_amp->start(m_mixerMode);
    m_level = m_amp->level();
    // Channel equaliser: the part's two bands in stages 0 and 1 (no flat
    // stages: the renderer reports none).
    for (int band = 0; band < 2; ++band) {
        const EqStage stage = equaliserStage(band + 1);
        VtgEqBand& b = r.eqBand[band];
        b = VtgEqBand{};
        // Each coefficient is stored as two bytes, low byte first: 0x1234 becomes 0x34, 0x12.
        for (int i = 0; i < 3; ++i) {
            b.bytes[2 * i] = static_cast<std::uint8_t>(stage.c[i] & 0xFF);
            b.bytes[2 * i + 1] = static_cast<std::uint8_t>((stage.c[i] >> 8) & 0xFF);
        }
    }
    computePan(true);
    std::int16_t sends[6];
    computeSends(sends);
    r.send0 = sends[0];
    r.send1 = sends[1];
    r.send2 = sends[2];
    r.send3 = sends[3];
    r.spare0 = sends[4];
    r.spare1 = sends[5];
    r.routingMode = m_mixerMode;
    r.routingFlag = static_cast<std::uint8_t>(m_mixerFlags);
}

// The second half of a pair takes every driver's state from the first.
void ElementDriverSet::copyDrivers(const ElementDriverSet& first)
{
    // The oscillator fields and pan gains are deliberately absent: setupOscillator has already
    // written this half's own wave, and applyPairGains sets its side afterwards.
    _VTG_CHNL& r = m_link->shadow(m_index);
    const _VTG_CHNL& from = first.record();
    r.startDelay = from.startDelay;
    m_basePitch = first.m_basePitch;
    m_pitch = first.m_pitch;
    m_finePitch = first.m_finePitch;
    r.pitchOffset = from.pitchOffset;
    m_portamentoMode = first.m_portamentoMode;
    m_prevNote = first.m_prevNote;
    m_glide = first.m_glide;
    m_glideStart = first.m_glideStart;
    m_glideReference = first.m_glideReference;
    m_glideRate = first.m_glideRate;
    r.glideEnabled = from.glideEnabled;
    r.glideStart = from.glideStart;
    r.glideTarget = from.glideTarget;
    r.glideRate = from.glideRate;
    m_filter = first.m_filter;
    // Must follow the assignment, which would otherwise overwrite the filter's tie to this element
    // with the first half's state.
    m_filter.init(this);
    r.filterWideRange = from.filterWideRange;
    r.filterSpare = from.filterSpare;
    r.filter[0] = from.filter[0];
    r.filter[1] = from.filter[1];
    m_ceg->copyFrom(first.ceg());
    m_peg.copyFrom(first.peg());
    m_lfo->copyFrom(first.lfo());
    m_aeg->copyFrom(first.aeg());
    m_tookOver = false;
    m_mixerMode = first.m_mixerMode;
    m_mixerFlags = first.m_mixerFlags;
    m_amp->copyFrom(first.amp());
    m_level = m_amp->level();
    r.eqBand[0] = from.eqBand[0];
    r.eqBand[1] = from.eqBand[1];
    m_random = first.m_random;
    m_pan = first.m_pan;
    m_panLeft = first.m_panLeft;
    m_panRight = first.m_panRight;
    r.send0 = from.send0;
    r.send1 = from.send1;
    r.send2 = from.send2;
    r.send3 = from.send3;
    r.spare0 = from.spare0;
    r.spare1 = from.spare1;
    r.routingMode = from.routingMode;
    r.routingFlag = from.routingFlag;
}

// Each half of a pair feeds one side: the other side's gain is silence.
void ElementDriverSet::applyPairGains()
{
    _VTG_CHNL& r = m_link->shadow(m_index);
    r.panLeft = static_cast<std::int16_t>(panLeft());
    r.panRight = static_cast<std::int16_t>(panRight());
}

void ElementDriverSet::finishStart()
{
    // Gains have to be in the shadow record before the link starts it, and the serial is read
    // afterwards so that it belongs to this start.
    applyPairGains();
    m_link->start(m_index);
    m_serial = m_link->startSerial(m_index);
}

bool ElementDriverSet::start(NKEY_C* key, PART_C* part, const NoteRequest& request, const ElementChoice& choice,
                             const ElementDriverSet* other)
{
    if (!bind(key, part, request, choice, 0))
        return false;
    setupOscillator(0);
    startDrivers(request, other);
    finishStart();
    return true;
}

// Kind 1 makes pan updates send only the left gain and makes stop use the faster default damping.
bool ElementDriverSet::startPairFirst(NKEY_C* key, PART_C* part, const NoteRequest& request,
                                      const ElementChoice& choice, const ElementDriverSet* other)
{
    // Our pairs never carry an alternate wave: kind 1.
    if (!bind(key, part, request, choice, 1))
        return false;
    setupOscillator(0);
    startDrivers(request, other);
    finishStart();
    return true;
}

bool ElementDriverSet::startPairSecond(const ElementDriverSet& first, NKEY_C* key, PART_C* part,
                                       const NoteRequest& request, const ElementChoice& choice)
{
    // Without a sounding first half there is no state to copy, so the element starts as a single
    // one with both sides.
    if (&first == this || !first.m_key)
        return start(key, part, request, choice, nullptr);
    if (!bind(key, part, request, choice, 2))
        return false;
    setupOscillator(1);
    copyDrivers(first);
    finishStart();
    return true;
}

void ElementDriverSet::changeNote(int receivedKey, int pitchNote, int finePitch, bool glide)
{
    if (!m_key)
        return;
    m_receivedKey = static_cast<std::uint8_t>(receivedKey & 0x7F);
    // Saved before the new note replaces it, because the glide below measures from the old note.
    m_prevNote = m_pitchNote;
    m_pitchNote = static_cast<std::uint8_t>(pitchNote & 0x7F);
    m_finePitch = static_cast<std::int8_t>(finePitch);
    m_glide = glide;
    // Full pitch update.
    m_basePitch = computeBasePitch();
    m_pitch = pitchFromBase(m_basePitch);
    // The cast carries a negative offset as its 16-bit pattern: -400 travels as 65136.
    m_link->command(RenderOp::PitchOffset, m_index, static_cast<std::uint16_t>(m_pitch));
    if (glide) {
        // Glide on from where the pitch is now.
        m_glideStart = clampI(liveStatus().glideValue + (m_prevNote - m_pitchNote) * 100, -12700, 12700);
        m_link->command(RenderOp::GlideStart, m_index, static_cast<std::uint16_t>(m_glideStart));
        m_glideRate = glideRateNow();
        m_link->command(RenderOp::GlideRate, m_index, m_glideRate);
    } else {
        // The reference was set to 0 at the start of the note, so the pitch goes straight to the
        // new note.
        m_link->command(RenderOp::GlideStart, m_index, static_cast<std::uint16_t>(m_glideReference));
    }
}

// The control layer may set the offset just before a start; it holds for the
// notes that follow until set again.
void ElementDriverSet::setVolumeOffset(std::int32_t offset)
{
    // Stored even when nothing is sounding. A released note keeps the level it has.
    m_volumeOffset = offset;
    if (!m_key || m_released)
        return;
    m_amp->update(m_mixerMode);
    m_level = m_amp->level();
}

void ElementDriverSet::release()
{
    // Acts once per note. The key stays bound, so controller updates still reach the release tail,
    // and bind clears both the flag and poolState for the next note.
    if (m_released || !m_key)
        return;
    m_released = true;
    poolState |= 0x80;
    m_aeg->release();
    m_ceg->release();
    m_peg.release();
    m_link->command(RenderOp::KeyOff, m_index, 0);
}

void ElementDriverSet::damp()
{
    // Marks the note released so that a later release call cannot run the envelopes' normal
    // release over the damping. The fixed rate is sent before the key-off that makes use of it.
    m_released = true;
    poolState |= 0x80;
    m_link->command(RenderOp::AegReleaseRate, m_index, 120);
    m_link->command(RenderOp::KeyOff, m_index, 0);
}

// A negative dampRate selects the default for the element kind; zero or more is used as given.
void ElementDriverSet::stop(int dampRate)
{
    // The first half of a pair without an alternate wave damps faster. A
    // record whose voice is already idle or damping (key phase 3) needs no
    // fresh voice, unless a start the renderer has not shown yet is queued.
    if (m_key && (m_link->startPending(m_index) || status().keyPhase != 3))
        m_link->command(RenderOp::Retrigger, m_index, dampRate >= 0 ? dampRate : (m_elementKind == 1 ? 126 : 112));
    // Has to come before the key is cleared, since the test depends on it; otherwise the part
    // would keep a bit for an element it no longer plays.
    if (m_part && m_key)
        m_part->elementMask &= ~(std::uint32_t{1} << m_index);
    m_key = nullptr;
    m_released = true;
}

void ElementDriverSet::update(int code)
{
    if (!m_key || !m_part)
        return;
    switch (code) {
    case 0:
        m_amp->update(m_mixerMode);
        m_level = m_amp->level();
        break;
    case 1: {
        // A random pan keeps the pan it drew; a change between random and
        // fixed waits for the next note.
        if (randomPanNow() != m_random)
            break;
        computePan(false);
        // In a pair each half owns one side, so kinds 2 and 4 skip the left gain and kinds 1 and 3
        // the right. A single element, kind 0, sends both.
        if (m_elementKind != 2 && m_elementKind != 4)
            m_link->command(RenderOp::PanLeft, m_index, m_panLeft);
        if (m_elementKind != 1 && m_elementKind != 3)
            m_link->command(RenderOp::PanRight, m_index, m_panRight);
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5: {
        std::int16_t sends[6];
        computeSends(sends);
        // Codes 2 to 5 map to outputs 0 to 3. The two spare outputs are resent only with the whole
        // routing, under code 6.
        m_link->command(RenderOp::Send, m_index, sends[code - 2], code - 2);
        break;
    }
    case 6: {
        // A new mode changes which sends are open and how pan and level are worked out, so it is
        // read first and all three are then redone.
        refreshMixer();
        std::int16_t sends[6];
        computeSends(sends);
        m_link->outputRouting(m_index, m_mixerMode, m_mixerFlags, sends);
        update(1);
        update(0);
        break;
    }
    case 7: {
        // Reuses the stored base pitch, so only the drum offsets, tuning, detune and controllers
        // are evaluated again; an unchanged result sends no command.
        const std::int32_t pitch = pitchFromBase(m_basePitch);
        if (pitch != m_pitch) {
            m_pitch = pitch;
            m_link->command(RenderOp::PitchOffset, m_index, static_cast<std::uint16_t>(pitch));
        }
        break;
    }
    case 8:
        if (m_sections.filterPresent)
            m_filter.cutoffUpdate();
        else
            m_link->command(RenderOp::FilterCutoff, m_index, computeCutoff(), 0);
        break;
    case 9:
        if (m_sections.filterPresent) {
            m_filter.resonanceUpdate();
            break;
        }
        m_link->command(RenderOp::FilterResonance, m_index,
                        static_cast<std::uint16_t>(clampI(s8(m_choice.waveEntry[kWResonance]) -
                                                          centred(m_part->get(PART_C::Resonance)), -223, 32)),
                        0);
        break;
    case 10:
    case 25:
        // Without an LFO section, controller and part depth are summed in lfoPitchDepth, so both
        // codes send the same command; with one, the driver handles them separately.
        if (!m_sections.lfoPresent)
            m_link->command(RenderOp::LfoPitchDepth, m_index, lfoPitchDepth(), 0);
        else if (code == 10)
            m_lfo->controllerPitchUpdate();
        else
            m_lfo->pitchDepthUpdate();
        break;
    case 11:
        if (m_sections.lfoPresent)
            m_lfo->controllerAmpUpdate();
        break;
    case 12:
        if (m_sections.lfoPresent)
            m_lfo->controllerFilterUpdate();
        break;
    case 26:
        if (m_sections.lfoPresent)
            m_lfo->ampDepthUpdate();
        break;
    case 27:
        if (m_sections.lfoPresent)
            m_lfo->filterDepthUpdate();
        break;
    case 13:
        if (m_sections.lfoPresent)
            m_lfo->rateUpdate();
        else
            m_link->command(RenderOp::LfoRate, m_index, clampI(550 + centred(m_part->get(31)) * 8, 10, 200000), 0);
        break;
    // One part parameter shapes both envelopes, so amplitude and cutoff are updated together here
    // and in the next two cases.
    case 15:
        m_aeg->attackUpdate();
        m_ceg->attackUpdate();
        break;
    case 16:
        m_aeg->decayUpdate();
        m_ceg->decay2Update();
        break;
    case 17:
        m_aeg->releaseUpdate();
        m_ceg->releaseUpdate();
        break;
    case 18:
        m_aeg->holdModeUpdate();
        m_aeg->releaseUpdate();
        break;
    case 19: m_peg.attackUpdate(); break;
    case 20: m_peg.releaseUpdate(); break;
    case 22:
        for (int band = 0; band < 2; ++band) {
            const EqStage stage = equaliserStage(band + 1);
            m_link->equaliser(m_index, band, stage.c[0], stage.c[1], stage.c[2]);
        }
        break;
    case 23:
        // In mode 1 the rate again uses the distance stored when the glide began, not what is left
        // of it.
        m_glideRate = glideRateNow();
        m_link->command(RenderOp::GlideRate, m_index, m_glideRate);
        break;
    default: break; // 14, 21, 24: empty slots
    }
}

} // namespace tess::kvsyn::pelmar
