/*
 * Turns a part's note-on, note-off and pedal events into note keys, for melodic voices and for
 * drum kits on a shared base. A melodic key on checks the limits, scales the velocity, settles
 * earlier keys of the same note and chooses a glide source before a pooled key is started. A drum
 * key on takes its rules from the note's own data and has no glide or mono handling. Keys sit in a
 * linked list in start order, which is what oldest and newest mean here. A separate list of held
 * notes lets a mono part fall back to an earlier note. Ending a key can unlink it, so loops that
 * carry on afterwards fetch the next pointer first.
 */
#include "synth/control/VKEY_C.h"

#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::kvsyn::pelmar {

// ---- VKEY_BASE_C ----------------------------------------------------------

void VKEY_BASE_C::initBase(ToneGeneratorControl* control, PART_C* part, Kind kind)
{
    m_control = control;
    m_part = part;
    m_kind = kind;
    m_flags = 0;
    m_sostenuto = 0;
    m_voiceByte = 0;
    m_voice = nullptr;
    m_lastNote = 60;
    // The list is only forgotten here, not ended, so no key should still be linked when this runs.
    m_baseOffset = 0;
    m_keyOffOffset = kOffsetNone;
    m_first = m_last = nullptr;
    clearPortamento();
    m_heldCount = 0;
    m_returning = false;
}

// Applies the voice's curve, then the part's depth (64 is neutral), then its offset. With no
// curve, depth 64 and offset 64, velocity 100 gives 100 + 128 - 127 = 101. The result stays within
// 2 to 128, so callers cap it at 127 before it goes into a request.
int VKEY_BASE_C::scaledVelocity(int velocity) const
{
    int v = velocity;
    // Curve 0 means none; the others count from 1, hence the - 1 for the bank's index.
    if (m_voice && m_voice[layout::kVVelocityCurve] != 0) {
        const std::uint8_t* curve = m_control->bank().curve(m_voice[layout::kVVelocityCurve] - 1);
        if (curve) {
            const int i = v <= 0 ? 1 : (v > 127 ? 127 : v);
            v = curve[i];
        }
    }
    const int depth = m_part->get(PART_C::VelDepth);
    if (depth != 64)
        v = v * depth / 64;
    v = v + 2 * m_part->get(PART_C::VelOffset) - 127;
    return v <= 1 ? 2 : (v > 128 ? 128 : v);
}

// All four limits are inclusive. Callers pass the note and velocity as received, before any shift
// or scaling.
bool VKEY_BASE_C::inKeyRange(int note, int velocity) const
{
    return velocity >= m_part->get(PART_C::VelLimitLow) && velocity <= m_part->get(PART_C::VelLimitHigh) &&
           note >= m_part->get(PART_C::NoteLimitLow) && note <= m_part->get(PART_C::NoteLimitHigh);
}

// Note shift and transpose are both centred on 64, so together they cancel the 128. A result
// outside 0 to 127 is folded by octaves and keeps its pitch class: 128 becomes 116, 139 becomes
// 127, 140 becomes 116 again, and on the low side -1 becomes 11 and -12 becomes 0.
int VKEY_BASE_C::shiftedNote(int note) const
{
    const int r = m_part->get(PART_C::NoteShift) + m_control->system(m_part->group()).transpose() + note - 128;
    if (r > 127)
        return (r - 128) % 12 + 116;
    if (r < 0)
        return 11 - ((-r - 1) % 12);
    return r;
}

void VKEY_BASE_C::linkKey(NKEY_C* key)
{
    key->prev = m_last;
    key->next = nullptr;
    if (m_last)
        m_last->next = key;
    else
        m_first = key;
    m_last = key;
    m_flags |= kHoldsKeys;
}

// The loop finishes only because each ended key unlinks itself and so moves m_first on.
void VKEY_BASE_C::endAllKeys()
{
    while (m_first)
        m_first->end(0);
    m_last = nullptr;
}

void VKEY_BASE_C::unlinkFromList(NKEY_C* key)
{
    if (key->prev)
        key->prev->next = key->next;
    else if (m_first == key)
        m_first = key->next;
    if (key->next)
        key->next->prev = key->prev;
    else if (m_last == key)
        m_last = key->prev;
    // The links are cleared, so a loop that has just ended a key can no longer step on from it.
    key->prev = key->next = nullptr;
    // The part's active manager keeps the flag even with an empty list; a manager the part has
    // moved away from loses it with its last key.
    if (!m_first && m_part->activeManager() != this)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

// Port 128 matches every port; it cannot clash with a stored port, which is a signed byte.
void VKEY_BASE_C::stopNote(int note, int port, int mode)
{
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (k->note() == note && (port == 128 || k->port() == port))
            k->end(mode);
        k = next;
    }
}

