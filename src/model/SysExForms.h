#pragma once
// The system-exclusive messages the song model recognises, tested on the
// bytes after F0 (`n` of them, ending with F7). One definition for the event
// accessor and the setup state, so both read a message alike.
#include "model/MidiBytes.h"

#include <cstdint>

namespace tess::sysex {

// The one-byte manufacturer ID of the XG messages and of the maker's own
// instrument-specific messages.
inline constexpr uint8_t kMakerId = 0x43;
// XG system addresses (hh 00, mm 00, ll): XG system on, master volume.
inline constexpr uint8_t kXgSystemHigh = 0x00;
inline constexpr uint8_t kXgSystemMid = 0x00;
inline constexpr uint8_t kXgSystemOn = 0x7E;
inline constexpr uint8_t kXgMasterVolume = 0x04;
// The maker's score-part message after its ID: 73 01 50 12 00, part, channel.
inline constexpr uint8_t kScorePartHeader[] = {0x73, 0x01, 0x50, 0x12, 0x00};

// 7E dd 09 mode F7: GM system on, off or GM2 on, for any device.
constexpr bool isGmMode(const uint8_t* d, uint32_t n, uint8_t mode) noexcept
{
    return n == 5 && d[0] == midi::kUniversalNonRealTime && d[2] == midi::kSubGeneralMidi && d[3] == mode
        && d[4] == midi::kSysExEnd;
}

// 43 1n 4C: an XG parameter change of any length from eight bytes.
constexpr bool isXgHeader(const uint8_t* d, uint32_t n) noexcept
{
    return n >= 8 && d[0] == kMakerId && (d[1] & ~midi::kXgDeviceMask) == midi::kXgParameterChange
        && d[2] == midi::kXgModelId;
}

constexpr bool isXgSystemOn(const uint8_t* d, uint32_t n) noexcept
{
    return n == 8 && isXgHeader(d, n) && d[3] == kXgSystemHigh && d[4] == kXgSystemMid && d[5] == kXgSystemOn
        && d[6] == 0x00 && d[7] == midi::kSysExEnd;
}

constexpr bool isXgMasterVolume(const uint8_t* d, uint32_t n) noexcept
{
    return n == 8 && isXgHeader(d, n) && d[3] == kXgSystemHigh && d[4] == kXgSystemMid
        && d[5] == kXgMasterVolume && d[7] == midi::kSysExEnd;
}

// 7F 7F 04 01 ll mm F7: the universal master volume.
constexpr bool isUniversalMasterVolume(const uint8_t* d, uint32_t n) noexcept
{
    return n == 7 && d[0] == midi::kUniversalRealTime && d[1] == midi::kAllDevices
        && d[2] == midi::kSubDeviceControl && d[3] == midi::kMasterVolume && d[6] == midi::kSysExEnd;
}

constexpr bool isScorePart(const uint8_t* d, uint32_t n) noexcept
{
    if (n < 8 || d[0] != kMakerId)
        return false;
    for (uint32_t i = 0; i < sizeof kScorePartHeader; ++i)
        if (d[1 + i] != kScorePartHeader[i])
            return false;
    return true;
}

} // namespace tess::sysex
