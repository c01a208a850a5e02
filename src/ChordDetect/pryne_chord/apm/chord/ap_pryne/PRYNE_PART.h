#pragma once
// The step engine: what one pryne_Process call does for Just, Delay and Pre,
// and how a detection result becomes the current chord.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/pryne.h"

void pryne_Clear();
void pryne_Init();

// Step predicates.
bool pryne_IsBarStart();
bool pryne_IsOnBeat();
bool pryne_IsOffBeat();
inline bool pryne_NewChordSet()
{
    return (pryne_St.newChordMark & 0x0F) != 0;
}

void pryne_VoiceByCount();
void pryne_UpdateNewChordMark();
void pryne_DetectAndApply();
void pryne_AddTensionMarks(PryneChordData& chord);
void pryne_AbsorbBass();
void pryne_DeriveResult();