int VKEY_BASE_C::keyCount() const
{
    int n = 0;
    for (NKEY_C* k = m_first; k; k = k->next)
        ++n;
    return n;
}

// Reports unreleased keys only, oldest first, and stops at max, so each array needs room for max
// entries.
int VKEY_BASE_C::listKeys(std::uint8_t* notes, std::uint8_t* velocities, std::int8_t* ports, int max) const
{
    int n = 0;
    for (NKEY_C* k = m_first; k && n < max; k = k->next) {
        if (k->released())
            continue;
        notes[n] = k->note();
        velocities[n] = k->request().velocity;
        ports[n] = k->port();
        ++n;
    }
    return n;
}

void VKEY_BASE_C::addPortamentoSource(int note)
{
    const std::uint64_t bit = std::uint64_t{1} << (note % 64);
    // The count rises only for a new bit, so naming a source twice does not upset the count that
    // startKey tests and lowers.
    if (!(m_portaSources[note / 64] & bit)) {
        m_portaSources[note / 64] |= bit;
        ++m_portaCount;
    }
}

// Chooses the glide and the source key, starts a pooled key, then clears up after the source.
// Types 1 and 2 glide from the last note with no key sounding it, 3 and 4 from the last note while
// its key is down, 5 and 6 from a source key; in each pair the second is for going down. Type 7 is
// a named source less than an octave away.
NKEY_C* VKEY_BASE_C::startKey(int note, int velocity, int port, NKEY_C::Build build, const NoteRequest& extra)
{
    const int n = shiftedNote(note);
    const bool mono = m_part->get(PART_C::MonoPoly) == 0;
    const bool portamento = m_part->get(PART_C::Portamento) != 0;
    NoteRequest req = extra;
    req.note = static_cast<std::uint8_t>(note);
    req.pitchNote = static_cast<std::uint8_t>(n);
    req.velocity = static_cast<std::uint8_t>(velocity > 127 ? 127 : velocity);
    req.port = static_cast<std::int8_t>(port);
    req.voice = m_voice;
    // Keys left over from a previous voice stay in the list but can never serve as glide or mono
    // source.
    const auto sameVoicePort = [&](const NKEY_C* k) {
        return !k->released() && k->request().voice == m_voice && (port == 128 || k->port() == port);
    };
    NKEY_C* newest = nullptr;
    for (NKEY_C* k = m_last; k; k = k->prev)
        if (sameVoicePort(k)) {
            newest = k;
            break;
        }
    // Glide decision.
    NKEY_C* source = nullptr;
    int usedSource = -1;
    bool decided = false;
    if (m_portaCount > 0) {
        // The lowest source note that has a sounding key wins, and among keys of that note the
        // newest. Sources are compared with the note as played, not the shifted one.
        for (int s = 0; s < 128 && !source; ++s) {
            if (!(m_portaSources[s / 64] >> (s % 64) & 1))
                continue;
            for (NKEY_C* k = m_last; k; k = k->prev)
                if (sameVoicePort(k) && k->note() == s) {
                    source = k;
                    usedSource = s;
                    break;
                }
        }
        if (source) {
            const int from = source->pitchNote();
            // From 60, a new note of 49 to 71 gets type 7, 72 gets 5 and 48 gets 6.
            req.glideType = static_cast<std::uint8_t>((n - from < 12 && from - n < 12) ? 7 : (n < from ? 6 : 5));
            req.glideFrom = static_cast<std::uint8_t>(from);
            decided = true;
        } else if (!mono) {
            // Sources that match no key are dropped in poly mode, while a mono part keeps them for
            // a later note.
            clearPortamento();
        }
    }
    const auto noKeyGlide = [&]() {
        if (!(m_voiceByte & 0x80))
            return;
        req.glideType = static_cast<std::uint8_t>(n >= m_lastNote ? 1 : 2);
        req.glideFrom = static_cast<std::uint8_t>(m_lastNote);
    };
    if (!decided && !mono) {
        source = nullptr;
        if (portamento) {
            if (newest && newest->pitchNote() == m_lastNote) {
                req.glideType = static_cast<std::uint8_t>(n < m_lastNote ? 4 : 3);
                req.glideFrom = static_cast<std::uint8_t>(m_lastNote);
            } else {
                noKeyGlide();
            }
        }
    } else if (!decided) {
        source = newest;
        // With the priority switch on, the highest pitch replaces the newest key as source; on
        // equal pitch the newest stays.
        if (m_part->get(PART_C::MonoPriority) != 0) {
            for (NKEY_C* k = m_first; k; k = k->next)
                if (sameVoicePort(k) && (!source || k->pitchNote() > source->pitchNote()))
                    source = k;
        }
        if (portamento) {
            if (source) {
                req.glideType = static_cast<std::uint8_t>(n < source->pitchNote() ? 6 : 5);
                req.glideFrom = source->pitchNote();
            } else {
                noKeyGlide();
            }
        }
    }
    // Under the mono priority switch a note below the sounding highest one
    // is only held (it sounds when the higher notes are let go).
    const bool retake = mono && !decided && source && m_part->get(PART_C::MonoPriority) != 0 &&
                        n < source->pitchNote() && !m_returning && source->elementCount() > 0;
    if (decided && req.glideType == 7) {
        // Near the portamento source: its elements move to the new note.
        req.takeOverFrom = source;
    } else if (mono && source && portamento) {
        // A legato start: the element keys take over the source's elements.
        req.takeOverFrom = source;
        req.legato = true;
        req.keyFlags = 0x60;
    }
    NKEY_C* key = m_control->acquireKey();
    // Only a plain build is turned into a key-off build; one asked for explicitly is kept.
    key->build((m_flags & kKeyOffStage) && build == NKEY_C::Build::Plain ? NKEY_C::Build::KeyOff : build);
    if (retake) {
        key->retake(this, req);
    } else if (!key->noteOn(this, req)) {
        // A refusal leaves before the source note is used up, the mono source released or the last
        // note moved.
        return nullptr;
    }
    // A source note works for one key on only.
    if (usedSource >= 0) {
        m_portaSources[usedSource / 64] &= ~(std::uint64_t{1} << (usedSource % 64));
        --m_portaCount;
        // The source key told: once its elements moved it has nothing left.
        if (source && source != key && source->owner() == this && source->elementCount() == 0 &&
            source->layerCount() == 0)
            source->end(6);
    }
    // Mono: the new key replaces the source, and other keys already released are ended too. After
    // a retake the source must go on sounding, so it is left alone.
    if (mono && source && source != key && !retake && source->owner() == this) {
        releaseKey(source);
        for (NKEY_C* k = m_first; k;) {
            NKEY_C* next = k->next;
            if (k != key && k->released())
                k->end(1);
            k = next;
        }
    }
    if (m_sostenuto & 0x40) {
        // A held key of the same note keeps the new one held too.
        for (NKEY_C* k = m_first; k; k = k->next)
            if (k != key && k->note() == note && (k->state() & NKEY_C::SostenutoHeld) &&
                (port == 128 || k->port() == port))
                key->sostenuto(true);
    }
    // This is the shifted note, and it moves on a retake as well, though that note is silent.
    m_lastNote = n;
    return key;
}

