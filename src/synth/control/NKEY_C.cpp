/*
 * Runs one sounding note: it chooses the voice's elements, binds them to driver slots in layers,
 * and keeps the note alive until the last element is done. noteOn fills the slots through
 * obtainAndStart, and note-off, damping and the pedals only ask the drivers to release.
 * elementDone then removes each finished element, and the last one normally leads to end, which
 * unlinks the key from its owner. The bits in m_state decide whether a note-off is carried out or
 * held back. NKOF_C adds a second set of layers, started at note-off and timed by a tick counter.
 */
#include "synth/control/NKEY_C.h"

#include "synth/control/KEY_C.h"
#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/control/WaveImageLayout.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

namespace {
// Sums of several offsets can pass the limit: 200 + 80 is held at 255.
int clampOffset(int v) { return v < -255 ? -255 : (v > 255 ? 255 : v); }
} // namespace

// Returns false when no element could be started, and the key is then not linked to the owner. The
// stored request drops takeOverFrom so that no pointer to another key outlives the start.
bool NKEY_C::noteOn(VKEY_BASE_C* owner, const NoteRequest& request)
{
    m_request = request;
    m_request.takeOverFrom = nullptr; // only the start reads it
    m_state = 0;
    m_active = 0;
    m_layerCount = 0;
    m_elementCount = 0;
    clearSlots();
    pianoPedal = request.pianoPedal;
    keyMode = request.keyMode;
    damping = dampingTarget = 255;
    // A refused take-over is not an error: the note goes on to start elements of its own.
    if (request.glideType == 7 && request.takeOverFrom && takeOver(owner, *request.takeOverFrom))
        return true;
    ElementChoice choices[PVD_C::kMaxChoices];
    const int n = m_control->bank().selectElements(request.voice, request.pitchNote, request.velocity, request.selMask,
                                                   request.selValue, choices, request.keyOffLayers);
    if (n == 0)
        return false;
    m_owner = owner;
    m_state |= PedalAllowed; // melodic voices honour the damper pedal
    // Put back only for the length of obtainAndStart, which reads it to find each element's
    // source.
    m_request.takeOverFrom = request.takeOverFrom;
    const bool started = obtainAndStart(choices, n, 0);
    m_request.takeOverFrom = nullptr;
    if (!started) {
        // The key may already be linked when its elements fail to start, so end has to unlink it.
        end(6);
        return false;
    }
    return true;
}

// The other key's elements change to this key's note and glide there from
// where their pitch is now; the other key is left without element or layer.
bool NKEY_C::takeOver(VKEY_BASE_C* owner, NKEY_C& other)
{
    // Only a different key with sounding elements under the same owner can be taken over.
    if (&other == this || other.m_active == 0 || other.m_owner != owner)
        return false;
    m_owner = owner;
    m_state = other.m_state;
    m_layerCount = other.m_layerCount;
    m_elementCount = other.m_elementCount;
    m_active = other.m_active;
    for (int i = 0; i < kMaxLayers; ++i)
        m_layers[i] = other.m_layers[i];
    const bool glide = m_request.glideType != 0;
    for (int s = 0; s < kMaxElements; ++s) {
        m_elements[s] = other.m_elements[s];
        // Binds the slot to this key without stopping its sound.
        if (m_elements[s])
            m_elements[s]->moveTo(this, m_request, glide);
    }
    // The elements are forgotten here, not released, since they now sound under this key. With
    // m_active at 0, a later noteOff that no pedal holds back ends the other key.
    other.m_active = 0;
    other.m_elementCount = 0;
    other.m_layerCount = 0;
    other.clearSlots();
    owner->linkKey(this);
    return true;
}

