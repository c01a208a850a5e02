// The piano's managers: strings and pedal (VKPC_C), sympathetic resonance
// (VKSRC_C) and key-off noise (VKKOF_C).

#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/DriverTables.h"

namespace tess::kvsyn::pelmar {

namespace {

// Sounding-key count from which the extra piano sounds stop: VKKOF_C::sound() and VKSRC_C::keyOn()
// then start nothing, and releasePedalNoise() passes kOffsetNone, which mutes the pedal's release
// noise.
constexpr int kManyKeys = 96;

// Ticks since a key on to the pedal tables' time index.
int pedalTimeIndex(std::uint32_t ticks)
{
    // One index per tick up to 70, then one per ten ticks: 75 gives 70, 80 gives 71 and 640 gives
    // 127, the last entry of a 128-entry table, where all longer times stay.
    if (ticks < 71)
        return static_cast<int>(ticks);
    if (ticks <= 640)
        return static_cast<int>(70 + (ticks - 70) / 10);
    return 127;
}

// (target - current) / step, rounded away from zero.
int dampingStep(int current, int target, int step)
{
    // Rounding away from zero keeps a glide from stalling short of its target: a difference of 10
    // at step 4 moves 3, a difference of -3 moves -1. The step must be at least 1.
    const int diff = target - current;
    return diff > 0 ? (diff + step - 1) / step : -((-diff + step - 1) / step);
}

} // namespace

// ---- VKKOF_C --------------------------------------------------------------

int VKKOF_C::heldTimeIndex(int ticks)
{
    // The same held-time curve as the amplitude driver's.
    return pelmar::heldTimeIndex(static_cast<std::uint32_t>(ticks < 0 ? 0 : ticks));
}

void VKKOF_C::init(ToneGeneratorControl* control, PART_C* part)
{
    initBase(control, part, Piano);
    for (std::uint8_t& t : m_ticks)
        t = 0;
}

// Starts one key-off noise. The held time and the damper level each look up a reduction, and their
// sum sets how far the noise is attenuated. Returns false when no key was started.
bool VKKOF_C::sound(int note, int velocity, int heldTicks, int damperLevel)
{
    const PianoData& data = m_piano->pianoData();
    if (!m_voice || !data.hasKeyOff() || m_control->soundingKeys() >= kManyKeys || velocity <= 0 || note < 0 ||
        note > 127)
        return false;
    const int reduction = data.keyOffLevel(heldTimeIndex(heldTicks)) + data.keyOffDamper(damperLevel);
    // Reductions of 40 and 20 add up to 60 and give a level offset of 120 below; from a sum of 128
    // on, the noise is not started at all.
    if (reduction >= 128)
        return false;
    NoteRequest req;
    req.note = req.pitchNote = static_cast<std::uint8_t>(note);
    req.velocity = static_cast<std::uint8_t>(velocity > 127 ? 127 : velocity);
    req.voice = m_voice;
    req.keyOffLayers = true;
    req.selMask = layout::kSelectKeyOffNoise;
    req.selValue = heldTicks < data.shortKeyLimit() ? 2 : 1; // short mode
    req.levelOffset = static_cast<std::int16_t>(2 * reduction);
    // The held time also goes to the key as its start value, limited to 0..1999 ticks.
    req.startValue = static_cast<std::uint32_t>(heldTicks < 0 ? 0 : (heldTicks > 1999 ? 1999 : heldTicks));
    NKEY_C* key = m_control->acquireKey();
    key->build(NKEY_C::Build::Piano);
    if (!key->noteOn(this, req))
        return false;
    key->allowPedal(false);
    // The count belongs to the key's index, not to the note, so a reused key must start from 0 for
    // tick() to time it correctly.
    m_ticks[key->index()] = 0;
    return true;
}

// Counterpart of VKPC_C::soundPedalNoise(): same wave selection, but mode 2 instead of 1. The
// level comes from the key-off offset, which releasePedalNoise() sets just before calling;
// kOffsetNone means no noise.
bool VKKOF_C::soundPedalRelease(int velocity)
{
    if (!m_voice || m_keyOffOffset == kOffsetNone || velocity <= 0)
        return false;
    NoteRequest req;
    req.note = req.pitchNote = 0;
    req.velocity = static_cast<std::uint8_t>(velocity > 127 ? 127 : velocity);
    req.voice = m_voice;
    req.keyOffLayers = true;
    req.selMask = layout::kSelectPedalNoise;
    req.selValue = 2;
    req.levelOffset = static_cast<std::int16_t>(m_keyOffOffset);
    NKEY_C* key = m_control->acquireKey();
    key->build(NKEY_C::Build::Piano);
    if (!key->noteOn(this, req))
        return false;
    key->allowPedal(false);
    m_ticks[key->index()] = 0;
    return true;
}

void VKKOF_C::keyOn(int note, int velocity, int)
{
    // The held time runs from the tick stored with the strike, and the string's present effective
    // level picks the damper reduction.
    const VKPC_C::Damper& d = m_piano->damper(note);
    (void)sound(shiftedNote(note), velocity, static_cast<int>(m_piano->tickCount() - d.onTick), d.effective);
}

void VKKOF_C::keyOff(int note, int, int port)
{
    // Port 128 matches keys of every port. Only the first match is released, so stacked noises of
    // one note need one call each.
    for (NKEY_C* k = m_first; k; k = k->next)
        if (!k->released() && k->note() == note && (port == 128 || k->port() == port)) {
            k->noteOff();
            return;
        }
}

void VKKOF_C::allNotesOff()
{
    for (NKEY_C* k = m_first; k;) {
        // The successor is read first because a note-off can end the key at once and take it out
        // of this list.
        NKEY_C* next = k->next;
        if (!k->released())
            k->noteOff();
        k = next;
    }
}

void VKKOF_C::allSoundOff()
{
    endAllKeys();
}

void VKKOF_C::unlinkKey(NKEY_C* key, int)
{
    m_ticks[key->index()] = 0;
    unlinkFromList(key);
}

void VKKOF_C::tick()
{
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        // sound() leaves the count at 0; the first tick makes it 1, the second makes it 2 and
        // releases the key. Testing released() first leaves the count of a released key alone.
        if (!k->released() && ++m_ticks[k->index()] >= 2)
            k->noteOff(); // a noise lasts two ticks
        k = next;
    }
}

