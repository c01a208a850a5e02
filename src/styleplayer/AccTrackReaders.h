#pragma once
// Track readers: walk the playing section's tracks in section time and hand
// each event to the part channel of its MIDI channel.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

void acc_InitReader(AccTrackReader& reader, uint32_t number) noexcept;
// `chunk` points at a block's "MTrk" ID; `end` bounds its bytes.
void acc_StartReader(uint32_t k, uint32_t mask, const uint8_t* chunk, const uint8_t* end, uint32_t position,
                     uint32_t offset) noexcept;
void acc_SeekReader(AccTrackReader& reader, uint32_t target) noexcept;
// Ticks to the next event; 0 when the track ended.
uint32_t acc_StepReader(AccTrackReader& reader) noexcept;
void acc_StartSectionReaders(const StyleHeader* style, uint32_t section, uint32_t position) noexcept;
uint32_t acc_InputMidi(const uint8_t* message, uint32_t length) noexcept;
// Null: the style's own tempo.
void acc_SetTempoFromEvent(const uint8_t* tempoBytes) noexcept;

} // namespace tess
