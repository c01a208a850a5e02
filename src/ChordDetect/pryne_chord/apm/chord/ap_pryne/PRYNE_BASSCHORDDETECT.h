#pragma once
// Bass-and-chord detector (detect modes 0x20 and 0x40).
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_BassChordDetect(PryneChordDetectResult& out);
