#pragma once
// Melody-and-chord detector (detect mode 0x30): an upper chord voice with a
// melody, over a bass or without one.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_MelodyChordDetect(PryneChordDetectResult& out);