// ---- VKSRC_C --------------------------------------------------------------

void VKSRC_C::init(ToneGeneratorControl* control, PART_C* part)
{
    initBase(control, part, Piano);
    // Two 64-bit words per key form a bitmap of the 128 notes whose open strings keep that
    // resonance sounding.
    for (auto& s : m_sources)
        s[0] = s[1] = 0;
}

// Collects the open strings, turns each into a resonating note and level by its interval to the
// struck note, merges equal notes, then starts one key per result. Nothing starts while the pedal
// is above 63.
void VKSRC_C::keyOn(int note, int velocity, int)
{
    const PianoData& data = m_piano->pianoData();
    if (!m_voice || m_part->get(PART_C::MonoPoly) == 0 || m_piano->pedal() > 63 ||
        m_control->soundingKeys() >= kManyKeys || m_piano->resonanceAmount() == VKPC_C::kAmountOff ||
        keyCount() >= 48 || !data.hasResonance())
        return;
    int sources[kMaxSources];
    int count = 0;
    for (int s = 0; s < 128; ++s) {
        if (s == note)
            continue;
        const VKPC_C::Damper& d = m_piano->damper(s);
        // A string counts as open when its key is down, the sostenuto holds it or its effective
        // damper level is 127.
        if (!d.keyDown && !d.sostenutoHeld && d.effective != 127)
            continue;
        if (count == kMaxSources)
            return; // too many open strings: none resonates
        sources[count++] = s;
    }
    struct Resonance {
        int note, level;
        std::uint64_t from[2];
    };
    Resonance res[kMaxSources];
    int rc = 0;
    const int n = shiftedNote(note);
    for (int i = 0; i < count; ++i) {
        // Striking 60 with 48 open gives -12. The interval tables cover -63..63, so strings
        // farther away are left out.
        const int interval = sources[i] - note;
        if (interval < -63 || interval > 63)
            continue;
        const int rn = n + data.resonanceOffset(interval);
        // The interval's level is lowered by the velocity and note tables: 90 less 20 less 10
        // leaves 60. A negative result drops this string only, not the others.
        const int level = data.resonanceLevel(interval) - data.resonanceVelocity(velocity > 127 ? 127 : velocity) -
                          data.resonanceNote(n);
        if (level < 0 || rn < 0 || rn > 127)
            continue;
        // Several strings can lead to the same resonating note. They share one entry with the
        // loudest level and all their source bits, so the note lasts until the last of them is
        // damped.
        int j = 0;
        while (j < rc && res[j].note != rn)
            ++j;
        if (j == rc)
            res[rc++] = {rn, level, {0, 0}};
        else if (level > res[j].level)
            res[j].level = level;
        // The bit stands for the source string's unshifted number, the one keyOff() is given: note
        // 67 is bit 3 of word 1.
        res[j].from[sources[i] / 64] |= std::uint64_t{1} << (sources[i] % 64);
    }
    for (int i = 0; i < rc; ++i) {
        // Room first: the oldest resonance keys go while 32 or more sound.
        int sounding = 0;
        // Counted anew for each resonance, since every key started in this loop takes up room too.
        for (NKEY_C* k = m_first; k; k = k->next)
            sounding += k->released() ? 0 : 1;
        for (NKEY_C* k = m_first; k && sounding >= kMaxKeys;) {
            NKEY_C* next = k->next; // a key without elements ends at its note-off
            if (!k->released()) {
                k->noteOff();
                --sounding;
            }
            k = next;
        }
        NoteRequest req;
        req.note = req.pitchNote = static_cast<std::uint8_t>(res[i].note);
        // A level of 0 passes the check above, so it is raised to velocity 1 here.
        req.velocity = static_cast<std::uint8_t>(res[i].level < 1 ? 1 : (res[i].level > 127 ? 127 : res[i].level));
        req.voice = m_voice;
        req.levelOffset = static_cast<std::int16_t>(m_piano->resonanceAmount());
        NKEY_C* key = m_control->acquireKey();
        key->build(NKEY_C::Build::Piano);
        if (!key->noteOn(this, req))
            continue;
        m_sources[key->index()][0] = res[i].from[0];
        m_sources[key->index()][1] = res[i].from[1];
    }
}

