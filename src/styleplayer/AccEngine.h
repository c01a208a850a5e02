#pragma once
// Entry points of the style playback engine (a module of free functions on
// file-scope state, AccEngineState.h). Reached only through the
// accompaniment wrapper, which serialises them.
#include "styleplayer/AccEngineState.h"

#include <cstdint>

namespace tess {

void acc_VInit() noexcept;
void acc_VReset() noexcept;
int32_t acc_LoadStyle(const uint8_t* data, uint32_t size, uint8_t useTimeSigList, uint8_t timeSigInSections,
                      uint8_t startCode) noexcept;
// Ticks (1920 per quarter) by which the output clock advances; 0 when stopped.
uint32_t acc_Process() noexcept;
uint32_t acc_PlayStart() noexcept;
void acc_VSetChord(uint8_t root, uint8_t type, uint8_t bassRoot, uint8_t bassType) noexcept;
void acc_VPlayStop(int32_t position) noexcept;
// Request: bits 0-6 reserve flag, 8-14 section code, 16-23 kind (5 or 7).
void acc_ReserveSection(uint32_t request, uint32_t second) noexcept;
uint16_t acc_GetTempo() noexcept;
uint16_t acc_GetResolution() noexcept;
int32_t acc_GetSectionLength(uint32_t section) noexcept;

// Section index 0-19 <-> engine section code (five groups of eight).
uint8_t accCodeOfSection(uint32_t section) noexcept;
uint8_t accSectionOfCode(uint32_t code) noexcept;
// The main to use for `main` when only the mains in `mask` (bits 0-3) exist.
uint8_t accMainFallback(uint32_t main, uint32_t mask) noexcept;

inline constexpr uint8_t kAccKindAuto = 5;
inline constexpr uint8_t kAccKindLoop = 7;

} // namespace tess
