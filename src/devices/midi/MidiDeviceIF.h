#pragma once
// The MIDI side of the device framework: managers that list ports and make
// devices, port descriptions, devices and the input callback. Operations
// answer booleans or empty pointers and never throw. Devices hold only weak
// references to the callbacks they call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DududaDezor {

class CmidiInCallbackIF {
public:
    virtual ~CmidiInCallbackIF() = default;
    virtual bool onShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) = 0;
    virtual bool onLongMessage(const uint8_t* data, uint32_t length, uint64_t time) = 0;
};

class CmidiInDeviceInfoIF {
public:
    virtual ~CmidiInDeviceInfoIF() = default;
    virtual bool isValid() const = 0;
    // UTF-8; stable across runs, so settings can store it.
    virtual std::string name() const = 0;
};

class CmidiInDeviceIF {
public:
    virtual ~CmidiInDeviceIF() = default;
    virtual bool open() = 0;
    virtual bool close() = 0;
};

using MidiInInfoList = std::vector<std::shared_ptr<CmidiInDeviceInfoIF>>;

class CmidiInDeviceManagerIF {
public:
    virtual ~CmidiInDeviceManagerIF() = default;
    virtual bool enumerateDevices(MidiInInfoList& list) = 0;
    // Kept for the interface's shape; every manager answers an empty pointer.
    virtual std::shared_ptr<CmidiInDeviceIF> defaultDevice() { return {}; }
    virtual std::shared_ptr<CmidiInDeviceIF> createDevice(
        const std::shared_ptr<CmidiInDeviceInfoIF>& info,
        const std::shared_ptr<CmidiInCallbackIF>& callback) = 0;
};

class CmidiOutDeviceInfoIF {
public:
    virtual ~CmidiOutDeviceInfoIF() = default;
    virtual bool isValid() const = 0;
    virtual std::string name() const = 0;
    virtual bool isSoftSynth() const = 0;
};

class CmidiOutDeviceIF {
public:
    virtual ~CmidiOutDeviceIF() = default;
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Kept for the interface's shape; false in every device.
    virtual bool reservedQuery() { return false; }
    // time is passed through from the sender; no device uses it.
    virtual bool sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time) = 0;
    virtual bool sendLongMessage(const uint8_t* data, int32_t length, uint64_t time) = 0;
    virtual bool isOpen() = 0;
    virtual bool isSoftSynth() = 0;
};

using MidiOutInfoList = std::vector<std::shared_ptr<CmidiOutDeviceInfoIF>>;

class CmidiOutDeviceManagerIF {
public:
    virtual ~CmidiOutDeviceManagerIF() = default;
    virtual bool enumerateDevices(MidiOutInfoList& list) = 0;
    virtual std::shared_ptr<CmidiOutDeviceIF> defaultDevice() { return {}; }
    virtual std::shared_ptr<CmidiOutDeviceIF> createDevice(
        const std::shared_ptr<CmidiOutDeviceInfoIF>& info) = 0;
};

} // namespace DududaDezor
