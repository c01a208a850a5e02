#pragma once
// Four-voice set table and its two top-note splits.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_AssignFourVoices(uint8_t code);
uint8_t pryne_SplitOffTop(const PryneKeys& N, int g);
uint8_t pryne_SplitOffTopOfTwo(const PryneKeys& N1, const PryneKeys& N2, int g1, int g2);