// Makes the key a linked note without elements, so nothing sounds. Any slots are forgotten without
// being released, so the key must not own sounding elements when this is called.
void NKEY_C::retake(VKEY_BASE_C* owner, const NoteRequest& request)
{
    m_request = request;
    m_request.takeOverFrom = nullptr;
    m_active = 0;
    m_layerCount = 0;
    m_elementCount = 0;
    clearSlots();
    pianoPedal = request.pianoPedal;
    keyMode = request.keyMode;
    damping = dampingTarget = 255;
    m_owner = owner;
    m_state = PedalAllowed;
    owner->linkKey(this);
}

// Appends the choices as layers from firstLayer on and their elements after those already held.
// Returns true if at least one element started, so a chord of layers may start only in part.
bool NKEY_C::obtainAndStart(const ElementChoice* choices, int layers, int firstLayer)
{
    PART_C* part = m_owner->part();
    if (firstLayer + layers > kMaxLayers)
        layers = kMaxLayers - firstLayer;
    // A pair is taken whole or not at all. With one free slot left, a pair ends the count, even if
    // a single element follows it.
    int need = 0;
    int fit = 0;
    for (int i = 0; i < layers; ++i) {
        const int n = choices[i].pairRecord ? 2 : 1;
        if (m_elementCount + need + n > kMaxElements)
            break;
        need += n;
        ++fit;
    }
    if (need == 0)
        return false;
    ElementDriverSet* got[kMaxElements] = {};
    // The pool may give fewer than asked for; the loops below stop at count, so later layers can
    // be left without an element.
    const int count = m_control->obtainElements(part, got, need);
    // The key joins its owner's list once its elements are taken (a steal may end other keys).
    if (firstLayer == 0)
        m_owner->linkKey(this);
    int g = 0;
    int started = 0;
    int takeOverIndex = 0;
    for (int i = 0; i < fit && g < count; ++i) {
        const ElementChoice& c = choices[i];
        Layer& layer = m_layers[firstLayer + i];
        layer = Layer{};
        layer.toneFlags = c.waveEntry[layout::kWFlags];
        const bool pair = c.pairRecord != nullptr;
        layer.flags = pair ? 0x80 : 0;
        const int offset = layerLevelOffset(layer.toneFlags);
        const CKEY_C* firstHalf = nullptr;
        for (int half = 0; half < (pair ? 2 : 1) && g < count; ++half) {
            ElementDriverSet* e = got[g++];
            // The driver set's index also picks its element key, which ties the two together for
            // the life of the note.
            CKEY_C& slot = m_control->elementKey(e->index());
            ElementChoice choice = c;
            if (half == 1)
                choice.waveRecord = c.pairRecord;
            const CKEY_C* other = nullptr;
            if (m_request.takeOverFrom) {
                const ElementDriverSet* src = m_request.takeOverFrom->element(takeOverIndex);
                other = src ? &m_control->elementKey(src->index()) : nullptr;
            }
            // Counts even when the start below fails, so the nth element here stays matched with
            // the nth sounding element of the other key.
            ++takeOverIndex;
            // A failed start binds nothing, so the driver set must be handed back here. A second
            // half whose first half failed starts with no partner.
            if (!slot.start(this, m_request, choice, other, offset, pair, half == 1 ? firstHalf : nullptr)) {
                m_control->releaseElement(e);
                continue;
            }
            if (half == 0)
                firstHalf = &slot;
            const int s = m_elementCount++;
            m_elements[s] = &slot;
            (half == 0 ? layer.first : layer.second) = static_cast<std::uint8_t>(s);
            ++m_active;
            ++started;
        }
    }
    for (; g < count; ++g)
        m_control->releaseElement(got[g]);
    m_layerCount = firstLayer + fit;
    return started > 0;
}

// The lowest set flag from bit 1 up picks the layer offset; bit 0 counts only when it stands
// alone. Flags 0C or 0D both use layerOffset[2]. With 200 there, a base of 80 and no request
// offset, the sum 280 is limited to 255.
int NKEY_C::layerLevelOffset(std::uint8_t toneFlags) const
{
    int v = 0;
    if (toneFlags & 0xFE) {
        int bit = 1;
        while (!(toneFlags & (1 << bit)))
            ++bit;
        v = m_request.layerOffset[bit];
    } else if (toneFlags & 1) {
        v = m_owner->keyOffOffset() == VKEY_BASE_C::kOffsetNone ? 0 : m_owner->keyOffOffset();
    }
    return clampOffset(v + m_owner->baseOffset() + m_request.levelOffset);
}

