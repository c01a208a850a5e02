/*
 * Forwards MIDI sending, message tests and sequencer control to the one CMioAccessor it owns. Most
 * calls take the same path: fail(1) without an implementation, otherwise the implementation's
 * result, passed through wrap so that a failure is nested with 2. resetToneGenerator, which chains
 * three calls, and the calls that answer a boolean, a number or a fixed kOk depart from it.
 */
#include "devices/sequencer/CMidiAccessor.h"

namespace tess {

CMidiAccessor& CMidiAccessor::instance()
{
    // Built on the first call; the language makes concurrent first calls wait for one
    // construction.
    static CMidiAccessor accessor;
    return accessor;
}

CMidiAccessor::CMidiAccessor() : m_impl(std::make_unique<CMioAccessor>()) {}

CMidiAccessor::~CMidiAccessor() = default;

// A result that is not a failure goes back unchanged.
Result CMidiAccessor::wrap(Result r)
{
    return failed(r) ? nest(r, 2) : r;
}

Result CMidiAccessor::getMessageBytes(const MidiEvent* event, std::vector<uint8_t>& out)
{
    return m_impl ? wrap(m_impl->getMessageBytes(event, out)) : fail(1);
}

Result CMidiAccessor::sendChannelMessage(uint8_t status, uint8_t channel, uint64_t context, uint8_t data1,
                                         uint8_t data2)
{
    return m_impl ? wrap(m_impl->sendChannelMessage(status, channel, context, data1, data2)) : fail(1);
}

Result CMidiAccessor::sendSysEx(const uint8_t* payload, int32_t length, uint64_t context)
{
    // The context moves to the front here: the implementation takes it before the payload.
    return m_impl ? wrap(m_impl->sendSysEx(context, payload, length)) : fail(1);
}

Result CMidiAccessor::sendXgParameterChange(uint8_t hh, uint8_t mm, uint8_t ll, const uint8_t* data, int32_t length,
                                            uint64_t context)
{
    return m_impl ? wrap(m_impl->sendXgParameterChange(context, hh, mm, ll, data, length)) : fail(1);
}

Result CMidiAccessor::setTempo(uint32_t bpm)
{
    return m_impl ? wrap(m_impl->setTempo(bpm)) : fail(1);
}

// Sends GM System On, then XG System On, then resets the chase state. The first failure ends the
// sequence, so after a failed send resetChase is not called.
Result CMidiAccessor::resetToneGenerator(uint64_t context)
{
    if (!m_impl)
        return fail(1);
    if (Result r = m_impl->sendGmSystemOn(context); failed(r))
        return nest(r, 1);
    if (Result r = m_impl->sendXgSystemOn(context); failed(r))
        return nest(r, 2);
    return wrap(m_impl->resetChase());
}

Result CMidiAccessor::getSectionControl(const MidiEvent* event, int32_t* value)
{
    return m_impl ? wrap(m_impl->getSectionControl(event, value)) : fail(1);
}

Result CMidiAccessor::isGmSystemOn(const MidiEvent* event, int32_t* out)
{
    // Cleared first, so a caller reads 0 when there is no implementation. A null out is passed on
    // as it is.
    if (out)
        *out = 0;
    return m_impl ? wrap(m_impl->isGmSystemOn(event, out)) : fail(1);
}

Result CMidiAccessor::isXgSystemOn(const MidiEvent* event, int32_t* out)
{
    if (out)
        *out = 0;
    return m_impl ? wrap(m_impl->isXgSystemOn(event, out)) : fail(1);
}

Result CMidiAccessor::isXgPartModeChange(const MidiEvent* event, int32_t* out, int32_t mode)
{
    if (out)
        *out = 0;
    return m_impl ? wrap(m_impl->isXgPartModeChange(event, out, mode)) : fail(1);
}

Result CMidiAccessor::classifyMessage(const MidiEvent* event, uint16_t* mask, int32_t mode)
{
    if (mask)
        *mask = 0;
    return m_impl ? wrap(m_impl->classifyMessage(event, mask, mode)) : fail(1);
}

bool CMidiAccessor::isStopMessage(const MidiEvent* event, int32_t* out)
{
    // Unlike the tests above, this leaves out untouched when there is no implementation.
    return m_impl && m_impl->isStopMessage(event, out);
}

Result CMidiAccessor::sendMessage(const MidiEvent* event)
{
    return m_impl ? wrap(m_impl->sendMessage(event)) : fail(1);
}

Result CMidiAccessor::startSequencer(uint64_t tick)
{
    return m_impl ? wrap(m_impl->startSequencer(tick)) : fail(1);
}

Result CMidiAccessor::stopSequencer()
{
    return m_impl ? wrap(m_impl->stopSequencer()) : fail(1);
}

int32_t CMidiAccessor::isSequencerRunning()
{
    return m_impl && m_impl->isSequencerRunning() ? 1 : 0;
}

Result CMidiAccessor::resetChase()
{
    // The result is dropped, so the answer is kOk even with nothing to reset.
    if (m_impl)
        discard(m_impl->resetChase(), "always-ok");
    return kOk;
}

Result CMidiAccessor::sendInstrumentControl(int32_t kind, uint32_t value, uint64_t context)
{
    return m_impl ? wrap(m_impl->sendInstrumentControl(kind, value, context)) : fail(1);
}

} // namespace tess
