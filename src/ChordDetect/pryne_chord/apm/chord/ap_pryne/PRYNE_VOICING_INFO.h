/*
 * Record builders and queries take their groups as a bit selection, bit g for group g; the history
 * calls work on the shared state.
 */
#pragma once
// Voicing records and the per-bar note-on history.
#include "ChordDetect/pryne_chord/apm/chord/ap_pryne/PRYNE_STATE.h"

void pryne_InitVoicingInfo(PryneVoicingInfo& rec);
void pryne_CopyVoicingInfo(PryneVoicingInfo& dst, const PryneVoicingInfo& src);
void pryne_SaveVoicing(PryneVoicingInfo& rec);   // from the working voicing
void pryne_SetGroup(PryneVoicingGroup& g, const PryneKeys& notes);
uint16_t pryne_GroupsPcMask(uint8_t sel, const PryneVoicingInfo& rec);
// Overwrites out with the union and returns its key count, so a key held in two groups counts
// once.
uint8_t pryne_GroupsNotes(uint8_t sel, const PryneVoicingInfo& rec, PryneKeys& out);
uint16_t pryne_GroupsLowestBassBit(uint8_t sel, const PryneVoicingInfo& rec);

void pryne_CountNoteOn(uint8_t note);
void pryne_NextHistoryBar();
void pryne_ClearHistory();