// Counts occupied slots, not slot numbers, because finished elements leave holes. With slots 0 and
// 2 in use, element(1) is the one in slot 2. Past the last one it gives null.
const ElementDriverSet* NKEY_C::element(int i) const
{
    for (int s = 0; s < m_elementCount; ++s)
        if (m_elements[s] && i-- == 0)
            return &m_elements[s]->drivers();
    return nullptr;
}

// The highest levelSteps among the key's elements, or 0 when it has none.
int NKEY_C::attenuation() const
{
    int worst = 0;
    for (int s = 0; s < m_elementCount; ++s)
        if (m_elements[s] && m_elements[s]->drivers().levelSteps() > worst)
            worst = m_elements[s]->drivers().levelSteps();
    return worst;
}

// Only forgets the pointers. Whoever calls it must have released the elements or moved them to
// another key first.
void NKEY_C::clearSlots()
{
    for (CKEY_C*& e : m_elements)
        e = nullptr;
    for (Layer& l : m_layers)
        l = Layer{};
}

void NKEY_C::releaseLayer(Layer& l)
{
    // A layer keeps its slot numbers after an element has finished, so the slot itself must be
    // tested for null as well.
    for (const std::uint8_t s : {l.first, l.second})
        if (s != kNoSlot && m_elements[s])
            m_elements[s]->drivers().release();
}

// Records the note-off first, then lets the pedals hold it back. pedalOff and sostenuto call this
// again when a pedal comes up, so both pedals are tested anew each time.
void NKEY_C::noteOff()
{
    m_state |= NoteOffReceived;
    if (m_owner && m_owner->part()->get(PART_C::Sustain) >= 64 && (m_state & PedalAllowed)) {
        m_state |= PedalHeld;
        return;
    }
    if (m_state & SostenutoHeld)
        return;
    // With nothing sounding, no element will finish later to end the key, so it ends now.
    if (m_active == 0) {
        end(6);
        return;
    }
    for (int s = 0; s < m_elementCount; ++s)
        if (m_elements[s])
            m_elements[s]->drivers().release();
}

// Unlike noteOff, this pays no attention to either pedal.
void NKEY_C::damp()
{
    m_state |= NoteOffReceived;
    if (m_active == 0) {
        end(6);
        return;
    }
    for (int s = 0; s < m_elementCount; ++s)
        if (m_elements[s])
            m_elements[s]->drivers().damp();
}

void NKEY_C::pedalOff(int value)
{
    // Values of 64 and up mean the pedal is still down. The repeated noteOff reads the part's own
    // Sustain value, so that must already be below 64, or the key is held again.
    if (value > 63 || !(m_state & PedalHeld))
        return;
    m_state = static_cast<std::uint8_t>(m_state & ~PedalHeld);
    noteOff();
}

void NKEY_C::sostenuto(bool on)
{
    if (on) {
        m_state |= SostenutoHeld;
        return;
    }
    m_state = static_cast<std::uint8_t>(m_state & ~SostenutoHeld);
    // A key still held down just loses its sostenuto mark. If the damper pedal is down, noteOff
    // passes the hold on to it.
    if (m_state & NoteOffReceived)
        noteOff();
}

void NKEY_C::stop(int mode)
{
    // Mode 4 lets the elements fade through their drivers and keeps them bound until elementDone.
    // Other modes free the slots at once, but leave the key linked to its owner.
    if (mode == 4) {
        m_state |= ForceReleased;
        for (int s = 0; s < m_elementCount; ++s)
            if (m_elements[s])
                m_elements[s]->drivers().release();
        return;
    }
    for (int s = 0; s < m_elementCount; ++s) {
        if (m_elements[s]) {
            m_elements[s]->release(mode);
            m_elements[s] = nullptr;
        }
    }
    m_active = 0;
    m_elementCount = 0;
    m_layerCount = 0;
    m_state |= Stopped;
}

