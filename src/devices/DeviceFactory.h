#pragma once
// The process-wide maker of the device managers and tone-generator
// processors. It keeps the back-ends in order of preference; the managers
// ask them at every enumeration. By default: the ALSA sequencer and the
// loopback for MIDI, PulseAudio, ALSA and JACK for audio, then the null
// audio back-end; without hardware the lists are simply empty.
#include <memory>
#include <mutex>
#include <vector>

#include "devices/audio/AudioDeviceIF.h"
#include "devices/audio/ToneGeneratorIF.h"
#include "devices/midi/MidiDeviceIF.h"

namespace tess {

class AudioBackend;
class CounterClock;
class LoopbackMidi;
class MidiBackend;
class NullAudio;
class iSTGProcessor;

class DeviceFactory {
public:
    static std::shared_ptr<DeviceFactory> instance();

    std::shared_ptr<DududaDezor::CaudioOutDeviceManagerIF> createAudioOutDeviceManager();
    std::shared_ptr<DududaDezor::CmidiInDeviceManagerIF> createMidiInDeviceManager();
    std::shared_ptr<DududaDezor::CmidiOutDeviceManagerIF> createMidiOutDeviceManager();
    // A new processor on every call.
    std::shared_ptr<iSTGProcessor> createToneGeneratorProcessor();

    std::vector<std::shared_ptr<MidiBackend>> midiBackends() const;
    std::vector<std::shared_ptr<AudioBackend>> audioBackends() const;
    void setMidiBackends(std::vector<std::shared_ptr<MidiBackend>> backends);
    void setAudioBackends(std::vector<std::shared_ptr<AudioBackend>> backends);
    // The default in-process back-ends (no ports until some are added).
    std::shared_ptr<LoopbackMidi> loopbackMidi() const;
    std::shared_ptr<NullAudio> nullAudio() const;

    // Seam for the tone generator and the processors' clock.
    void setToneGeneratorMaker(ToneGeneratorMaker maker);
    void setSynthClock(std::shared_ptr<CounterClock> clock);

    DeviceFactory();

private:
    mutable std::mutex m_mutex; // guards the lists and the seams
    std::vector<std::shared_ptr<MidiBackend>> m_midi;
    std::vector<std::shared_ptr<AudioBackend>> m_audio;
    std::shared_ptr<LoopbackMidi> m_loopback;
    std::shared_ptr<NullAudio> m_null;
    ToneGeneratorMaker m_maker;
    std::shared_ptr<CounterClock> m_clock;
    std::shared_ptr<DududaDezor::CmidiInDeviceManagerIF> m_inManager;
    std::shared_ptr<DududaDezor::CmidiOutDeviceManagerIF> m_outManager;
    std::shared_ptr<DududaDezor::CaudioOutDeviceManagerIF> m_audioManager;
};

} // namespace tess