// Takes the damped string out of every resonance it feeds and releases a key once both words are
// empty. The note must lie in 0..127, as it indexes the words unchecked.
void VKSRC_C::keyOff(int note, int, int)
{
    const std::uint64_t bit = std::uint64_t{1} << (note % 64);
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        std::uint64_t* from = m_sources[k->index()];
        if (from[note / 64] & bit) {
            from[note / 64] &= ~bit;
            if (from[0] == 0 && from[1] == 0 && !k->released())
                k->noteOff();
        }
        k = next;
    }
}

void VKSRC_C::allSoundOff()
{
    endAllKeys();
}

void VKSRC_C::unlinkKey(NKEY_C* key, int)
{
    // Cleared before the key leaves, so that its next user does not inherit old source strings.
    m_sources[key->index()][0] = m_sources[key->index()][1] = 0;
    unlinkFromList(key);
}

bool VKSRC_C::hasSource(const NKEY_C& key, int note) const
{
    return note >= 0 && note < 128 && (m_sources[key.index()][note / 64] >> (note % 64) & 1) != 0;
}

// ---- VKPC_C ---------------------------------------------------------------

void VKPC_C::prepareKeyPoolLink()
{
    // Overwrites the timer, so it must not be running; init() stops it first.
    m_timer = TickTimer{};
}

void VKPC_C::init(ToneGeneratorControl* control, PART_C* part)
{
    // A part set up again (a system reset) must leave no timer of ours linked.
    if (m_control)
        m_control->ticks().stop(m_timer);
    initBase(control, part, Piano);
    for (Damper& d : m_dampers)
        d = Damper{};
    m_tickCount = 0;
    m_pedal = m_previousPedal = 0;
    m_pressTimed = false;
    m_pressStart = 0;
    m_resonanceAmount = m_pedalAmount = m_releaseAmount = kAmountOff;
    m_bank108 = false;
    m_data = PianoData{};
    m_pedalNoise = nullptr;
    m_pedalNoiseVelocity = 0;
    m_pedalNoiseCount = 0;
    prepareKeyPoolLink();
    // Both helpers share this part and read the dampers, pedal and tick count of this object
    // through the binding.
    m_resonance.init(control, part);
    m_resonance.bind(this);
    m_keyOff.init(control, part);
    m_keyOff.bind(this);
}