void NKEY_C::end(int mode)
{
    VKEY_BASE_C* owner = m_owner;
    // Cleared before unlinking, so an elementDone that arrives during the steps below finds no
    // owner and doesn't end the key a second time.
    m_owner = nullptr;
    if (owner)
        owner->unlinkKey(this, mode);
    // Mode 6 on a key with no active elements has nothing to stop.
    if (mode != 6 || m_active != 0)
        stop(mode);
    m_state = 0;
    m_active = 0;
    m_elementCount = 0;
    m_layerCount = 0;
    damping = dampingTarget = 255;
    clearSlots();
}

void NKEY_C::elementDone(ElementDriverSet* element, int mode)
{
    for (int s = 0; s < m_elementCount; ++s) {
        if (!m_elements[s] || &m_elements[s]->drivers() != element)
            continue;
        m_elements[s]->release(mode);
        // The slot becomes a hole and m_elementCount stays, because the layers refer to elements
        // by slot number.
        m_elements[s] = nullptr;
        --m_active;
        break;
    }
    // A key force-released before its note-off stays linked although it is silent; the later
    // noteOff finds m_active 0 and ends it.
    if (m_active == 0 && m_owner && !(!(m_state & NoteOffReceived) && (m_state & ForceReleased)))
        end(6);
}

void NKEY_C::setLevelOffset(int value, int layerMask)
{
    if (!m_owner)
        return;
    const int base = m_owner->baseOffset();
    for (int i = 0; i < m_layerCount; ++i) {
        const Layer& l = m_layers[i];
        if (layerMask != -1 && !(l.toneFlags & layerMask))
            continue;
        // Mask -1 returns every layer to the owner's base offset and doesn't use value. Otherwise
        // the layers matching the mask get both: value -20 with base 5 gives -15.
        const int v = clampOffset(layerMask == -1 ? base : value + base);
        for (const std::uint8_t s : {l.first, l.second})
            if (s != kNoSlot && m_elements[s])
                m_elements[s]->setLevelOffset(v);
    }
}

void NKEY_C::setDampingOffset(int value)
{
    if (!m_owner)
        return;
    for (int i = 0; i < m_layerCount; ++i) {
        const Layer& l = m_layers[i];
        // Worked out from the layer's full offset each time, so repeated calls replace one another
        // and don't add up. The limit applies twice: a sum of 280 becomes 255, and with value -30
        // ends at 225.
        const int v = clampOffset(layerLevelOffset(l.toneFlags) + value);
        for (const std::uint8_t s : {l.first, l.second})
            if (s != kNoSlot && m_elements[s])
                m_elements[s]->setLevelOffset(v);
    }
}

bool NKOF_C::noteOn(VKEY_BASE_C* owner, const NoteRequest& request)
{
    // Reset before the start, so the count measures how long the note has been held.
    m_tickCount = 0;
    if (!NKEY_C::noteOn(owner, request))
        return false;
    if (m_build == Build::KeyOff && m_owner)
        m_control->ticks().start(m_timer, &NKOF_C::onTick, this, 1);
    return true;
}

