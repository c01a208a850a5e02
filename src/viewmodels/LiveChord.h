#pragma once
// The live chord: the one chord the style engine follows while the user
// auditions a section. Three sources set it: notes from the MIDI keyboard on
// logical input port 1 (through the detector, polled every 10 ms), the chord
// palette, and the tonic chord of a section's key after a load.
//
// Threads: LiveChord_ReceiveMidiIn runs on the MIDI input thread; every
// other function and the state behind them belong to the GUI thread.
// Results: 0 success, 1 a stated failure.
#include <cstdint>

namespace tess {

// Note-on 0x90 and note-off 0x80 (first channel) reach the detector; the
// rest is ignored. The time stamp is not used.
int32_t LiveChord_ReceiveMidiIn(uint8_t status, uint8_t data1, uint8_t data2, uint64_t time);
// Takes a changed detector report into the current chord, sends it to the
// engine and calls the changed callback.
int32_t LiveChord_Poll();
// 1 when a pointer is null (nothing written).
int32_t LiveChord_GetChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot, uint8_t* bassType);
// Writes the chord text from the start of the buffer; 1 when the buffer is
// null or the text and its terminator do not fit (buffer untouched).
int32_t LiveChord_GetChordName(char* buffer, int32_t size);
// Stores the chord (types mapped to palette types) and sends it to the
// engine while an audition style exists. Neither calls the changed callback
// nor counts as a detector report.
int32_t LiveChord_SetChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType);
int32_t LiveChord_SetOnBass(bool on);
int32_t LiveChord_GetOnBass(uint8_t* on);
// The tonic chord of Intro B's key, else of the first section's; 1 when the
// song has no section.
int32_t LiveChord_SetFromSectionKey();
int32_t LiveChord_Reset();
using LiveChordChangedCallback = void (*)(int);
void LiveChord_SetChangedCallback(LiveChordChangedCallback callback);
// Hands a chord to the style engine when an audition style exists.
int32_t LiveChord_SendToAcmp(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType);

} // namespace tess
