#pragma once
// The plain device functions through which the window layer reaches the MIDI
// devices (kind 0 = MIDI in, 1 = MIDI out). GUI thread.
#include <cstdint>
#include <string>

#include "model/ResultCode.h"

namespace tess {

inline constexpr int32_t kMidiIn = 0;
inline constexpr int32_t kMidiOut = 1;

// Refreshes the copies of both device lists, then the count of the kind.
int32_t midiDeviceGetCount(int32_t kind);
// Copies the UTF-8 name into buffer, cut at a character boundary so that it
// fits with its terminating zero. An index outside the list (or no room)
// gives an empty name and fail(1).
Result midiDeviceGetName(int32_t kind, int32_t index, int32_t bufferSize, char* buffer);
// The first device whose name equals name (UTF-16, zero-terminated), or -1.
int32_t midiDeviceFindByName(int32_t kind, const char16_t* name);
// 0, or 2 (open) / 3 (start) for input, 4 (close) / 5 (open) / 6 (start) for output.
int32_t midiDeviceSelect(int32_t kind, int32_t device);
// 0, or 1 (input close) / 4 (output close).
int32_t midiDeviceClose(int32_t kind, int32_t device);
// Selects the output (negative = none); on failure closes every MIDI device
// and rebuilds the holder.
int32_t changeMidiOutPort(int32_t device);
bool isMidiOutSelected();
bool isMidiOutClosed();
bool isMidiOutSoftSynth();
// The holder's refresh result, or -1 without a holder.
int64_t rescanMidiDevices();

} // namespace tess