// Takes over a voice. Pedal and piano data must be read before recomputeAll(), which derives the
// damper levels from the pedal; the timer started last calls tick() every tick.
void VKPC_C::activate(const std::uint8_t* voice, int flags)
{
    m_voice = voice;
    m_resonance.setVoice(voice);
    m_keyOff.setVoice(voice);
    m_flags = kHoldsKeys;
    m_pedal = m_previousPedal = m_part->get(PART_C::Sustain);
    if (flags & 2) {
        m_flags |= kKeyOffStage | kBusy;
        if (m_pedal > 63)
            m_flags |= kPedalDown;
    }
    m_voiceByte = static_cast<std::uint8_t>(voice && (voice[layout::kVKind] & 1) ? 0x80 : 0);
    m_data = m_control->bank().pianoData(voice);
    m_bank108 = m_part->get(PART_C::BankMsb) == 108;
    clearPortamento();
    recomputeAll();
    m_control->ticks().start(m_timer, &VKPC_C::onTick, this, 1);
}

// A level of 127 means a fully open string. Otherwise the higher of key level and pedal wins: key
// level 80 with pedal 40 gives 80, with pedal 100 gives 100.
int VKPC_C::effectiveOf(const Damper& d) const
{
    if (d.keyDown || d.sostenutoHeld || d.keyLevel == 127)
        return 127;
    if (d.keyLevel == 0 || d.keyLevel < m_pedal)
        return m_pedal;
    return d.keyLevel;
}

// Reports a change instead of updating the elements itself, so callers can go through many notes
// and update once.
bool VKPC_C::recompute(int note)
{
    Damper& d = m_dampers[note];
    const auto e = static_cast<std::uint8_t>(effectiveOf(d));
    if (e == d.effective)
        return false;
    d.effective = e;
    return true;
}

void VKPC_C::recomputeAll()
{
    bool changed = false;
    // recompute() stands on the left of the || so that it still runs for the remaining notes after
    // the first change.
    for (int n = 0; n < 128; ++n)
        changed = recompute(n) || changed;
    if (changed)
        m_part->updateElements(18);
}

int VKPC_C::countUnreleased(int note) const
{
    int n = 0;
    // The pedal noise is in this list too, under note 0, and would otherwise count as a struck key
    // of that note.
    for (NKEY_C* k = m_first; k; k = k->next)
        if (!k->released() && k->note() == note && k != m_pedalNoise)
            ++n;
    return n;
}

// 255 marks a key without damping and gives offset 0; a level of 100 gives 25.
void VKPC_C::applyDamping(NKEY_C* key)
{
    // A quarter of the damping level in attenuation steps.
    key->setDampingOffset(key->damping == 255 ? 0 : key->damping / 4);
}

// Starts a string. Velocity 255 is a special value that skips the range check and scaling and
// plays with velocity 1. The damper is marked open only after a key has really started.
void VKPC_C::keyOn(int note, int velocity, int port)
{
    int vel = 1;
    if (velocity != 255) {
        if (!m_voice || !inKeyRange(note, velocity))
            return;
        vel = scaledVelocity(velocity);
    }
    if (!m_voice || note < 0 || note > 127)
        return;
    if (!m_returning)
        holdNote(note, velocity, port);
    if (m_part->get(PART_C::SameNote) != 0) {
        // With same-note stacking on, up to four unreleased keys share a note. A fifth strike
        // first releases the one with the highest attenuation, the quietest.
        if (countUnreleased(note) > 3) {
            NKEY_C* quietest = nullptr;
            for (NKEY_C* k = m_first; k; k = k->next)
                if (!k->released() && k->note() == note && k != m_pedalNoise &&
                    (!quietest || k->attenuation() > quietest->attenuation()))
                    quietest = k;
            if (quietest)
                quietest->noteOff();
        }
    } else {
        stopNote(note, port, 2);
    }
    // The key's elements read the pedal and the key mode from their start on
    // (or, for a legato source, keep sounding and change note).
    NoteRequest extra;
    extra.pianoPedal = static_cast<std::uint8_t>(m_pedal < 64 ? 0 : m_pedal);
    extra.keyMode = static_cast<std::uint8_t>(m_pedalAmount == kAmountOff ? 4 : 20);
    NKEY_C* key = startKey(note, vel, port, NKEY_C::Build::Piano, extra);
    if (!key)
        return;
    // With the pedal down, a new key starts at the damping for time index 0. While a press is
    // still being timed it stays at 255, and applyPedal() gives it a level when the timing ends.
    key->damping = key->dampingTarget =
        (m_pedal >= 64 && !m_pressTimed && m_data.hasPedal()) ? m_data.pedalDamping(m_pedal, 0) : 255;
    if (key->damping != 255)
        applyDamping(key);
    Damper& d = m_dampers[note];
    d.keyLevel = 127;
    d.effective = 127;
    d.keyDown = true;
    // Velocity and tick are kept for the key-off noise and change only for a harder strike: 60
    // after 90 keeps the 90 and its time, until noteDamped() clears the velocity.
    if (vel > d.velocity) {
        d.velocity = static_cast<std::uint8_t>(vel > 255 ? 255 : vel);
        d.onTick = m_tickCount;
    }
    m_resonance.keyOn(note, vel, port);
}