void NKOF_C::noteOff()
{
    if (m_build != Build::KeyOff) {
        NKEY_C::noteOff();
        return;
    }
    m_state |= NoteOffReceived;
    if (m_owner && m_owner->part()->get(PART_C::Sustain) >= 64 && (m_state & PedalAllowed)) {
        m_state |= PedalHeld;
        return;
    }
    if ((m_state & SostenutoHeld) || !m_owner)
        return;
    // The layers from the note's start are released before the key-off layers are added, so this
    // loop doesn't touch the new ones.
    for (int s = 0; s < m_elementCount; ++s)
        if (m_elements[s])
            m_elements[s]->drivers().release();
    // A key that never sounded (retaken) has no string to release.
    if (m_layerCount > 0 && !(m_owner->flags() & 0x40) && !(m_state & Stopped) && m_owner->keyOffOffset() != VKEY_BASE_C::kOffsetNone) {
        ElementChoice choices[PVD_C::kMaxChoices];
        const int n = m_control->bank().selectElements(m_request.voice, m_request.pitchNote, m_request.velocity,
                                                       m_request.selMask, m_request.selValue, choices, true);
        // Release ticks count from the note-off, not from the note's start;
        // the layers' level follows the time the key was held.
        releaseBase = m_tickCount;
        // The held time handed to the new layers stops at 1999 ticks: 2500 is passed as 1999.
        m_request.startValue = m_tickCount > 1999 ? 1999 : m_tickCount;
        // The new layers go after the existing ones. As this is above 0 here, obtainAndStart
        // doesn't link the key again.
        const int first = m_layerCount;
        m_state |= KeyOffStarting;
        if (n > 0 && obtainAndStart(choices, n, first)) {
            for (int i = first; i < m_layerCount; ++i) {
                const int t = i - first < n ? choices[i - first].waveEntry[layout::kWReleaseTick] : 0;
                // Turns the wave's relative tick into an absolute one, with -1 for no timed
                // release. Held for 300 ticks with a value of 50, the layer gets 350.
                m_layers[i].releaseTick = t ? static_cast<std::int32_t>(releaseBase) + t : -1;
            }
        }
        m_state = static_cast<std::uint8_t>(m_state & ~KeyOffStarting);
    }
    if (m_active == 0 && m_owner)
        end(6);
}

void NKOF_C::end(int mode)
{
    // Stopped first, so no tick arrives for a key that has already ended.
    m_control->ticks().stop(m_timer);
    NKEY_C::end(mode);
}

void NKOF_C::elementDone(ElementDriverSet* element, int mode)
{
    if (m_build != Build::KeyOff) {
        NKEY_C::elementDone(element, mode);
        return;
    }
    for (int s = 0; s < m_elementCount; ++s) {
        if (!m_elements[s] || &m_elements[s]->drivers() != element)
            continue;
        m_elements[s]->release(mode);
        m_elements[s] = nullptr;
        --m_active;
        break;
    }
    if (m_active != 0 || !m_owner)
        return;
    if (!(!(m_state & NoteOffReceived) && (m_state & ForceReleased))) {
        // With owner bit 0x80 set and 0x40 clear, the left side of the comparison below is 0x80.
        // The key then ends only if m_state & 0xE4 is exactly 0x80, and otherwise waits with no
        // elements.
        const std::uint8_t f = m_owner->flags();
        // A key-off-stage key waits for its note-off layers.
        if ((f & 0x80) && !(f & 0x40) && (f & 0xC0) != (m_state & 0xE4))
            return;
        end(6);
    }
}

void NKOF_C::onTick(void* self) { static_cast<NKOF_C*>(self)->tick(); }

void NKOF_C::tick()
{
    ++m_tickCount;
    // Ticks are counted from the note's start, but timed releases are looked at only after the
    // note-off.
    if (!(m_state & NoteOffReceived))
        return;
    for (int i = 0; i < m_layerCount; ++i) {
        Layer& l = m_layers[i];
        // The comparison is strict, so a releaseTick of 350 acts at count 351. The test for
        // negative values must come before the unsigned cast, which would turn -1 into a huge
        // number.
        if ((l.toneFlags & 1) && l.releaseTick >= 0 && static_cast<std::uint32_t>(l.releaseTick) < m_tickCount) {
            releaseLayer(l);
            // Marks the release as done, so the layer isn't released again on later ticks.
            l.releaseTick = -1;
        }
    }
}

} // namespace tess::kvsyn::pelmar
