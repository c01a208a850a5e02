#pragma once
// The chord list dialog's typed texts: a chord name such as "C#M6/G#" into
// the codes of a chord entry, and "bar/beat/tick" into an absolute tick.
// Case-sensitive; positions count characters from 0.
#include "model/ResultCode.h"
#include "model/SongTypes.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

class ChordTextParser {
public:
    // Accepted chord-type names with their codes; a code may have two names.
    struct TypeName {
        std::string_view name;
        uint8_t code;
    };
    static const std::array<TypeName, 40> kTypeNames;

    // Writes root, type, bass root and bass type (always 127). 0x80000001 for
    // a missing root letter (also after "/"), 0x80000002 for an unknown type;
    // `out` is left untouched on failure.
    static Result parseChord(std::string_view text, tChordInfo& out);

    // "bar/beat/tick" (further parts ignored) into an absolute tick.
    // 0x80000001 for fewer than three parts, 0x80000002 for a beat or tick
    // outside 0..65535, and the converter's code nested when the position
    // cannot be placed; `tick` is written only on success.
    static Result parseTime(const QString& text, const std::vector<tTimeSig>& sigs, uint16_t division,
                            uint32_t& tick);

    // The chord field's tool tip: the format and every type name.
    static QString chordToolTip();
};

} // namespace tess
