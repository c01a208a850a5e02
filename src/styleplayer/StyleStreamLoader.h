#pragma once
// Streaming style loader: turns the bytes of a style file into the loaded
// style image (AccStyleImage.h). Byte-driven: the input may come in any
// number of pieces, split anywhere. One load at a time; not re-entrant.
#include "styleplayer/AccStyleImage.h"

#include <cstdint>

namespace tess {

// Where the next load writes; the engine's StyleWorkArea unless a caller
// (a test, a tool) hands its own 8-aligned area.
void acc_StreamUseArea(uint8_t* area, uint32_t size) noexcept;
// The header of the area last used (valid after a successful load).
const StyleHeader* acc_StreamHeader() noexcept;

// Prepares a load with the two options of the engine's load entry.
void acc_StreamInit(bool useTimeSigList = false, bool timeSigInSections = true) noexcept;
// Consumes one piece: 0 (so far so good, or finished), -1 (out of room) or
// -2 (malformed). A failure is latched for the rest of the load.
int acc_StreamRun(const uint8_t* data, uint32_t size, bool morePiecesFollow) noexcept;
// Once at engine start-up.
void acc_StreamReset() noexcept;

// Section index 0-19 when `text` begins with a section name, else 255
// (no side effects; shared by the "Sdec", "Tdec" and "Ghst" readers).
uint8_t acc_SectionOfName(const uint8_t* text, uint32_t length, uint32_t* nameLength) noexcept;

// A "Ghst" path: kind (0 whole style, 1 "MTrk", 2 "CASM", 3 track "trNN",
// 4 table "ctNN") | section << 8 | channel << 16; -1 when not understood,
// kAccGhostPathTooLong for a part name longer than 24 characters.
inline constexpr int32_t kAccGhostPathTooLong = -2;
int32_t acc_ParseGhostPath(const uint8_t* text, uint32_t length) noexcept;

} // namespace tess
