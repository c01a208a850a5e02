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
// The chord-note rule itself, shared with the chord adaptation: `note`,
// written over the source chord (srcRoot, srcType), moved to the chord
// (root, type) by rule `ntr` (0 root transposing, 1 root fixed) through
// table `ntt` (7 bits); under rule 0 an octave lower when `highKey` is below
// the root (signed). False for a rule, table, root or type outside the
// tables; `out` is the note before the limits fold it.
bool acc_TransposeChordNote(uint8_t note, uint8_t srcRoot, uint8_t srcType, uint8_t root, uint8_t type, uint8_t ntr,
                            uint8_t ntt, uint8_t highKey, int32_t& out) noexcept;
// Folds by octaves into the limits (bit 7: a hard limit, beyond it no
// note); a result outside 0..127 is no note either.
uint8_t acc_FoldNoteLimits(int32_t note, uint8_t low, uint8_t high) noexcept;
uint8_t acc_SecondVelocity(uint8_t velocity, const uint8_t* chunk) noexcept;
uint8_t acc_GuitarNote(uint8_t note, uint8_t ntt, uint8_t type, uint8_t root) noexcept;

} // namespace tess
