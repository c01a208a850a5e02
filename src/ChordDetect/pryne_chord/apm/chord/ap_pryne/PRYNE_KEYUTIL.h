#pragma once
// Bit toolkit of the chord recogniser: 128-note sets and 12-bit pitch-class /
// interval masks. Pure functions; note arguments are 0..127 (255 = no note
// where noted). Out-of-range notes never reach outside the 16-byte set.
#include <cstdint>

struct PryneKeys {
    uint8_t b[16];
};

void pryne_ClearKeys(PryneKeys& s);
void pryne_SetKey(PryneKeys& s, uint8_t note);
void pryne_ClearKey(PryneKeys& s, uint8_t note);
uint8_t pryne_IsKeyOn(const PryneKeys& s, uint8_t note);   // 255 counts as not held
uint8_t pryne_IsKeyOff(const PryneKeys& s, uint8_t note);
uint8_t pryne_AnyKey(const PryneKeys& s);
uint8_t pryne_CountKeys(const PryneKeys& s);
uint8_t pryne_CountCommonKeys(const PryneKeys& a, const PryneKeys& b);
uint8_t pryne_AnyCommonKey(const PryneKeys& a, const PryneKeys& b);
uint8_t pryne_IsSubset(const PryneKeys& a, const PryneKeys& b);
uint8_t pryne_LowestKey(const PryneKeys& s, uint8_t dflt);
uint8_t pryne_HighestKey(const PryneKeys& s, uint8_t dflt);
uint8_t pryne_NthLowestKey(const PryneKeys& s, uint8_t n);
uint8_t pryne_NthHighestKey(const PryneKeys& s, uint8_t n);
void pryne_RemoveLowestKey(PryneKeys& s);
void pryne_ClearKeysAbove(PryneKeys& s, uint8_t note);
void pryne_OrKeysAbove(PryneKeys& dst, const PryneKeys& src, uint8_t note);
void pryne_OrKeysBelow(PryneKeys& dst, const PryneKeys& src, uint8_t note);
uint8_t pryne_CountKeysAbove(const PryneKeys& s, uint8_t note);
uint16_t pryne_KeysToPcMask(const PryneKeys& s);
uint16_t pryne_LowestKeyPcBit(const PryneKeys& s);

uint8_t pryne_PcOfKey(uint8_t note);
uint16_t pryne_PcBitOfKey(uint8_t note);
uint8_t pryne_PcCount(uint16_t mask);
uint8_t pryne_LowestPc(uint16_t mask);
uint16_t pryne_LowestPcBit(uint16_t mask);
uint8_t pryne_IsPcSubset(uint16_t a, uint16_t b);
uint16_t pryne_RotateDown(uint16_t mask, uint8_t shift);
uint16_t pryne_RotateUp(uint16_t mask, uint8_t shift);
uint16_t pryne_Transpose(uint16_t mask, uint16_t pcMask);
uint16_t pryne_FindRotation(uint16_t pattern, uint16_t mask);   // 0xFFFF = none
uint8_t pryne_NextChordTone(uint16_t& mask, uint8_t count);

// Set algebra helpers used across the library.
PryneKeys pryne_KeysUnion(const PryneKeys& a, const PryneKeys& b);
PryneKeys pryne_KeysMinus(const PryneKeys& a, const PryneKeys& b);
PryneKeys pryne_KeysOf(uint8_t note);   // {note}, empty for 255
PryneKeys pryne_KeysOf2(uint8_t a, uint8_t b);   // 255s are left out
PryneKeys pryne_KeysOf3(uint8_t a, uint8_t b, uint8_t c);
bool pryne_KeysEqual(const PryneKeys& a, const PryneKeys& b);
