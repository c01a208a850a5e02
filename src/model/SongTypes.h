#pragma once
// Plain records that the song model, the analysis state and the engine share.
#include <cstdint>
#include <string>

namespace tess {

// Chord entry. `time` is absolute in the song's chord list and relative to the
// section start in a section's chord list. Root codes: low nibble 1..7 = C..B,
// high nibble the accidental (3 natural), 127 = no note. Chord types 0..58;
// 59 and above mean none.
namespace rootcode {
inline constexpr uint8_t kLetterMask = 0x0F;
inline constexpr unsigned kAccidentalShift = 4;
inline constexpr uint8_t kNatural = 0x30; // accidental 3 in the high nibble
inline constexpr uint8_t kC = kNatural | 1;
} // namespace rootcode

struct tChordInfo {
    static constexpr uint8_t kUnset = 127; // no root, no bass, no chord type

    uint32_t time = 0;
    uint8_t root = kUnset;
    uint8_t type = kUnset;
    uint8_t bassRoot = kUnset;
    uint8_t bassType = kUnset;
    bool operator==(const tChordInfo&) const = default;
};

// Key signature of the song's key list: pitch class 0..11, mode 0 major, 1 minor.
struct tKeyInfo {
    int32_t time = 0;
    uint8_t key = 0;
    uint8_t mode = 0;
    bool operator==(const tKeyInfo&) const = default;
};

// Tempo entry in microseconds per quarter note.
struct tTempoInfo {
    int32_t time = 0;
    uint32_t tempo = 500000;
    bool operator==(const tTempoInfo&) const = default;
};

struct tMarkerInfo {
    int32_t time = 0;
    std::string text;
    bool operator==(const tMarkerInfo&) const = default;
};

// Time signature; the denominator is the plain note value (1, 2, 4, 8, ...).
struct tTimeSig {
    uint32_t time = 0;
    uint8_t numerator = 4;
    uint8_t denominator = 4;
    bool operator==(const tTimeSig&) const = default;
};

// A track's quantise setting: qntLen 0..11, qntSlitRatio 0 soft / 1 hard,
// qntOffsetRatio 0 center / 1 backward / 2 forward.
struct tQntData {
    uint8_t qntEnable = 0;
    uint8_t qntLen = 4;
    uint8_t qntSlitRatio = 1;
    uint8_t qntOffsetRatio = 1;
    bool operator==(const tQntData&) const = default;
};

} // namespace tess
