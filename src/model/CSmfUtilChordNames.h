#pragma once
// Names of notes and chords: root codes and chord-type codes to text and
// back, the project document's four-field chord text, note numbers from
// names such as "C#3", and comparing two chords by their chord tones.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tess {

struct CSmfUtilChordNames {
    static constexpr uint32_t kChordTypeCount = 59;
    // Cells of a chord template.
    static constexpr int8_t kChordTone = 1;
    static constexpr int8_t kTension = 2;
    static constexpr int8_t kOtherTone = 3;
    // Flags of compareChordTones.
    static constexpr uint8_t kFirstInSecond = 0x01;
    static constexpr uint8_t kSecondInFirst = 0x02;

    // Display suffix of each chord type; codes 44..58 end in one blank.
    static const std::array<std::string_view, kChordTypeCount> kChordTypeDisplayNames;
    // Per chord type, the twelve pitch classes upwards from the root:
    // 1 chord tone, 2 tension, 3 other.
    static const std::array<std::array<int8_t, 12>, kChordTypeCount> kChordTemplates;

    // Text of a root code ("C", "Db", "B###"; "-" for 127 or no letter).
    static Result getNoteName(uint32_t rootCode, std::string& text);
    // Appends the chord type's display name ("-" from 59 up).
    static Result getChordTypeName(uint32_t chordType, std::string& text);
    // Display name such as "CM7/G"; the bass shows only when set and unlike the root.
    static Result getChordName(const tChordInfo& chord, std::string& text);
    // "root,keyword,bass,bassKeyword", e.g. "C,min7,-,-".
    static void formatChordText(const tChordInfo& chord, std::string& text);
    // Root code of a note name ("C", "Bb", "F##..."); 127 when it is none.
    static uint8_t parseNoteName(std::string_view text);
    // Note number of a sharp-only name with an octave (C3 = 60, C-2 = 0);
    // false leaves noteNumber untouched.
    static bool parseNoteNumber(std::string_view text, int32_t& noteNumber);
    // Bit 0: every chord tone of a is one of b; bit 1: the reverse.
    // 0 when either chord has no chord type.
    static uint8_t compareChordTones(tChordInfo a, tChordInfo b, uint8_t& flags);
};

} // namespace tess
