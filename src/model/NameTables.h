#pragma once
// The program's fixed name tables. A code is the position of its text in the
// table; an empty text is a position without a name. The texts are keywords
// of the project document as well as display names, so letter case, blanks
// and punctuation matter byte for byte.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tess {

// Section kinds 0..19 (tSecKind); a name is matched exactly.
inline constexpr std::array<std::string_view, 20> kSecKindNames = {
    "Main A",     "Main B",     "Main C",     "Main D",     "Fill In AA",
    "Fill In BB", "Fill In CC", "Fill In DD", "Intro A",    "Intro B",
    "Intro C",    "Intro D",    "Ending A",   "Ending B",   "Ending C",
    "Ending D",   "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC",
};

// Style slots by section kind 0..17 as the section-selection dialog lists
// them; a style has no section of kinds 11, 15 and 16.
inline constexpr std::array<std::string_view, 18> kSecSlotNames = {
    "Main A",  "Main B",   "Main C",    "Main D", "Fill A",    "Fill B",
    "Fill C",  "Fill D",   "Intro I",   "Intro II", "Intro III", "",
    "Ending I", "Ending II", "Ending III", "",     "",          "Break",
};

// The same slots without blanks, for usage reports.
inline constexpr std::array<std::string_view, 18> kSecSlotCompactNames = {
    "MainA",   "MainB",    "MainC",     "MainD", "FillA",    "FillB",
    "FillC",   "FillD",    "IntroI",    "IntroII", "IntroIII", "",
    "EndingI", "EndingII", "EndingIII", "",      "",         "Break",
};

// The 15 sections of a style in the detail editor's part-assignment order.
inline constexpr std::array<std::string_view, 15> kStyleSecDisplayNames = {
    "Intro A",    "Intro B",    "Intro C",    "Main A",     "Main B",
    "Main C",     "Main D",     "Fill In AA", "Fill In BB", "Fill In CC",
    "Fill In DD", "Fill In BA", "Ending A",   "Ending B",   "Ending C",
};

// Section kinds 0..7: the mains and their own fills.
inline constexpr std::array<std::string_view, 8> kMainFillNames = {
    "Main A",     "Main B",     "Main C",     "Main D",
    "Fill In AA", "Fill In BB", "Fill In CC", "Fill In DD",
};

// Key code = mode * 12 + pitch class (mode 0 major, 1 minor).
inline constexpr std::array<std::string_view, 24> kKeyNames = {
    "C Maj", "C# Maj", "D Maj", "D# Maj", "E Maj", "F Maj",
    "F# Maj", "G Maj", "G# Maj", "A Maj", "A# Maj", "B Maj",
    "C min", "C# min", "D min", "D# min", "E min", "F min",
    "F# min", "G min", "G# min", "A min", "A# min", "B min",
};

// Pitch class 0..11, sharps only.
inline constexpr std::array<std::string_view, 12> kNoteNames = {
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
};

// The chord palette's key captions (UTF-16 for the user interface).
inline constexpr std::array<std::u16string_view, 12> kPaletteKeyNames = {
    u"C", u"C#", u"D", u"D#", u"E", u"F", u"F#", u"G", u"G#", u"A", u"A#", u"B",
};

