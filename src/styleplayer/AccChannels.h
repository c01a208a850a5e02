#pragma once
// Part channels (a style's source channels, bound to their channel tables),
// output channels (MIDI channels 8-15) and the channel setup cache with the
// effect mirror. All under the accompaniment wrapper's lock.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

// --- part channels
void acc_ResetPartChannel(AccPartChannel& part, uint8_t index) noexcept;
void acc_BindCtb2(AccPartChannel& part, const uint8_t* chunk, uint16_t* usedMask) noexcept;
void acc_SetupSectionTables(const StyleHeader* style, uint32_t section, uint16_t* usedMask) noexcept;
void acc_EvalChordMute() noexcept;
void acc_EvalChordMuteQuiet(uint8_t flag) noexcept;
void acc_SetChordAll(uint32_t packedChord) noexcept;
// The mute rule for one bound part with its stored chord.
void acc_EvalPartMute(AccPartChannel& part) noexcept;
void acc_PartNoteOn(AccPartChannel& part, uint8_t note, uint8_t velocity) noexcept;
void acc_PartNoteOff(AccPartChannel& part, uint8_t note) noexcept;
void acc_PartPortamento(AccPartChannel& part, uint8_t note) noexcept;
void acc_ChannelNotesOff(uint8_t midiChannel) noexcept;
void acc_StopAllParts() noexcept;
void acc_ClearAllSlots() noexcept;
void acc_ReleasePartNotes(AccPartChannel& part) noexcept;
void acc_ReleaseGlideNotes() noexcept;
void acc_ResoundPart(AccPartChannel& part) noexcept;
void acc_ExpireTimers() noexcept;
void acc_CountDownTimers(uint32_t step) noexcept;
uint8_t acc_GrooveVelocity(const AccOutputChannel& out, uint32_t sectTick, uint8_t velocity) noexcept;
// Note-on / note-off words on the part's output channel.
void accSendNote(const AccPartChannel& part, uint8_t note, uint8_t velocity) noexcept;

// --- output channel controls
void acc_InitOutputChannel(AccOutputChannel& out, uint8_t midiChannel) noexcept;
void acc_SetVoicePartMask(uint16_t mask) noexcept;
void acc_SetPartSwitchMask(uint16_t mask) noexcept;
void acc_SetPartMaskB(uint16_t mask) noexcept;
void acc_SetReceiveMask(uint16_t mask) noexcept;
void acc_SetGlideMask(uint16_t mask) noexcept;
void acc_BindOverrides(const StyleHeader* style) noexcept;
void acc_VArmSwitchHook() noexcept;
void acc_VDisarmSwitchHook() noexcept;
void acc_MuteVariationSends() noexcept;
void acc_ResendPadVolume(uint8_t curveSet) noexcept;
void acc_RhythmVoiceHook(AccOutputChannel& out, uint16_t* voiceMask, uint16_t* drumMask) noexcept;
void acc_ResetReverbMirror() noexcept;
void acc_ResetChorusMirror() noexcept;
void acc_ResetVariationMirror() noexcept;
void acc_ResetInsertionMirror(uint8_t block) noexcept;

// --- channel setup cache
void acc_ControlChange(AccPartChannel& part, uint8_t controller, uint8_t value) noexcept;
void acc_ProgramChange(AccPartChannel& part, uint8_t program) noexcept;
void acc_PitchBend(AccPartChannel& part, uint8_t lsb, uint8_t msb) noexcept;
// XG multi-part parameter ll (11h, 20h-22h, 72h, 73h, 76h, 77h) of a part.
void acc_XgPartParam(AccPartChannel& part, uint8_t ll, uint8_t value) noexcept;
void acc_SendChannelSetup(AccOutputChannel& out, AccPartChannel& part, uint8_t section) noexcept;
void acc_SendExpressionAndSetup(AccOutputChannel& out, AccPartChannel& part, uint8_t section) noexcept;
void acc_SendAllSetups() noexcept;
void acc_InvalidateChannelSetup() noexcept;
// `records`: the 16 AccChannelSetup records of a SetupArea (its byte 704).
void acc_InstallSetupSources(const uint8_t* records) noexcept;
void acc_ReloadAllSetups() noexcept;
uint8_t acc_StyleVolume(uint8_t value) noexcept;
void acc_SendVoiceProgram(const AccOutputChannel& out, uint8_t msb, uint8_t lsb, uint8_t program) noexcept;
void acc_SendDrumProgram(const AccOutputChannel& out, uint8_t msb, uint8_t lsb, uint8_t program) noexcept;
void acc_SendProgram(const AccOutputChannel& out, uint8_t msb, uint8_t lsb, uint8_t program) noexcept;

// --- effect mirror
void acc_SetEffectParam(uint8_t ll, uint8_t d1, uint8_t d2) noexcept;
void acc_SetInsertionParam(uint8_t block, uint8_t ll, uint8_t d1, uint8_t d2) noexcept;
void acc_SendEffectDiff(const uint8_t* setupArea) noexcept;
void acc_SendReverbChorusSetup(const uint8_t* setupArea) noexcept;
void acc_MirrorEffectSetup(const uint8_t* setupArea) noexcept;
void acc_ReplaySetupEvents(const uint8_t* list, const uint8_t* end, uint16_t mask) noexcept;
void acc_ResendDrumSetups(const StyleHeader* style) noexcept;

} // namespace tess
