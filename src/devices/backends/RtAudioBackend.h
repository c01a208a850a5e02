#pragma once
// Audio through RtAudio, one back-end per system API (PulseAudio, which
// PipeWire also serves; ALSA; JACK). 16-bit stereo. Device names carry the
// API as a prefix ("ALSA: ...") so a stored name picks the same route again.
// Every call into RtAudio is caught here.
#include <memory>
#include <string>

#include "devices/backends/AudioBackend.h"

namespace tess {

class RtAudioBackend final : public AudioBackend {
public:
    enum class Api { Pulse, Alsa, Jack };
    static std::shared_ptr<RtAudioBackend> create(Api api);

    std::string name() const override;
    std::string displayName() const override;
    bool available() const override;
    void enumerateDevices(DududaDezor::AudioOutInfoList& list) override;
    std::shared_ptr<DududaDezor::CaudioOutDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CaudioOutDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CaudioOutCallbackIF>& callback) override;

private:
    explicit RtAudioBackend(Api api) : m_api(api) {}
    Api m_api;
};

} // namespace tess
