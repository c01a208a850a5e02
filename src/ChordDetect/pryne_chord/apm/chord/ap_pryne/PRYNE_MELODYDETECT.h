#pragma once
// Melody detector (detect mode 0x10): a bass voice with at most a melody above.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_MelodyDetect(PryneChordDetectResult& out);
