#pragma once
// The audio side of the device framework. A device makes no sound itself: it
// asks its callback for 16-bit left and right blocks and hands them on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DududaDezor {

class CaudioOutCallbackIF {
public:
    virtual ~CaudioOutCallbackIF() = default;
    // Called only while no device renders through this callback.
    virtual bool prepare(int32_t frames) = 0;
    // Audio thread. Answers the frames filled (0 = silence).
    virtual int32_t render(int16_t* left, int16_t* right, int32_t frames) = 0;
};

class CaudioOutDeviceInfoIF {
public:
    virtual ~CaudioOutDeviceInfoIF() = default;
    virtual bool isValid() const = 0;
    virtual std::string name() const = 0;
    virtual int32_t channelCount() const = 0;
    virtual int32_t preferredBufferFrames() const = 0;
    virtual int32_t largestBufferFrames() const = 0;
    // True only for a driver-model device with its own buffer size (ASIO on
    // the original platform); none of our back-ends.
    virtual bool isDriverModel() const { return false; }
    virtual bool showControlPanel() { return false; }
    virtual int32_t deviceIndex() const = 0;
};

class CaudioOutDeviceIF {
public:
    virtual ~CaudioOutDeviceIF() = default;
    // channelA/channelB: interleave positions (0 or 1) of left and right.
    virtual bool open(int32_t channelA, int32_t channelB, int32_t frames, double sampleRate) = 0;
    virtual bool close() = 0;
};

using AudioOutInfoList = std::vector<std::shared_ptr<CaudioOutDeviceInfoIF>>;

class CaudioOutDeviceManagerIF {
public:
    virtual ~CaudioOutDeviceManagerIF() = default;
    virtual bool enumerateDevices(AudioOutInfoList& list) = 0;
    virtual std::shared_ptr<CaudioOutDeviceIF> createDevice(
        const std::shared_ptr<CaudioOutDeviceInfoIF>& info,
        const std::shared_ptr<CaudioOutCallbackIF>& callback) = 0;
};

} // namespace DududaDezor
