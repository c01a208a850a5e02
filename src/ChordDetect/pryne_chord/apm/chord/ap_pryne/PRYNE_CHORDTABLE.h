#pragma once
// The 4096-entry chord table: interval mask above the root -> chord-type code
// (an index of the program's chord-type name table), 0xFF = no chord.
#include <cstdint>

uint8_t pryne_ChordTableLookup(uint16_t intervals);
// Codes of the chords that hold only part of a triad.
bool pryne_IsPartialType(uint8_t code);

constexpr uint8_t kPryneTypeNoChord = 88;
constexpr uint8_t kPryneTypeAfterReset = 34;
