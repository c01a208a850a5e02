#pragma once
// The note transposition tables shared by the style player's part channels
// and the conversion engine's chord adaptation. A note written for a source
// chord is classed by the channel table's NTT (its role in that chord), the
// class may rotate with the distance between the roots, and the class gives
// the semitone offset to the matching tone of the target chord. The guitar
// tables hold, per chord, the notes of a guitar voicing by string slot.
#include <cstdint>

namespace tess {

inline constexpr uint32_t kNttTables = 11;    // NTT 0-10 for NTR 0 and 1
inline constexpr uint32_t kNoteClasses = 13;  // class 0-12
inline constexpr uint32_t kChordTypes = 59;   // chord type 0-58
inline constexpr uint8_t kNoChordType = 34;
inline constexpr uint32_t kGuitarTables = 3;  // NTT 0-2 for NTR 2
inline constexpr uint32_t kGuitarBlocks = 4;  // source notes 48-95 in four octaves
inline constexpr uint8_t kNoNote = 255;

struct NoteTransposeTables {
    uint8_t interval[12][128];                    // (note - root) mod 12
    uint8_t noteClass[kNttTables][kChordTypes][12];
    int8_t offset[kNoteClasses][kChordTypes][12]; // semitones to the class's target tone
    uint8_t rotation[kNoteClasses][12];           // class by root distance
    uint8_t secondNoteType[36];                   // nonzero: a second note may be added
    uint8_t guitar[kGuitarTables][kGuitarBlocks * 12][kChordTypes][12]; // note, 255 none
};

// Built once on first use (thread-safe); never changes afterwards.
const NoteTransposeTables& noteTransposeTables() noexcept;

} // namespace tess
