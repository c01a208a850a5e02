/*
 * Callers list output devices through enumerateDevices, then hand one of the listed descriptions
 * to createDevice together with the callback that supplies the sound; the returned pointer can be
 * empty and needs a check before use.
 */
#pragma once
// One audio back-end behind the framework interfaces (see MidiBackend).
#include <memory>
#include <string>

#include "devices/audio/AudioDeviceIF.h"

namespace tess {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string name() const = 0;
    virtual std::string displayName() const = 0;
    virtual bool available() const = 0;
    virtual void enumerateDevices(DududaDezor::AudioOutInfoList& list) = 0;
    virtual std::shared_ptr<DududaDezor::CaudioOutDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CaudioOutDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CaudioOutCallbackIF>& callback) = 0;
};

} // namespace tess
