#pragma once
// Status, meta and system-exclusive bytes of MIDI and Standard MIDI Files,
// and the masks that take them apart. In their own namespace: several
// engine files keep private constants of the same names.
#include <cstdint>

namespace tess::midi {

// Channel messages: the high nibble of the status, the channel below it.
inline constexpr uint8_t kNoteOff = 0x80;
inline constexpr uint8_t kNoteOn = 0x90; // velocity 0 is a note-off
inline constexpr uint8_t kPolyPressure = 0xA0;
inline constexpr uint8_t kControlChange = 0xB0;
inline constexpr uint8_t kProgramChange = 0xC0;
inline constexpr uint8_t kChannelPressure = 0xD0;
inline constexpr uint8_t kPitchBend = 0xE0;
inline constexpr uint8_t kStatusBit = 0x80;      // set in status bytes, clear in data bytes
inline constexpr uint8_t kDataMask = 0x7F;       // the seven bits of a data byte
inline constexpr uint8_t kStatusTypeMask = 0xF0; // message kind of a channel status
inline constexpr uint8_t kChannelMask = 0x0F;
inline constexpr unsigned kChannels = 16;
inline constexpr unsigned kNotes = 128; // note numbers, and the values of a data byte

// System and file-only status bytes; everything from kSystem up is not a
// channel message.
inline constexpr uint8_t kSystem = 0xF0;
inline constexpr uint8_t kSysEx = 0xF0;
inline constexpr uint8_t kSysExEnd = 0xF7; // also starts an escaped packet in a file
inline constexpr uint8_t kMeta = 0xFF;     // a file's meta event (a reset on the wire)

// Meta event types.
inline constexpr uint8_t kMetaCopyright = 0x02;
inline constexpr uint8_t kMetaTrackName = 0x03;
inline constexpr uint8_t kMetaMarker = 0x06;
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr uint8_t kMetaTempo = 0x51;
inline constexpr uint8_t kMetaTimeSignature = 0x58;
inline constexpr uint8_t kMetaKeySignature = 0x59;
inline constexpr uint8_t kMetaSequencerSpecific = 0x7F;

// Controllers the model reads by number.
inline constexpr uint8_t kCcBankSelect = 0;
inline constexpr uint8_t kCcBankSelectLsb = 0x20;
inline constexpr uint8_t kCcSectionControl = 3; // the style's section-control event
inline constexpr uint8_t kCcVolume = 7;
inline constexpr uint8_t kCcPan = 10;
inline constexpr uint8_t kCcReverbSend = 91;
inline constexpr uint8_t kCcChorusSend = 93;
inline constexpr uint8_t kCcVariationSend = 94;

// Universal system exclusive (the bytes after F0).
inline constexpr uint8_t kUniversalNonRealTime = 0x7E;
inline constexpr uint8_t kUniversalRealTime = 0x7F;
inline constexpr uint8_t kAllDevices = 0x7F;
inline constexpr uint8_t kSubGeneralMidi = 0x09;
inline constexpr uint8_t kGmOn = 0x01;
inline constexpr uint8_t kGmOff = 0x02;
inline constexpr uint8_t kGm2On = 0x03;
inline constexpr uint8_t kSubDeviceControl = 0x04;
inline constexpr uint8_t kMasterVolume = 0x01;

// XG parameter change: F0 43 1n 4C hh mm ll dd F7.
inline constexpr uint8_t kXgParameterChange = 0x10; // high nibble; n is the device
inline constexpr uint8_t kXgDeviceMask = 0x0F;
inline constexpr uint8_t kXgModelId = 0x4C;

} // namespace tess::midi