// Called when a string falls from fully open to damped, with the new effective level already
// stored. Clearing the velocity allows one noise per strike; the resonance is told the unshifted
// note, as its bitmaps use that.
void VKPC_C::noteDamped(int note, int shifted)
{
    Damper& d = m_dampers[note];
    if (d.velocity) {
        (void)m_keyOff.sound(shifted, d.velocity, static_cast<int>(m_tickCount - d.onTick), d.effective);
        d.velocity = 0;
    }
    if (!d.keyDown && d.effective != 127)
        m_resonance.keyOff(note, 0, 0);
}

void VKPC_C::keyOff(int note, int velocity, int port)
{
    if (note < 0 || note > 127)
        return;
    dropNote(note, port);
    Damper& d = m_dampers[note];
    // Counted before releaseFirst(), so 1 means the key now let go is the last one. With two or
    // more, the string stays open and only one key is released.
    const int unreleased = countUnreleased(note);
    bool changed = false;
    if (unreleased <= 1) {
        const int before = d.effective;
        d.keyDown = false;
        // Release velocities from 128 on count as 64; without piano data the level is 0.
        d.keyLevel = static_cast<std::uint8_t>(m_data ? m_data.releaseVelocityLevel(velocity >= 128 ? 64 : velocity) : 0);
        changed = recompute(note);
        // If the pedal or the sostenuto still holds the string at 127, it is not damped yet and
        // neither the noise nor the end of its resonance is due.
        if (unreleased == 1 && before == 127 && d.effective != 127)
            noteDamped(note, shiftedNote(note));
    }
    releaseFirst(note, port);
    if (changed)
        m_part->updateElements(18);
}

void VKPC_C::allNotesOff()
{
    m_heldCount = 0;
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (!k->released())
            k->noteOff();
        k = next;
    }
    // Key levels fall as for a release velocity of 64, but noteDamped() is not called, so no
    // key-off noises start here.
    for (Damper& d : m_dampers)
        if (d.keyDown) {
            d.keyDown = false;
            d.keyLevel = static_cast<std::uint8_t>(m_data ? m_data.releaseVelocityLevel(64) : 0);
        }
    recomputeAll();
    m_keyOff.allNotesOff();
}

void VKPC_C::allSoundOff()
{
    m_heldCount = 0;
    // Dropped before the keys end, so that the pointer never refers to an ended key.
    m_pedalNoise = nullptr;
    endAllKeys();
    m_resonance.allSoundOff();
    m_keyOff.allSoundOff();
    for (Damper& d : m_dampers) {
        d.keyDown = d.sostenutoHeld = false;
        d.keyLevel = 0;
        d.velocity = 0;
    }
    recomputeAll();
}

void VKPC_C::portamentoSource(int note)
{
    if (note >= 128 || note < 0)
        clearPortamento();
    else
        addPortamentoSource(note);
}

// Sounds the noise of the pedal going down. The press time in ticks, 0 to 30, picks the velocity,
// which is kept along with the key so that releasePedalNoise() can answer with a matching release
// noise.
void VKPC_C::soundPedalNoise(int pressTicks)
{
    if (!m_voice || m_pedalAmount == kAmountOff || !m_data.hasPedal())
        return;
    const int vel = m_data.pedalNoiseVelocity(pressTicks);
    if (vel <= 0)
        return;
    if (m_pedalNoise)
        m_pedalNoise->noteOff();
    m_pedalNoise = nullptr;
    NoteRequest req;
    req.note = req.pitchNote = 0;
    req.velocity = static_cast<std::uint8_t>(vel > 127 ? 127 : vel);
    req.voice = m_voice;
    req.keyOffLayers = true;
    req.selMask = layout::kSelectPedalNoise;
    req.selValue = 1;
    req.levelOffset = static_cast<std::int16_t>(m_pedalAmount);
    NKEY_C* key = m_control->acquireKey();
    key->build(NKEY_C::Build::Piano);
    if (!key->noteOn(this, req))
        return;
    key->allowPedal(false);
    m_pedalNoise = key;
    m_pedalNoiseVelocity = vel;
    ++m_pedalNoiseCount;
}

