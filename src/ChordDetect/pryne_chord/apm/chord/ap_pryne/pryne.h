#pragma once
// Entry points of the fingered-chord recogniser. Plain functions over one
// file-scope state: one recogniser per process, used from one thread at a time.
#include <cstdint>

// Every variable to its start value; a second reset fully restarts.
void pryne_Reset();
// note 0..127 or 0xFF (all notes off); on != 0 = note on. Queued until the next step.
void pryne_PutNote(uint8_t note, uint8_t on);
// beat 0..3, upBeat 1 = second half of the beat, timing 0 Just, 1 Delay, 2 Pre.
void pryne_Process(uint8_t beat, uint8_t upBeat, uint8_t timing);
// Root 0..11, chord-type code, bass root 0..11 of the current result.
void pryne_GetChord(uint8_t* root, uint8_t* type, uint8_t* bassRoot);
