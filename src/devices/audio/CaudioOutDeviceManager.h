#pragma once
// The process-wide audio-out manager: the devices of every audio back-end of
// the factory, in order of preference.
#include "devices/audio/AudioDeviceIF.h"

namespace tess {

class CaudioOutDeviceManager final : public DududaDezor::CaudioOutDeviceManagerIF {
public:
    bool enumerateDevices(DududaDezor::AudioOutInfoList& list) override;
    std::shared_ptr<DududaDezor::CaudioOutDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CaudioOutDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CaudioOutCallbackIF>& callback) override;
};

} // namespace tess