void VKPC_C::releasePedalNoise()
{
    if (!m_pedalNoise)
        return;
    NKEY_C* key = m_pedalNoise;
    m_pedalNoise = nullptr;
    key->noteOff();
    m_keyOff.setKeyOffOffset(m_control->soundingKeys() < kManyKeys ? m_releaseAmount : kOffsetNone);
    (void)m_keyOff.soundPedalRelease(m_pedalNoiseVelocity);
}

// Applies a pedal value to the sounding keys. From 64 on, each gets a damping target, either the
// one given or, if negative, one looked up by the time since its strike.
void VKPC_C::applyPedal(int p, int damping)
{
    if (p >= 64) {
        m_flags |= kPedalDown;
        if (m_data.hasPedal()) {
            for (NKEY_C* k = m_first; k; k = k->next) {
                if (k->released() || k == m_pedalNoise)
                    continue;
                const int value = damping >= 0
                                      ? damping
                                      : m_data.pedalDamping(p, pedalTimeIndex(m_tickCount - m_dampers[k->note()].onTick));
                // Limited to 254 because 255 is the mark for no damping.
                k->dampingTarget = value > 254 ? 254 : value;
                // A key without damping so far takes the level at once; one that already has a
                // level is moved there step by step by tick().
                if (k->damping == 255) {
                    k->damping = k->dampingTarget;
                    applyDamping(k);
                }
            }
        }
    } else {
        m_flags = static_cast<std::uint8_t>(m_flags & ~kPedalDown);
        // Runs only when the pedal falls from 20 or more to below 20. With a release limit of 100
        // the raise is 54, so damping 60 becomes 114 and is applied as 28 steps.
        if (m_previousPedal >= 20 && p < 20) {
            const int raise = 2 * (127 - m_data.releaseLimit());
            for (NKEY_C* k = m_first; k; k = k->next) {
                if (k->damping == 255)
                    continue;
                k->damping = k->damping + raise > 254 ? 254 : k->damping + raise;
                applyDamping(k);
                // Marked as undamped only after applying, so the key keeps the raised attenuation
                // while tick() leaves it alone.
                k->damping = k->dampingTarget = 255;
            }
            releasePedalNoise();
        }
    }
}

// Measures how fast the pedal goes down. Leaving the range below 20 for 20..107 starts the timing,
// reaching 108 ends it with a noise, and falling back to 20 or less cancels it silently.
void VKPC_C::sustainChanged()
{
    const int d = m_part->get(PART_C::Sustain);
    m_previousPedal = m_pedal;
    m_pedal = d;
    const int prev = m_previousPedal;
    if (m_pressTimed) {
        if (d >= 108) {
            m_pressTimed = false;
            // A press started at tick 100 that reaches 108 at tick 112 gives 12. The limit of 30
            // matches the last of the 31 press-time entries.
            const std::uint32_t held = m_tickCount - m_pressStart;
            const int press = held > 30 ? 30 : static_cast<int>(held);
            soundPedalNoise(press);
            applyPedal(d, m_data.hasPedal() ? m_data.pedalNoiseDamping(press) : -1);
        } else if (d <= 20) {
            m_pressTimed = false;
            applyPedal(d);
        }
        // Between: the value is only recorded.
    } else if (prev < 20 && d >= 20 && d <= 107) {
        m_pressTimed = true;
        m_pressStart = m_tickCount;
    } else if (prev < 20 && d >= 108) {
        // The pedal went down in a single step, which counts as the fastest press.
        soundPedalNoise(0);
        applyPedal(d);
    } else {
        applyPedal(d);
    }
    keysSustain();
    recomputeAll();
}