void VKEY_BASE_C::releaseKey(NKEY_C* key) { key->noteOff(); }

// A repeated note is dropped first, so it appears once and counts as the newest. A seventeenth
// note pushes out the oldest. Velocity is kept unscaled because a return goes through keyOn and
// scales it then.
void VKEY_BASE_C::holdNote(int note, int velocity, int port)
{
    dropNote(note, port);
    if (m_heldCount == kHeldNotes) {
        for (int i = 1; i < kHeldNotes; ++i)
            m_held[i - 1] = m_held[i];
        --m_heldCount;
    }
    m_held[m_heldCount++] = {static_cast<std::uint8_t>(note), static_cast<std::uint8_t>(velocity),
                             static_cast<std::int8_t>(port)};
}

// Compacts the list in place and keeps its order, on which picking the newest held note depends.
void VKEY_BASE_C::dropNote(int note, int port)
{
    int out = 0;
    for (int i = 0; i < m_heldCount; ++i)
        if (m_held[i].note != note || (port != 128 && m_held[i].port != port))
            m_held[out++] = m_held[i];
    m_heldCount = out;
}

// Tries to sound a held note in place of the one let go. True means the released key has been
// dealt with; on false the caller must release it.
bool VKEY_BASE_C::legatoReturn(NKEY_C* released)
{
    // Mono only, and only for the note that sounds now.
    if (m_kind == Drum || m_part->get(PART_C::MonoPoly) != 0 || m_heldCount == 0)
        return false;
    // Held notes that never sounded (retaken) do not count as sounding.
    const auto silent = [](const NKEY_C* k) { return k->elementCount() == 0 && k->layerCount() == 0; };
    for (NKEY_C* k = m_last; k; k = k->prev)
        if (!k->released() && k != released && !silent(k))
            return false;
    // The newest held note, or the highest with the mono priority switch on.
    int pick = m_heldCount - 1;
    if (m_part->get(PART_C::MonoPriority) != 0)
        for (int i = 0; i < m_heldCount; ++i)
            if (m_held[i].note > m_held[pick].note)
                pick = i;
    const HeldNote h = m_held[pick];
    // The returning note replaces its silent key.
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (k != released && !k->released() && silent(k) && k->note() == h.note && k->port() == h.port)
            k->end(6);
        k = next;
    }
    // While this is set, keyOn does not hold the note again, so it keeps its age, and startKey
    // starts it instead of retaking it.
    m_returning = true;
    m_voiceByte |= 0x01;
    keyOn(h.note, h.velocity, h.port); // releases the sounding key as its legato source
    m_voiceByte = static_cast<std::uint8_t>(m_voiceByte & ~0x01);
    m_returning = false;
    // If the returning note was refused or out of range, the old key may still be down, and this
    // then reports false.
    return released->released();
}

