/*
 * Puts the tone-generator processor behind the MIDI-out interface. The constructor gets a
 * processor, loads the image and wraps the processor in an audio callback; after that, messages go
 * into its queue while the audio device pulls sound through the callback. The sender's time values
 * are ignored, because the processor stamps arrivals itself.
 */
#include "devices/audio/CmidiOutDevice_SoftSynth.h"

#include "devices/DeviceFactory.h"
#include "devices/audio/SoftSynthCallBack.h"
#include "devices/audio/iSTGProcessor.h"

namespace tess {

CmidiOutDevice_SoftSynth::CmidiOutDevice_SoftSynth(const uint8_t* data, size_t length)
    : m_processor(DeviceFactory::instance()->createToneGeneratorProcessor())
{
    if (!m_processor)
        return;
    m_loaded = m_processor->load(data, length);
    m_processor->setSampleRate(m_processor->sampleRate());
    m_audioCallback = std::make_shared<SoftSynthCallBack>(m_processor);
}

CmidiOutDevice_SoftSynth::~CmidiOutDevice_SoftSynth()
{
    if (m_processor)
        m_processor->reset();
    m_audioCallback.reset();
    // The callback holds the processor only weakly, so once its last owner lets go, render answers
    // 0 frames.
    m_processor.reset();
}

bool CmidiOutDevice_SoftSynth::loaded() const
{
    return m_loaded;
}

bool CmidiOutDevice_SoftSynth::close()
{
    if (m_processor)
        m_processor->reset();
    return true;
}

bool CmidiOutDevice_SoftSynth::sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t)
{
    return m_processor && m_processor->shortMessage(status, data1, data2);
}

bool CmidiOutDevice_SoftSynth::sendLongMessage(const uint8_t* data, int32_t length, uint64_t)
{
    if (!m_processor || !data || length <= 0)
        return false;
    return m_processor->longMessage(static_cast<uint32_t>(length), data);
}

bool CmidiOutDevice_SoftSynth::isOpen()
{
    if (m_processor)
        m_processor->reset();
    return false;
}

} // namespace tess
