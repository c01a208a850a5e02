#pragma once
// Small stateless maps between codes: root code and pitch class, quantize
// grids and capture windows, default and allowed channel-table rules, and the
// section kind / grid code / sequence order maps. None fails: inputs outside
// a map give its "none" value.
#include "model/SongTypes.h"

#include <cstdint>

namespace tess {

// Quantize window of one channel. A note at tick t with t mod step above
// step/2 moves to the next grid point when it lies fewer than `early` ticks
// before it; otherwise it moves to the previous point when it lies fewer than
// `late` ticks after it.
struct tQntWindow {
    uint8_t qntEnable = 0;
    uint16_t step = 0; // ticks
    int32_t early = 0; // ticks before a grid point
    int32_t late = 0;  // ticks after a grid point
    bool operator==(const tQntWindow&) const = default;
};

// Root code (low nibble letter 1..7 = C..B, high nibble accidental, 0x30
// natural) to pitch class 0..11; codes from 0x70 up give 0.
uint8_t rootCodeToPitchClass(uint8_t rootCode) noexcept;
// Pitch class to its natural or sharp root code; other values give 0.
uint8_t pitchClassToRootCode(uint8_t pitchClass) noexcept;

// Grid step in ticks of quantize length `lengthIndex` (0..11; 12 and above
// a sixteenth) at `division` ticks per quarter, clamped to 48..1920.
uint16_t quantizeStepTicks(uint16_t division, uint8_t lengthIndex) noexcept;
// Capture ratio of a quantize strength: 0 soft, anything else hard.
double quantizeRatio(uint8_t strength) noexcept;
void calcQuantizeWindow(uint16_t division, const tQntData& setting, tQntWindow& out) noexcept;
// As calcQuantizeWindow on half the grid step.
void calcQuantizeHalfWindow(uint16_t division, const tQntData& setting, tQntWindow& out) noexcept;

// Ticks that last 50 ms at `tempo` microseconds per quarter note.
uint32_t ticksPer50ms(uint16_t division, uint32_t tempo) noexcept;

// Default channel-table rule ("conv") for a part kind ("ctab"); `format` is
// the style-format code (0 or 1; anything else gives 0).
uint8_t defaultConvForCtab(uint8_t ctab, uint8_t isMain, uint8_t format, uint8_t majorMinor) noexcept;
// Rules allowed for a channel's low-range record and main record.
bool isValidLoConv(uint8_t split, uint8_t conv) noexcept;
bool isValidMainConv(uint8_t extended, uint8_t ctab, uint8_t conv) noexcept;

// Section grid code: six codes per variation A..D (+0 Main, +1 own fill,
// +2 cross fill, +3 Intro, +4 Ending, +5 nothing).
int32_t secGridToKind(uint8_t grid) noexcept;       // -1 for none
uint8_t secKindToGrid(uint32_t kind) noexcept;      // 255 for none
uint8_t secKindToOrder(uint8_t kind) noexcept;      // 255 for none
uint8_t secOrderToGrid(uint8_t place) noexcept;     // 255 for none

} // namespace tess
