#pragma once
// Note transposition by channel table: a style note written for the
// table's source chord becomes the note for the chord the part plays.
// Pure functions of the part channel's bound table, chord fields, mute
// bits and the engine's chord-change window.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

// Output note (also in *out), second note in *out2; 255 = no note.
uint8_t acc_ConvertNote(const AccPartChannel& part, uint8_t note, uint8_t* out, uint8_t* out2) noexcept;
// The table's six-byte range (low, middle, high) that `note` falls in.
const uint8_t* acc_NoteRange(const uint8_t* chunk, uint8_t note) noexcept;
// NTR 0 and 1; `range` points at the range's six bytes.
uint8_t acc_ConvertChordNote(const AccPartChannel& part, uint8_t note, const uint8_t* range) noexcept;
uint8_t acc_FoldNoteLimits(int16_t note, uint8_t low, uint8_t high) noexcept;
uint8_t acc_SecondVelocity(uint8_t velocity, const uint8_t* chunk) noexcept;
uint8_t acc_GuitarNote(uint8_t note, uint8_t ntt, uint8_t type, uint8_t root) noexcept;

} // namespace tess
