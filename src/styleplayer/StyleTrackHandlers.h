#pragma once
// Per-message handlers of the style track decoder. Internal to the loader.
#include <cstdint>

namespace tess::loader::track {

void onDelta(uint32_t delta) noexcept;
// A channel message (or a short system message, which is ignored).
uint8_t onChannel(uint8_t status, uint8_t d1, uint8_t d2) noexcept;
// A system-exclusive or meta message collected whole in abCollect
// (`total` bytes: status, [type], length, data from dataOfs).
uint8_t onLong(uint32_t total) noexcept;

// Writes the pending delta, re-timed, into the open block.
uint8_t writeDelta() noexcept;
// Writes the delta and the message, leaving out a repeated channel status.
uint8_t storeEvent(const uint8_t* msg, uint32_t n) noexcept;

// Marker lookup over the 25-entry table: 0-19 sections, 20 "Triplet",
// 21 "SFF", 22 "SInt", 23 "Break", 24 "Solo ", 255 none.
uint8_t markerIndex(const uint8_t* text, uint32_t length, uint32_t* nameLength) noexcept;

} // namespace tess::loader::track
