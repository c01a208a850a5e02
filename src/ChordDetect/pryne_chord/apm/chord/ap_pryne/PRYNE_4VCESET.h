#pragma once
// Four-voice set table and its two top-note splits.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

// Four-voice set codes (a, b = the two lowest held notes, B = the kept bass,
// I and J the low clusters of all held notes and of all but the lowest, H the
// top set above them; "split" moves the top note off into the melody group).
// The split codes 28..32 and 50..52 are those of PRYNE_3VCESET.h.
enum PryneFourSet : uint8_t {
    kFourBassSplitUpper = 0,              // a | | upper notes, split
    kFourBassClusterUpperTop = 1,         // a | | J | top
    kFourBassClusterTopPair = 2,          // a | J | | top pair
    kFourBassClusterSplitTop = 3,         // a | J | H, split
    kFourBassClusterTop = 5,              // a | J | | top
    kFourBassSecondTopPair = 6,           // a | b | | top pair
    kFourBassSecondSplitTop = 7,          // a | b | H, split
    kFourKeptBassSplitUpper = 8,          // B | a | upper notes, split
    kFourKeptBassClusterTop = 9,          // B | a | J | top
    kFourKeptBassClusterTopPair = 10,     // B | a | J | top pair
    kFourKeptBassClusterTopSet = 11,      // B | a | J | H
    kFourKeptBassLowClusterTop = 13,      // B | I | | top
    kFourKeptBassLowClusterTopPair = 14,  // B | I | | top pair
    kFourKeptBassLowClusterSplitTop = 15, // B | I | H, split
    kFourKeptBassLowPairTopPair = 16,     // B | a b | | top pair
    kFourKeptBassLowPairSplitTop = 17,    // B | a b | H, split
    kFourSplitAll = 18,                   // | all held notes, split
    kFourLowClusterTop = 19,              // | I | | top
    kFourLowClusterTopPair = 20,          // | I | | top pair
    kFourLowClusterSplitTop = 21,         // | I | H, split
    kFourLowPairTopPair = 22,             // | a b | | top pair
    kFourLowPairSplitTop = 23,            // | a b | H, split
    kFourBassOctaveTop = 24,              // a | J without subtop | | top pair an octave apart
    kFourKeptBassOctaveTop = 25,          // B | I without subtop | | top pair an octave apart
    kFourOctaveTop = 26,                  // | I without subtop | | top pair an octave apart
    kFourFarBassSplitUpper = 40,          // a, B as lower voice when it differs | upper notes, split
    kFourFarBassClusterTop = 41,          // a, B as lower voice when it differs | J | top
};

// How pryne_TopPairKind reads the top set H.
enum PryneTopKind : uint8_t {
    kTopEmpty = 0,
    kTopOne = 1,
    kTopWidePair = 2,   // two notes a sixth or an octave apart, both melody
    kTopChord = 3,      // a closer pair, or three notes and more
};

void pryne_AssignFourVoices(uint8_t code);
uint8_t pryne_SplitOffTop(const PryneKeys& N, int g);
uint8_t pryne_SplitOffTopOfTwo(const PryneKeys& N1, const PryneKeys& N2, int g1, int g2);
