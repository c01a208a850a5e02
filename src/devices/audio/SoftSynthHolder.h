#pragma once
// The process-wide holder of the built-in synthesizer's MIDI port and of the
// audio device it plays through. GUI thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/audio/AudioDeviceIF.h"

namespace tess {

class CmidiOutDevice_SoftSynth;

class SoftSynthHolder {
public:
    static std::shared_ptr<SoftSynthHolder> get();
    ~SoftSynthHolder();

    // Reads ":/voice/<fileName>" and makes the port from it; logs "error"
    // when the resource does not open. False when no synthesizer resulted.
    bool loadWaveTable(const std::string& fileName);
    // The same from bytes already read. A port whose tone generator could
    // not be made is not kept: the synthesizer counts as absent.
    bool loadWaveTable(std::vector<uint8_t> bytes);

    std::shared_ptr<CmidiOutDevice_SoftSynth> synthPort() const;
    // Opens the named audio-out device with the port's callback on channels
    // 0 and 1, 2048 frames, 44100 Hz; releases the previous one first.
    bool openAudioOut(const std::string& deviceName);
    void closeAudioOut();
    void closeSynthPort();
    // Drops port and audio device (tests; the program keeps them to the end).
    void clear();

private:
    SoftSynthHolder() = default;

    mutable std::mutex m_mutex; // the GUI thread sets, senders read the port
    std::shared_ptr<DududaDezor::CaudioOutDeviceIF> m_audioOut;
    std::shared_ptr<CmidiOutDevice_SoftSynth> m_port;
    std::string m_path;
};

} // namespace tess
