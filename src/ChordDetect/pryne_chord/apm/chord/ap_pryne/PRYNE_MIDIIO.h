#pragma once
// Note input: the 64-event ring and how a step consumes it.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

#include <cstdint>

bool pryne_RingEmpty();
bool pryne_RingHasNoteOn();
// Applies every queued event (or carries out a pending all-notes-off).
void pryne_ConsumeAll();
// Applies events up to and including the last queued note on.
void pryne_ConsumeToLastNoteOn();
// Applies queued note offs up to the first note on, which stays queued.
void pryne_ConsumeNoteOffs();
// Carries out a pending all-notes-off; returns whether there was one.
bool pryne_DoAllNotesOff();
// Note slots 0..2 from the held notes.
void pryne_FindLowestThree();
