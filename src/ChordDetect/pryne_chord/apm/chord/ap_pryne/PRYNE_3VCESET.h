#pragma once
// Set tables of the two- and three-voice analyses and the splits of upper
// notes into lower part E, upper part G and melody part F.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_1VCECHECK.h"

// Two-voice set codes (a, b = the held notes from below; B = the kept bass;
// "over chord" = with the previous lower chord voice when there is one).
enum PryneTwoSet : uint8_t {
    kTwoKeptBassLowerPair = 0,          // B | a b
    kTwoKeptBassLowerMelody = 1,        // B | a | | b
    kTwoKeptBassUpperPair = 2,          // B | | a b
    kTwoKeptBassMelodyPair = 3,         // B | | | a b
    kTwoTopMelody = 4,                  // b as melody over a bass (B or a)
    kTwoUpperPairOverChord = 5,         // B | L1? | a b
    kTwoMelodyPairOverChord = 6,        // B | L1? | | a b
    kTwoUpperMelodyOverChord = 7,       // B | L1? | a | b
    kTwoKeptBassChordSet = 8,           // B | D
    kTwoKeptBassCarrySet = 9,           // B | C
    kTwoBassUnderChordSet = 10,         // a | D plus B
    kTwoBassUnderCarrySet = 11,         // a | C
    kTwoTopLowerVoice = 12,             // b into the lower chord voice
    kTwoMelodyPair = 13,                // | | | a b
    kTwoUpperPair = 14,                 // | | a b
    kTwoBassUnderChordMelody = 15,      // a | L1 plus B | | b
    kTwoTopUpperVoice = 16,             // b as upper chord voice over a bass
    kTwoKeptBassMelody = 20,            // B | | | b (a left for the kept bass)
    kTwoKeptBassLower = 21,             // B | b
    kTwoKeptBassAlone = 22,             // B (b repeats it)
    kTwoKeptBassUpperMelody = 23,       // B | | a | b
};

// The two-voice rules use the register comparison's answer as the set code.
static_assert(kTwoTopMelody == kPryneRegUpper && kTwoTopLowerVoice == kPryneRegLower);

// Three-voice set codes (a, b, c = the held notes from below).
enum PryneThreeSet : uint8_t {
    kThreeBassLowerPair = 0,            // a | b c
    kThreeBassLowerMelody = 1,          // a | b | | c
    kThreeBassMelodyPair = 2,           // a | | | b c
    kThreeKeptBassUpperTriad = 3,       // B | | a b c
    kThreeKeptBassLowerTriad = 4,       // B | a b c
    kThreeKeptBassUpperPairMelody = 5,  // B | | a b | c
    kThreeKeptBassLowerPairMelody = 6,  // B | a b | | c
    kThreeKeptBassLowerUpperPair = 7,   // B | a | b c
    kThreeKeptBassChordMelodyPair = 8,  // B | D | | b c
    kThreeKeptBassLowerMelodyPair = 9,  // B | a | | b c
    kThreeKeptBassOneEach = 10,         // B | a | b | c
    kThreeUpperTriad = 11,              // | | a b c
    kThreeUpperPairMelody = 12,         // | | a b | c
    kThreeLowLowerMelody = 13,          // a | b | | c, no voicing bass
    kThreeLowerUpperPair = 14,          // | a | b c
    kThreeLowerMelodyPair = 15,         // | a | | b c
    kThreeBassUpperMelody = 16,         // a | | b | c
    kThreeBassUpperPair = 18,           // a | | b c
    kThreeKeptBassMelody = 53,          // B | | | c (a left for the kept bass)
    kThreeKeptBassLower = 54,           // B | c
};

// Codes of the upper-note splits, shared by the three- and four-voice tables
// (E lower part, G upper part, F melody part, top = the split top note).
enum PryneSplitSet : uint8_t {
    kSplitLowerOnly = 28,               // B | E
    kSplitTopMelody = 29,               // B | E | | top
    kSplitTopUpper = 30,                // B | E | top
    kSplitUpperPart = 31,               // B | E | G
    kSplitUpperAndTop = 32,             // B | E | G | top
    kSplitThreeParts = 50,              // B | E | G | F
    kSplitWideUpper = 51,               // B | E | G, G holding the top pair
    kSplitLowerMelody = 52,             // B | E | | F
};

// How pryne_SplitPair divides an upper and a lower note.
enum PrynePairSplit : uint8_t {
    kPairBothMelody = 0,
    kPairTopMelody = 1,                 // upper note melody, lower note upper voice
    kPairBothUpper = 2,
};

void pryne_SetChordMode();
void pryne_AssignTwoVoices(uint8_t code, uint8_t append);
void pryne_AssignThreeVoices(uint8_t code);

uint8_t pryne_SplitUpper(const PryneKeys& N, uint8_t bass);
uint8_t pryne_SplitTop(const PryneKeys& N);
bool pryne_SplitByLast8Upper(const PryneKeys& N, int n, int c);
uint8_t pryne_SplitMelodyOne(const PryneKeys& N, int n, uint8_t bass);
uint8_t pryne_SplitMelodyTwo(const PryneKeys& N, int n, int c);
uint8_t pryne_SplitPair(uint8_t u, uint8_t l, bool fill);