// One note-off releases one key, the oldest unreleased match; a second key of the same note waits
// for its own note-off.
void VKEY_BASE_C::releaseFirst(int note, int port)
{
    for (NKEY_C* k = m_first; k; k = k->next) {
        if (k->released() || k->note() != note || (port != 128 && k->port() != port))
            continue;
        if (legatoReturn(k))
            break;
        releaseKey(k);
        break;
    }
    if (m_part->activeManager() == this)
        return;
    // An inactive manager gives up the flag once no unreleased key is left, even if released ones
    // are still linked.
    for (NKEY_C* k = m_first; k; k = k->next)
        if (!k->released())
            return;
    m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

// Values from 64 up mark the keys that are down at that moment. Later keys are not marked, except
// in startKey when an already held key has the same note.
void VKEY_BASE_C::setSostenutoMarks(int value)
{
    if (value > 63) {
        m_sostenuto |= 0x40;
        for (NKEY_C* k = m_first; k; k = k->next)
            if (!k->released())
                k->sostenuto(true);
    } else {
        m_sostenuto = static_cast<std::uint8_t>(m_sostenuto & ~0x40);
        for (NKEY_C* k = m_first; k;) {
            NKEY_C* next = k->next;
            if (k->state() & NKEY_C::SostenutoHeld)
                k->sostenuto(false);
            k = next;
        }
    }
}

void VKEY_BASE_C::keysSustain()
{
    const int value = m_part->get(PART_C::Sustain);
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        k->pedalOff(value);
        k = next;
    }
}

// ---- VKEYN_C --------------------------------------------------------------

void VKEYN_C::activate(const std::uint8_t* voice, int flags)
{
    // Keys of the previous voice stay linked and go on to their own end; a null voice only makes
    // keyOn do nothing.
    m_voice = voice;
    m_flags = kHoldsKeys;
    if (flags & 2) {
        m_flags |= kKeyOffStage;
        m_keyOffOffset = 0;
    } else {
        m_keyOffOffset = kOffsetNone;
    }
    if (voice && (voice[layout::kVKind] >> 4) == 3)
        m_flags |= kKind3Voice;
    m_voiceByte = static_cast<std::uint8_t>(voice && (voice[layout::kVKind] & 1) ? 0x80 : 0);
    clearPortamento();
}

void VKEYN_C::keyOn(int note, int velocity, int port)
{
    if (!m_voice || !inKeyRange(note, velocity))
        return;
    // Held before the same-note step and the start, so a note whose key is refused is still there
    // to return to.
    if (!m_returning)
        holdNote(note, velocity, port);
    const int vel = scaledVelocity(velocity);
    if (m_part->get(PART_C::SameNote) == 0)
        stopNote(note, port, 2);
    (void)startKey(note, vel, port, NKEY_C::Build::Plain, NoteRequest{}); // a refused key adds nothing
}

void VKEYN_C::keyOff(int note, int, int port)
{
    // Dropped before the release, or legatoReturn could pick the very note being let go.
    dropNote(note, port);
    releaseFirst(note, port);
}