// Pitch classes of the palette's white keys and black keys, left to right;
// -1 is the gap between D# and F# (an empty, disabled key).
inline constexpr std::array<int, 7> kWhiteKeys = {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<int, 6> kBlackKeys = {1, 3, -1, 6, 8, 10};

// Chord-type keywords of the project document's chord texts, code 0..58.
// Codes 33 and 51 share "1+2+5"; a text lookup takes the first, 33.
inline constexpr std::array<std::string_view, 59> kChordTypeKeywords = {
    "Maj",     "Maj6",    "Maj7",      "Maj7#11", "MajAdd9", "Maj9",
    "6_9",     "aug",     "min",       "min6",    "min7",    "min7b5",
    "minAdd9", "min9",    "min11",     "minMaj7", "minMaj9", "dim",
    "dim7",    "7",       "7sus4",     "7b5",     "7_9",     "7#11",
    "7_13",    "7b9",     "7b13",      "7#9",     "Maj7aug", "7.Aug",
    "1+8",     "1+5",     "sus4",      "1+2+5",   "cc",      "Maj7b5",
    "Majb5",   "minMaj7b5", "INHA2",   "INHA4",   "INHA5",   "INHA6",
    "INHA7",   "1+b3",    "1+3",       "1+4",     "1+b5",    "1+b6",
    "1+6",     "1+b7",    "1+7",       "1+2+5",   "1+b3+b7", "1+b3+7",
    "1+3+b7",  "1+3+7",   "1+b5+b7",   "1+5+b7",  "1+5+7",
};

// Track attribute tAtri 0..11.
inline constexpr std::array<std::string_view, 12> kAtriNames = {
    "-",      "Drum",     "SFX",    "Pad",    "Chord",        "MeloChord",
    "Bass",   "Arpeggio", "Melody", "VocalHarmony", "Score",  "Other",
};

// Track role tTrkRole 0..3.
inline constexpr std::array<std::string_view, 4> kRoleNames = {
    "BoneCh", "MelodyCh", "GraceCh", "-",
};

// Style part tStylePart 0..16: 0..7 named after channels 1..8, 8..15 the
// eight parts of a style, 16 no part.
inline constexpr std::array<std::string_view, 17> kStylePartNames = {
    "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ch8",
    "R1",  "R2",  "Bass", "C1", "C2",  "PAD", "P1",  "P2", "-",
};

// Style part code -> long name for usage reports; only 8..15 have one.
inline constexpr std::array<std::string_view, 18> kLongPartNames = {
    "", "", "", "", "", "", "", "",
    "Rhythm1", "Rhythm2", "Bass", "Chord1", "Chord2", "Pad", "Phrase1", "Phrase2",
    "", "",
};

// Indexed by style part code - 8.
inline constexpr std::array<std::string_view, 9> kShortPartNames = {
    "Rhy1", "Rhy2", "Bass", "Chd1", "Chd2", "Pad", "Phr1", "Phr2", "-",
};
inline constexpr std::array<std::string_view, 8> kPartAbbreviations = {
    "R1", "R2", "Bs", "C1", "C2", "Pd", "P1", "P2",
};

// Channel-table part kind ("ctab"), 0..14; 13 "-" is none.
inline constexpr std::array<std::string_view, 15> kCtabNames = {
    "Bass",            "Bass(Intro)",   "Chord",          "Phrase melodic",
    "Maj-min(Intro)",  "Chromatic",     "Drum with cymbal", "Drum no cymbal",
    "SFX",             "Chord Min11",   "Phrase chordal", "Guitar Stroke",
    "Guitar Arpeggio", "-",             "StyOriginated",
};
inline constexpr std::array<std::string_view, 1> kCtabLoNames = {"bass"};
inline constexpr std::array<std::string_view, 2> kCtabHiNames = {"-", "flarenote"};

// Channel-table rule ("conv"), 0..15.
inline constexpr std::array<std::string_view, 16> kConvNames = {
    "no change",        "Stable for Main",   "snapMin",          "Root only",
    "Root & 5th",       "Active for Main",   "convMin",          "Active root only",
    "Active root & 5th", "Stable min11",     "Guitar Arpeggio",  "Guitar Stroke",
    "Major minor",      "Semi-active Bass",  "Stable Low Root",  "Stable min11 Low cut",
};

// Note distribution cell kinds, 0..9; 0 is an empty cell.
inline constexpr std::array<std::string_view, 10> kNoteEventKindNames = {
    "None", "OnOnly", "OnOff", "On_On", "On_Off",
    "OffOnly", "OffOn", "Off_On", "Off_Off", "Dur",
};

// Quantize setting values (tQntData).
inline constexpr std::array<std::string_view, 12> kQntLenNames = {
    "16th tri", "16th", "16th dot", "8th tri", "8th", "8th dot",
    "4th tri",  "4th",  "4th dot",  "2nd tri", "2nd", "2nd dot",
};
inline constexpr std::array<std::string_view, 3> kQntOffsetNames = {"center", "backward", "forward"};
inline constexpr std::array<std::string_view, 2> kQntStrengthNames = {"soft", "hard"};

// Style-file options of the "StyleEnvPrm" element.
inline constexpr std::array<std::string_view, 2> kSffVersionNames = {"SFF1.0", "SFF2.0"};
inline constexpr std::array<std::string_view, 2> kVariCountNames = {"2vari", "4vari"};
inline constexpr std::array<std::string_view, 2> kFillAcmpNames = {"normal", "smallSff"};
inline constexpr std::array<std::string_view, 2> kIndivTsNames = {"IndivTS_true", "IndivTS_false"};

// Option lists of the analysis-options dialog, position = option value.
inline constexpr std::array<std::string_view, 2> kAtrbModeNames = {"SMF", "Section"};
inline constexpr std::array<std::string_view, 5> kForceConvModeNames = {
    "simple", "KeyTrns", "AreaSimple", "AreaKeyTrns", "AreaCRTrns",
};
inline constexpr std::array<std::string_view, 4> kDefaultConvModeNames = {
    "snap chord note", "chord conversion", "fix chord progression",
    "snap chord note with low split",
};
inline constexpr std::array<std::string_view, 2> kNextLocationModeNames = {
    "same as previous", "stopped location",
};
inline constexpr std::array<std::string_view, 3> kEstimateSplitNames = {"off", "auto", "fix C#2"};

// One instrument model that the identity check accepts.
struct tSupportedModel {
    uint32_t identity; // matched against the identity reply's model bytes
    uint8_t upperFamily;
    std::string_view name;
};

// The supported models in display order; built once, never changed.
const std::vector<tSupportedModel>& supportedModels();

// Position of the first entry equal to `text` (byte for byte), or -1.
template <typename Table>
constexpr int findName(const Table& table, std::string_view text) noexcept
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

// The text at `code`, or `fallback` when the code lies beyond the table.
template <typename Table>
constexpr std::string_view nameAt(const Table& table, std::size_t code,
                                  std::string_view fallback = "-") noexcept
{
    return code < table.size() ? std::string_view(table[code]) : fallback;
}

} // namespace tess
