#include "viewmodels/LiveChordNames.h"

#include <array>
#include <cstring>

#include "model/NameTables.h"

namespace tess {

namespace {

constexpr std::array<const char*, 12> kBassNames{"/C",  "/C#", "/D",  "/D#", "/E",  "/F",
                                                 "/F#", "/G",  "/G#", "/A",  "/A#", "/B"};

// Codes 0..34 in the order of the palette's type buttons; 35..58 only come
// from the detector and are shown as the palette type they map to.
constexpr std::array<const char*, kChordTypeCodeCount> kTypeNames{
    "Maj",         "M6",          "M7",          "M7(#11)",     "Madd9",           "M7(9)",
    "M6(9)",       "aug",         "min",         "m6",          "m7",              "m7b5",
    "madd9",       "m7(9)",       "m7(11)",      "mM7",         "mM(9)",           "dim",
    "dim7",        "7",           "7sus4",       "7b5",         "7(9)",            "7(#11)",
    "7(13)",       "7(b9)",       "7(b13)",      "7(#9)",       "M7aug",           "7aug",
    "1+8",         "1+5",         "sus4",        "1+2+5",       "cc",              "M7b5",
    "Mb5",         "mM7b5",       "inha2",       "inha4",       "inha5",           "inha6",
    "inha7",       "1+b3",        "1+3 (PRYNE)", "1+4 (PRYNE)", "1+b5 (PRYNE)",    "1+b6 (PRYNE)",
    "1+6 (PRYNE)", "1+b7 (PRYNE)", "1+7 (PRYNE)", "1+2+5 (PRYNE)", "1+b3+b7 (PRYNE)", "1+b3+7 (PRYNE)",
    "1+3+b7 (PRYNE)", "1+3+7 (PRYNE)", "1+b5+b7 (PRYNE)", "1+5+b7 (PRYNE)", "1+5+7 (PRYNE)"};

// Palette type of each detector-only code 35..58; 0 ("Maj") where the
// palette has no near type.
constexpr std::array<uint8_t, kChordTypeCodeCount - kPaletteTypeCount> kDetectorToPalette{
    3,  // 35 M7b5
    3,  // 36 Mb5
    17, // 37 mM7b5
    8,  // 38 inha2
    25, // 39 inha4
    7,  // 40 inha5
    25, // 41 inha6
    0,  // 42 inha7
    8,  // 43 1+b3
    0,  // 44
    32, // 45
    0,  // 46
    0,  // 47
    0,  // 48
    19, // 49
    0,  // 50
    33, // 51
    10, // 52
    8,  // 53
    19, // 54
    0,  // 55
    21, // 56
    19, // 57
    0,  // 58
};

} // namespace

const char* LiveChord_RootName(uint8_t pitchClass)
{
    // The note names are literals, so their views end in a terminator.
    return pitchClass < kNoteNames.size() ? kNoteNames[pitchClass].data() : "X";
}

const char* LiveChord_BassName(uint8_t pitchClass)
{
    return pitchClass < kBassNames.size() ? kBassNames[pitchClass] : "/X";
}

uint8_t LiveChord_ToPaletteType(uint8_t code)
{
    if (code < kPaletteTypeCount || code == kChordNone)
        return code;
    if (code < kChordTypeCodeCount)
        return kDetectorToPalette[code - kPaletteTypeCount];
    return 0;
}

const char* LiveChord_TypeName(uint8_t code)
{
    const uint8_t type = LiveChord_ToPaletteType(code);
    return type == kChordNone ? "X" : kTypeNames[type];
}

const char* LiveChord_PaletteTypeName(int code)
{
    return code >= 0 && code < kChordTypeCodeCount ? kTypeNames[static_cast<size_t>(code)] : "";
}

int LiveChord_FindPaletteType(const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < kPaletteTypeCount; ++i)
        if (std::strcmp(kTypeNames[static_cast<size_t>(i)], name) == 0)
            return i;
    return -1;
}

} // namespace tess
