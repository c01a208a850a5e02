#include "synth/control/NKEY_C.h"

#include "synth/control/PART_C.h"
#include "synth/control/ToneGeneratorControl.h"
#include "synth/control/VKEY_C.h"
#include "synth/drivers/ElementDriverSet.h"

namespace tess::kvsyn::pelmar {

bool NKEY_C::noteOn(VKEY_C* owner, const NoteRequest& request)
{
    m_request = request;
    m_request.takeOverFrom = nullptr; // only the start reads it
    m_state = 0;
    m_active = 0;
    PART_C* part = owner->part();
    ElementChoice choices[PVD_C::kMaxChoices];
    const int n = m_control->bank().selectElements(request.voice, request.pitchNote, request.velocity, 0, 0, choices);
    if (n == 0)
        return false;
    m_owner = owner;
    if (owner->flags() & 0x20)
        m_state |= PedalAllowed;
    else
        m_state |= PedalAllowed; // melodic voices honour the damper pedal
    ElementDriverSet* got[kMaxElements] = {};
    const int count = m_control->obtainElements(part, got, n > kMaxElements ? kMaxElements : n);
    owner->linkKey(this);
    for (int i = 0; i < count; ++i) {
        const ElementDriverSet* other = request.takeOverFrom ? request.takeOverFrom->element(i) : nullptr;
        if (got[i]->start(this, part, m_request, choices[i], other))
            m_elements[m_active++] = got[i];
        else
            m_control->releaseElement(got[i]);
    }
    if (m_active == 0) {
        end(6);
        return false;
    }
    return true;
}

void NKEY_C::noteOff()
{
    m_state |= NoteOffReceived;
    if (m_owner && m_owner->part()->get(PART_C::Sustain) >= 64 && (m_state & PedalAllowed)) {
        m_state |= PedalHeld;
        return;
    }
    if (m_state & SostenutoHeld)
        return;
    if (m_active == 0) {
        end(6);
        return;
    }
    for (int i = 0; i < m_active; ++i)
        m_elements[i]->release();
}

void NKEY_C::damp()
{
    m_state |= NoteOffReceived;
    if (m_active == 0) {
        end(6);
        return;
    }
    for (int i = 0; i < m_active; ++i)
        m_elements[i]->damp();
}

void NKEY_C::pedalOff(int value)
{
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
    if (m_state & NoteOffReceived)
        noteOff();
}

void NKEY_C::stop(int mode)
{
    if (mode == 4) {
        m_state |= ForceReleased;
        for (int i = 0; i < m_active; ++i)
            m_elements[i]->release();
        return;
    }
    for (int i = 0; i < m_active; ++i) {
        m_elements[i]->stop();
        m_control->releaseElement(m_elements[i]);
        m_elements[i] = nullptr;
    }
    m_active = 0;
    m_state |= Stopped;
}

void NKEY_C::end(int mode)
{
    VKEY_C* owner = m_owner;
    m_owner = nullptr;
    if (owner)
        owner->unlinkKey(this);
    if (mode != 6)
        stop(mode);
    m_state = 0;
    m_active = 0;
}

void NKEY_C::elementDone(ElementDriverSet* element)
{
    for (int i = 0; i < m_active; ++i) {
        if (m_elements[i] != element)
            continue;
        element->stop();
        m_control->releaseElement(element);
        m_elements[i] = m_elements[m_active - 1];
        m_elements[m_active - 1] = nullptr;
        --m_active;
        break;
    }
    if (m_active == 0 && m_owner && !(!(m_state & NoteOffReceived) && (m_state & ForceReleased)))
        end(6);
}

void NKEY_C::updateElements(int code)
{
    for (int i = 0; i < m_active; ++i)
        m_elements[i]->update(code);
}

} // namespace tess::kvsyn::pelmar
