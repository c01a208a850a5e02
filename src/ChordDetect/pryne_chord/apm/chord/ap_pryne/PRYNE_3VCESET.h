#pragma once
// Set tables of the two- and three-voice analyses and the splits of upper
// notes into lower part E, upper part G and melody part F.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_SetChordMode();
void pryne_AssignTwoVoices(uint8_t code, uint8_t append);
void pryne_AssignThreeVoices(uint8_t code);

uint8_t pryne_SplitUpper(const PryneKeys& N, uint8_t bass);
uint8_t pryne_SplitTop(const PryneKeys& N);
bool pryne_SplitByLast8Upper(const PryneKeys& N, int n, int c);
uint8_t pryne_SplitMelodyOne(const PryneKeys& N, int n, uint8_t bass);
uint8_t pryne_SplitMelodyTwo(const PryneKeys& N, int n, int c);
uint8_t pryne_SplitPair(uint8_t u, uint8_t l, bool fill);
