#pragma once
// The song transport functions the window, view-models and commands call:
// they keep the current song position, restart play when it moves during
// play, handle the end of play and snap positions to bar lines. GUI thread,
// except LF_Smf_OnLocation and LF_Smf_OnStop, which the sequencer calls; the
// position and the finished flag they write are atomics.
#include <cstdint>

#include "model/SongTypes.h"

namespace tess {

class CInfoSmf;
class CSmf;
class mixerEditorForSmf;

using SmfLocationCallback = void (*)(uint32_t tick);
using SmfStopCallback = void (*)(int32_t reason);
// Stops the accompaniment before a song starts (the window's command layer).
using StopAccompanimentHook = void (*)();
// The time signature of a section kind; false when the section has none.
using SectionSignatureLookup = bool (*)(int32_t sectionKind, tTimeSig& out);

// The core's song image, song mixer and song information; they outlive the
// sequencer.
int32_t LF_Smf_Init(const CSmf* song, const mixerEditorForSmf* mixer, const CInfoSmf* info);
void LF_Smf_SetHooks(StopAccompanimentHook stopAccompaniment, SectionSignatureLookup sectionSignature);
int32_t LF_Smf_SetStopCallback(SmfStopCallback callback);
int32_t LF_Smf_SetLocationCallback(SmfLocationCallback callback);
int32_t LF_Smf_SetEndMode(int32_t mode);
int32_t LF_Smf_GetPlayPosition(uint32_t* tick);
int32_t LF_Smf_SetPlayPosition(uint32_t tick);
int32_t LF_Smf_SetPlayArea(uint32_t begin, uint32_t end);
int32_t LF_Smf_ClearPlayArea();
int32_t LF_Smf_Rewind(uint32_t* tick);
int32_t LF_Smf_BarBack(uint32_t* tick);
// 1 when there is no further bar (the position stays).
int32_t LF_Smf_BarForward(uint32_t* tick);
int32_t LF_Smf_GetEndTime(uint32_t* tick);
int32_t LF_Smf_SetEndTime(uint32_t tick);
int32_t LF_Smf_Start();
int32_t LF_Smf_Stop();
bool LF_Smf_IsFinished();
int32_t LF_Midi_Panic();
// 1 on failure (no signature list).
int32_t LF_Smf_GetSnapTime(uint32_t* tick, bool forward);
int32_t LF_Smf_GetSnapTimeNear(uint32_t* tick);
int32_t LF_Smf_GetDragUpdateSnapTime(int32_t sectionKind, uint32_t* tick, uint32_t position, uint32_t origin,
                                     bool direction, uint32_t count);
int32_t LF_Smf_GetDragUpdateSnapTimeNear(int32_t sectionKind, uint32_t* tick, uint32_t position, uint32_t origin,
                                         uint32_t count);
uint32_t LF_Smf_Position();

// Called by the sequencer.
void LF_Smf_OnLocation(uint32_t tick);
void LF_Smf_OnStop(int32_t reason);

} // namespace tess
