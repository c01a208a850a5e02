#include "synth/control/VKEY_C.h"

#include "synth/control/NKEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/WaveImageLayout.h"

namespace tess::kvsyn::pelmar {

void VKEY_C::init(ToneGeneratorControl* control, PART_C* part, Kind kind)
{
    m_control = control;
    m_part = part;
    m_kind = kind;
    m_flags = 0;
    m_sostenutoOn = false;
    m_voice = nullptr;
    m_lastNote = 60;
    m_first = m_last = nullptr;
    m_portaSources[0] = m_portaSources[1] = 0;
    m_heldCount = 0;
}

void VKEY_C::activate(const std::uint8_t* voice, int)
{
    m_voice = voice;
    m_flags = static_cast<std::uint8_t>(m_kind == Drum ? 0x28 : 0x08);
    m_portaSources[0] = m_portaSources[1] = 0;
}

void VKEY_C::deactivate()
{
    m_portaSources[0] = m_portaSources[1] = 0;
    if (!m_first)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

int VKEY_C::scaledVelocity(int velocity) const
{
    int v = velocity;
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

bool VKEY_C::inKeyRange(int note, int velocity) const
{
    return velocity >= m_part->get(PART_C::VelLimitLow) && velocity <= m_part->get(PART_C::VelLimitHigh) &&
           note >= m_part->get(PART_C::NoteLimitLow) && note <= m_part->get(PART_C::NoteLimitHigh);
}

int VKEY_C::shiftedNote(int note) const
{
    const int r = m_part->get(PART_C::NoteShift) + m_control->system(m_part->group()).transpose() + note - 128;
    if (r > 127)
        return (r - 128) % 12 + 116;
    if (r < 0)
        return 11 - ((-r - 1) % 12);
    return r;
}

void VKEY_C::linkKey(NKEY_C* key)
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

void VKEY_C::unlinkKey(NKEY_C* key)
{
    if (key->prev)
        key->prev->next = key->next;
    else if (m_first == key)
        m_first = key->next;
    if (key->next)
        key->next->prev = key->prev;
    else if (m_last == key)
        m_last = key->prev;
    key->prev = key->next = nullptr;
    if (!m_first && m_part->activeManager() != this)
        m_flags = static_cast<std::uint8_t>(m_flags & ~kHoldsKeys);
}

void VKEY_C::stopNote(int note, int port, int mode)
{
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (k->note() == note && (port == 128 || k->port() == port))
            k->end(mode);
        k = next;
    }
}

int VKEY_C::keyCount() const
{
    int n = 0;
    for (NKEY_C* k = m_first; k; k = k->next)
        ++n;
    return n;
}

void VKEY_C::keyOn(int note, int velocity, int port)
{
    if (m_kind == Drum) {
        drumKeyOn(note, velocity, port);
        return;
    }
    if (!m_voice || !inKeyRange(note, velocity))
        return;
    if (!m_returning)
        holdNote(note, velocity, port);
    const int vel = scaledVelocity(velocity);
    if (m_part->get(PART_C::SameNote) == 0)
        stopNote(note, port, 2);
    const int n = shiftedNote(note);
    const bool mono = m_part->get(PART_C::MonoPoly) == 0;
    NoteRequest req;
    req.note = static_cast<std::uint8_t>(note);
    req.pitchNote = static_cast<std::uint8_t>(n);
    req.velocity = static_cast<std::uint8_t>(vel > 127 ? 127 : vel);
    req.port = static_cast<std::int8_t>(port);
    req.voice = m_voice;
    // Glide: from the newest sounding key, or the last note.
    NKEY_C* source = nullptr;
    for (NKEY_C* k = m_last; k; k = k->prev)
        if (!k->released()) {
            source = k;
            break;
        }
    if (m_part->get(PART_C::Portamento)) {
        if (source) {
            req.glideType = static_cast<std::uint8_t>(mono ? (n < source->pitchNote() ? 6 : 5) : (n < m_lastNote ? 4 : 3));
            req.glideFrom = mono ? source->pitchNote() : static_cast<std::uint8_t>(m_lastNote);
            if (mono)
                req.takeOverFrom = source;
        } else {
            req.glideType = static_cast<std::uint8_t>(n >= m_lastNote ? 1 : 2);
            req.glideFrom = static_cast<std::uint8_t>(m_lastNote);
        }
    }
    NKEY_C* key = m_control->acquireKey();
    if (!key->noteOn(this, req))
        return;
    if (mono && source && source != key) {
        source->noteOff();
        for (NKEY_C* k = m_first; k;) {
            NKEY_C* next = k->next;
            if (k != key && k->released())
                k->end(1);
            k = next;
        }
    }
    if (m_sostenutoOn) {
        // A held key of the same note keeps the new one held too.
        for (NKEY_C* k = m_first; k; k = k->next)
            if (k != key && k->note() == note && (k->state() & NKEY_C::SostenutoHeld))
                key->sostenuto(true);
    }
    m_lastNote = n;
}

void VKEY_C::drumKeyOn(int note, int velocity, int port)
{
    if (!inKeyRange(note, velocity))
        return;
    const std::uint8_t* data = m_part->drumNoteData(note);
    if (!data || !m_voice || data[10] == 0)
        return;
    const int vel = scaledVelocity(velocity);
    const int assign = m_part->get(PART_C::SameNote);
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
    req.pitchNote = static_cast<std::uint8_t>(note);
    req.velocity = static_cast<std::uint8_t>(vel > 127 ? 127 : vel);
    req.port = static_cast<std::int8_t>(port);
    req.voice = m_voice;
    req.drumData = data;
    NKEY_C* key = m_control->acquireKey();
    (void)key->noteOn(this, req); // a refused key is simply not added
}

void VKEY_C::holdNote(int note, int velocity, int port)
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

void VKEY_C::dropNote(int note, int port)
{
    int out = 0;
    for (int i = 0; i < m_heldCount; ++i)
        if (m_held[i].note != note || (port != 128 && m_held[i].port != port))
            m_held[out++] = m_held[i];
    m_heldCount = out;
}

bool VKEY_C::legatoReturn(NKEY_C* released)
{
    // Mono only, and only for the note that sounds now.
    if (m_kind != Normal || m_part->get(PART_C::MonoPoly) != 0 || m_heldCount == 0)
        return false;
    for (NKEY_C* k = m_last; k; k = k->prev)
        if (!k->released() && k != released)
            return false;
    // The newest held note, or the highest with the mono priority switch on.
    int pick = m_heldCount - 1;
    if (m_part->get(PART_C::MonoPriority) != 0)
        for (int i = 0; i < m_heldCount; ++i)
            if (m_held[i].note > m_held[pick].note)
                pick = i;
    const HeldNote h = m_held[pick];
    m_returning = true;
    keyOn(h.note, h.velocity, h.port); // releases the sounding key as its legato source
    m_returning = false;
    return released->released();
}

void VKEY_C::keyOff(int note, int, int port)
{
    if (m_kind == Normal)
        dropNote(note, port);
    for (NKEY_C* k = m_first; k; k = k->next) {
        if (k->released() || k->note() != note || (port != 128 && k->port() != port))
            continue;
        if (m_kind == Drum) {
            const std::uint8_t* data = m_part->drumNoteData(note);
            if (data && data[9] == 0)
                return; // the note ignores note-off: it plays to its end
        }
        if (legatoReturn(k))
            return;
        k->noteOff();
        return;
    }
}

void VKEY_C::allNotesOff()
{
    m_heldCount = 0;
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        if (!k->released()) {
            const std::uint8_t* data = m_kind == Drum ? m_part->drumNoteData(k->note()) : nullptr;
            if (!data || data[9] != 0)
                k->noteOff();
        }
        k = next;
    }
}

void VKEY_C::allSoundOff()
{
    m_heldCount = 0;
    while (m_first)
        m_first->end(0);
    m_last = nullptr;
}

void VKEY_C::sustainChanged()
{
    const int value = m_part->get(PART_C::Sustain);
    for (NKEY_C* k = m_first; k;) {
        NKEY_C* next = k->next;
        k->pedalOff(value);
        k = next;
    }
}

void VKEY_C::sostenuto(int value)
{
    if (value > 63) {
        m_sostenutoOn = true;
        for (NKEY_C* k = m_first; k; k = k->next)
            if (!k->released())
                k->sostenuto(true);
    } else {
        m_sostenutoOn = false;
        for (NKEY_C* k = m_first; k;) {
            NKEY_C* next = k->next;
            if (k->state() & NKEY_C::SostenutoHeld)
                k->sostenuto(false);
            k = next;
        }
    }
}

void VKEY_C::portamentoSource(int note)
{
    if (note >= 128) {
        m_portaSources[0] = m_portaSources[1] = 0;
        return;
    }
    m_portaSources[note / 64] |= std::uint64_t{1} << (note % 64);
}

int VKEY_C::listKeys(std::uint8_t* notes, std::uint8_t* velocities, std::int8_t* ports, int max) const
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

} // namespace tess::kvsyn::pelmar
