#pragma once
// Names of the live chord: pitch-class roots and basses, the 59 chord-type
// codes the detector reports, and the map of those codes onto the 35 types
// the chord palette offers. Constant data and pure functions; every text is
// a constant that lives for the whole process.
#include <cstdint>

namespace tess {

inline constexpr uint8_t kChordNone = 127;      // type code: no chord
inline constexpr int kPaletteTypeCount = 35;    // codes 0..34
inline constexpr int kChordTypeCodeCount = 59;  // codes 0..58
inline constexpr uint8_t kOnBassType = 30;      // "1+8": what a slash chord's bass plays

// "C".."B"; "X" for 12 and above.
const char* LiveChord_RootName(uint8_t pitchClass);
// "/C".."/B"; "/X" for 12 and above.
const char* LiveChord_BassName(uint8_t pitchClass);
// "X" for 127, else the name of the palette type the code maps to.
const char* LiveChord_TypeName(uint8_t code);
// The name of codes 0..58; "" otherwise.
const char* LiveChord_PaletteTypeName(int code);
// A palette type 0..34, or 127.
uint8_t LiveChord_ToPaletteType(uint8_t code);
// The first palette type whose name equals the text exactly, or -1.
int LiveChord_FindPaletteType(const char* name);

} // namespace tess
