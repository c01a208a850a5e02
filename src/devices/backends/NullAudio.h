#pragma once
// The in-process audio back-end: named null devices with no thread of their
// own. A test (or any driver of time) pumps an open device, which asks its
// callback for the frames and keeps them, interleaved, for inspection.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/backends/AudioBackend.h"

namespace tess {

class NullAudio final : public AudioBackend, public std::enable_shared_from_this<NullAudio> {
public:
    static std::shared_ptr<NullAudio> create();

    std::string name() const override { return "null"; }
    std::string displayName() const override { return "Null audio"; }
    bool available() const override { return true; }
    void enumerateDevices(DududaDezor::AudioOutInfoList& list) override;
    std::shared_ptr<DududaDezor::CaudioOutDeviceIF> createDevice(
        const std::shared_ptr<DududaDezor::CaudioOutDeviceInfoIF>& info,
        const std::shared_ptr<DududaDezor::CaudioOutCallbackIF>& callback) override;

    // Listed as "Null: <name>".
    void addDevice(const std::string& name);

    // Runs the open device's refill for `frames` frames in blocks of its
    // buffer size, as a device thread would. False when it is not open.
    bool pump(const std::string& name, int32_t frames);
    // Everything pumped since the open, interleaved 16-bit stereo.
    std::vector<int16_t> captured(const std::string& name) const;
    void clearCaptured(const std::string& name);
    bool isOpen(const std::string& name) const;
    int32_t openFrames(const std::string& name) const;

    struct Slot;

private:
    NullAudio() = default;
    std::shared_ptr<Slot> find(const std::string& name) const;

    mutable std::mutex m_mutex; // guards the slot list
    std::vector<std::shared_ptr<Slot>> m_slots;
};

} // namespace tess
