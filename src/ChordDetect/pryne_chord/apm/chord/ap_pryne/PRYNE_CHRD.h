#pragma once
// Keep-or-clear rules against the previous eighth note's chord and the
// chord readings that run the pattern matchers in their fixed orders.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

// Keep answers: 0 go on matching, 1 clear (no chord), 2 keep the previous chord.
bool pryne_IsAmbiguousLastChord();
bool pryne_FitsLastSeventh(uint16_t m);
bool pryne_FitsLastSixth(uint16_t m, uint8_t variant);
uint8_t pryne_KeepOrClear(uint16_t m);
uint8_t pryne_KeepOrClear3(uint16_t m);
uint8_t pryne_KeepForUpper(uint16_t upper, uint16_t notes);
uint8_t pryne_KeepForBassChord(uint16_t m);
void pryne_ApplyKeep(uint8_t answer, PryneChordDetectInfo& info);

uint8_t pryne_ChrdDyad(PryneChordDetectInfo& info);
uint8_t pryne_Chrd1(PryneChordDetectInfo& info);
uint8_t pryne_Chrd2(PryneChordDetectInfo& info);
uint8_t pryne_Chrd2Weak(PryneChordDetectInfo& info);
uint8_t pryne_Chrd2Main(PryneChordDetectInfo& info);
uint8_t pryne_Chrd3(PryneChordDetectInfo& info);
uint8_t pryne_Chrd3Upper(PryneChordDetectInfo& info);
uint8_t pryne_Chrd3Split(PryneChordDetectInfo& info);