void VKEYN_C::allNotesOff()
{
    // Emptied first and released directly, so a mono part does not fall back to a held note.
    m_heldCount = 0;
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (!k->released())
            k->noteOff();
        k = next;
    }
}

void VKEYN_C::allSoundOff()
{
    m_heldCount = 0;
    endAllKeys();
}

void VKEYN_C::portamentoSource(int note)
{
    if (note >= 128 || note < 0)
        clearPortamento();
    else
        addPortamentoSource(note);
}

void VKEYN_C::sostenuto(int value) { setSostenutoMarks(value); }

void VKEYN_C::deactivate()
{
    clearPortamento();
    // With keys still linked the flag stays, and unlinkFromList or releaseFirst clears it later.
    if (!m_first)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

void VKEYN_C::unlinkKey(NKEY_C* key, int) { unlinkFromList(key); }

// ---- VKEYD_C --------------------------------------------------------------

void VKEYD_C::activate(const std::uint8_t* voice, int flags)
{
    m_voice = voice;
    // 0x28 is kHoldsKeys with kKind3Voice, set here whatever the voice's kind byte says.
    m_flags = 0x28;
    if (flags & 2)
        m_flags |= kKeyOffStage;
    m_keyOffOffset = (flags & 2) ? 0 : kOffsetNone;
}

void VKEYD_C::keyOn(int note, int velocity, int port)
{
    if (!inKeyRange(note, velocity))
        return;
    const std::uint8_t* data = m_part->drumNoteData(note);
    // A note without data, or with byte 10 at zero, makes no key and leaves sounding keys alone.
    if (!data || !m_voice || data[10] == 0)
        return;
    const int vel = scaledVelocity(velocity);
    const int assign = m_part->get(PART_C::SameNote);
    // Setting 0 ends earlier keys of the note on every port; setting 2 leaves the choice to byte 8
    // of the note. Otherwise keys may overlap, and once four are linked the oldest is ended before
    // the new one starts.
    if (assign == 0 || (assign == 2 && data[8] == 0)) {
        stopNote(note, 128, 2);
    } else {
        int count = 0;
        NKEY_C* oldest = nullptr;
        for (NKEY_C* k = m_first; k; k = k->next)
            if (k->note() == note) {
                if (!oldest)
                    oldest = k;
                ++count;
            }
        if (count > 3 && oldest)
            oldest->end(2);
    }
    // Byte 3 is a group number, 0 for none. If notes 42 and 46 both hold 1, striking 46 ends 42.
    // Keys of the same note were settled in the step before.
    if (data[3] != 0) {
        for (NKEY_C* k = m_first; k;) {
            NKEY_C* next = k->next;
            const std::uint8_t* other = m_part->drumNoteData(k->note());
            if (k->note() != note && other && other[3] == data[3])
                k->end(2);
            k = next;
        }
    }
    NoteRequest req;
    req.note = static_cast<std::uint8_t>(note);
    // Drums keep the played note as pitch note: note shift and transpose do not apply.
    req.pitchNote = static_cast<std::uint8_t>(note);
    req.velocity = static_cast<std::uint8_t>(vel > 127 ? 127 : vel);
    req.port = static_cast<std::int8_t>(port);
    req.voice = m_voice;
    req.drumData = data;
    NKEY_C* key = m_control->acquireKey();
    key->build((m_flags & kKeyOffStage) ? NKEY_C::Build::KeyOff : NKEY_C::Build::Plain);
    (void)key->noteOn(this, req); // a refused key is simply not added
}

// Releases the oldest unreleased match without the held-note list, so there is no return to
// another note.
void VKEYD_C::keyOff(int note, int, int port)
{
    for (NKEY_C* k = m_first; k; k = k->next) {
        if (k->released() || k->note() != note || (port != 128 && k->port() != port))
            continue;
        const std::uint8_t* data = m_part->drumNoteData(note);
        if (data && data[9] == 0)
            return; // the note ignores note-off: it plays to its end
        k->noteOff();
        return;
    }
}

void VKEYD_C::allNotesOff()
{
    m_heldCount = 0;
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (!k->released()) {
            const std::uint8_t* data = m_part->drumNoteData(k->note());
            // Notes that ignore note-off play on here too, while a note with no data is released.
            // The inherited allSoundOff ends them all.
            if (!data || data[9] != 0)
                k->noteOff();
        }
        k = next;
    }
}

void VKEYD_C::sostenuto(int value) { setSostenutoMarks(value); }

void VKEYD_C::deactivate()
{
    if (!m_first)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

} // namespace tess::kvsyn::pelmar