void VKPC_C::sostenuto(int value)
{
    setSostenutoMarks(value);
    if (value >= 64) {
        // Marks the strings whose keys are unreleased at this moment; notes struck later are not
        // held by it.
        for (NKEY_C* k = m_first; k; k = k->next)
            if (!k->released() && k != m_pedalNoise)
                m_dampers[k->note()].sostenutoHeld = true;
        return;
    }
    bool changed = false;
    for (int n = 0; n < 128; ++n) {
        Damper& d = m_dampers[n];
        if (!d.sostenutoHeld)
            continue;
        d.sostenutoHeld = false;
        // The level before and after tells whether the string really closes: one still held by its
        // key or a full pedal stays at 127 and makes no noise.
        const int before = d.effective;
        changed = recompute(n) || changed;
        if (before == 127 && d.effective != 127)
            noteDamped(n, shiftedNote(n));
    }
    if (changed)
        m_part->updateElements(18);
}

void VKPC_C::deactivate()
{
    clearPortamento();
    if (m_pedalNoise) {
        NKEY_C* key = m_pedalNoise;
        m_pedalNoise = nullptr;
        key->noteOff();
    }
    m_resonance.allSoundOff();
    m_keyOff.allSoundOff();
    recomputeAll();
    m_control->ticks().stop(m_timer);
    // Keys still ringing keep the flag set; it is dropped here only when the list is already
    // empty.
    if (!m_first)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

void VKPC_C::unlinkKey(NKEY_C* key, int)
{
    // The noise can end by itself, so the pointer must go before a later pedal change could
    // release a key that is no longer ours.
    if (key == m_pedalNoise)
        m_pedalNoise = nullptr;
    unlinkFromList(key);
}

// Turns an amount into a level offset, where a larger amount gives a lower offset; 0 or less
// switches the sound off. Amount 40 gives 48 in all three cases, and the lowest offsets are -16
// for cases 0 and 1 and -32 for case 2.
void VKPC_C::setSetting(int setting, int amount)
{
    const int a = amount < 0 ? 0 : amount;
    switch (setting) {
    case 0: m_resonanceAmount = a == 0 ? kAmountOff : 2 * (64 - (a < 72 ? a : 72)); break;
    case 1: m_pedalAmount = a == 0 ? kAmountOff : 2 * (64 - (a < 72 ? a : 72)); break;
    case 2: m_releaseAmount = a == 0 ? kAmountOff : 128 - 2 * (a < 80 ? a : 80); break;
    default: break;
    }
}

void VKPC_C::onTick(void* self) { static_cast<VKPC_C*>(self)->tick(); }

// One timer step: ends a press that took too long, moves damping toward its targets, times the
// key-off noises and, on every 20th tick, lowers the dampers of released keys.
void VKPC_C::tick()
{
    ++m_tickCount;
    // A press still between the limits after 30 ticks is settled with the value reached so far:
    // above 63 it sounds the noise for the slowest press, below that it stays silent.
    if (m_pressTimed && m_tickCount - m_pressStart > 30) {
        m_pressTimed = false;
        if (m_pedal > 63)
            soundPedalNoise(30);
        applyPedal(m_pedal);
    }
    for (NKEY_C* k = m_first; k; k = k->next) {
        if (k->damping == 255 || k->damping == k->dampingTarget || k->dampingTarget == 255)
            continue;
        // Lowering and raising the damping have separate rates, both in damping levels per tick.
        const int step = k->dampingTarget < k->damping ? m_data.dampRateDown() : m_data.dampRateUp();
        k->damping += dampingStep(k->damping, k->dampingTarget, step);
        applyDamping(k);
    }
    m_keyOff.tick();
    if (m_tickCount % 20 != 0)
        return;
    bool changed = false;
    for (NKEY_C* k = m_first; k; k = k->next) {
        if (!k->released() || k == m_pedalNoise)
            continue;
        Damper& d = m_dampers[k->note()];
        if (d.keyLevel == 0 || d.keyLevel == 127)
            continue;
        // The damper settles in steps of 45 while the released key still rings: 100 goes to 55,
        // then 10, then 0. Levels 0 and 127 are end points and are skipped above.
        d.keyLevel = static_cast<std::uint8_t>(d.keyLevel < 46 ? 0 : d.keyLevel - 45);
        changed = recompute(k->note()) || changed;
    }
    if (changed)
        m_part->updateElements(18);
}

} // namespace tess::kvsyn::pelmar
