/*
 * Gives out the device layer's managers, back-ends and tone generator processors from one shared
 * factory. The managers and the loopback and null back-ends are created in the constructor and
 * returned without locking, as no method here replaces them. The back-end lists, the tone
 * generator maker and the synthesizer clock can be replaced at run time, so one mutex guards them.
 */
#include "devices/DeviceFactory.h"

#include "devices/DeviceClock.h"
#include "devices/audio/CaudioOutDeviceManager.h"
#include "devices/audio/ToneGeneratorFactory.h"
#include "devices/audio/iSTGProcessor.h"
#include "devices/backends/LoopbackMidi.h"
#include "devices/backends/NullAudio.h"
#include "devices/backends/RtAudioBackend.h"
#include "devices/backends/RtMidiBackend.h"
#include "devices/midi/CmidiInDeviceManager.h"
#include "devices/midi/CmidiOutDeviceManager.h"

namespace tess {

std::shared_ptr<DeviceFactory> DeviceFactory::instance()
{
    static const std::shared_ptr<DeviceFactory> factory = std::make_shared<DeviceFactory>();
    return factory;
}

// The loopback and null back-ends are held in members as well as in the lists, so loopbackMidi()
// and nullAudio() still return them after a setter has replaced the lists.
DeviceFactory::DeviceFactory()
    : m_loopback(LoopbackMidi::create()), m_null(NullAudio::create()), m_maker(defaultToneGeneratorMaker()),
      m_clock(steadyCounterClock()), m_inManager(std::make_shared<CmidiInDeviceManager>()),
      m_outManager(std::make_shared<CmidiOutDeviceManager>()),
      m_audioManager(std::make_shared<CaudioOutDeviceManager>())
{
    // In order of preference; a back-end without its system part lists nothing.
    m_midi = {RtMidiBackend::create(RtMidiBackend::Api::Alsa), m_loopback};
    m_audio = {RtAudioBackend::create(RtAudioBackend::Api::Pulse), RtAudioBackend::create(RtAudioBackend::Api::Alsa),
               m_null};
}

std::shared_ptr<DududaDezor::CaudioOutDeviceManagerIF> DeviceFactory::createAudioOutDeviceManager()
{
    return m_audioManager;
}

std::shared_ptr<DududaDezor::CmidiInDeviceManagerIF> DeviceFactory::createMidiInDeviceManager()
{
    return m_inManager;
}

std::shared_ptr<DududaDezor::CmidiOutDeviceManagerIF> DeviceFactory::createMidiOutDeviceManager()
{
    return m_outManager;
}

// Each call makes a new processor from the maker and clock set at that moment; the lock keeps a
// setter from changing either while they are read.
std::shared_ptr<iSTGProcessor> DeviceFactory::createToneGeneratorProcessor()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::make_shared<iSTGProcessor>(m_maker, m_clock);
}

// Returns a copy made under the lock, so the caller can walk it unlocked, and its shared pointers
// keep the back-ends alive even if the list is replaced meanwhile.
std::vector<std::shared_ptr<MidiBackend>> DeviceFactory::midiBackends() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_midi;
}

std::vector<std::shared_ptr<AudioBackend>> DeviceFactory::audioBackends() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio;
}

void DeviceFactory::setMidiBackends(std::vector<std::shared_ptr<MidiBackend>> backends)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_midi = std::move(backends);
}

void DeviceFactory::setAudioBackends(std::vector<std::shared_ptr<AudioBackend>> backends)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_audio = std::move(backends);
}

std::shared_ptr<LoopbackMidi> DeviceFactory::loopbackMidi() const
{
    return m_loopback;
}

std::shared_ptr<NullAudio> DeviceFactory::nullAudio() const
{
    return m_null;
}

void DeviceFactory::setToneGeneratorMaker(ToneGeneratorMaker maker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty maker brings back the default, so m_maker is not left empty by a reset.
    m_maker = maker ? std::move(maker) : defaultToneGeneratorMaker();
}

void DeviceFactory::setSynthClock(std::shared_ptr<CounterClock> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = clock ? std::move(clock) : steadyCounterClock();
}

} // namespace tess
