#pragma once
// The two process-wide MIDI-in callbacks that every message received on an
// input port reaches (the logical port mapper installs its dispatchers here).
// Plain function pointers, read atomically on the driver threads.
#include <cstdint>

namespace tess {

using MidiInShortCallback = void (*)(uint8_t port, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
using MidiInLongCallback = void (*)(uint8_t port, const uint8_t* data, uint32_t length, uint64_t time);

void setMidiInShortCallback(MidiInShortCallback callback);
void setMidiInLongCallback(MidiInLongCallback callback);

// Calls the installed callback, when there is one.
void invokeMidiInShortCallback(uint8_t port, uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
void invokeMidiInLongCallback(uint8_t port, const uint8_t* data, uint32_t length, uint64_t time);

} // namespace tess
