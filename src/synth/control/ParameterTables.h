#pragma once

#include <array>
#include <cstdint>

namespace tess::kvsyn::pelmar {

// One settable byte of a part, the A/D part or a drum note: where it lives,
// its defaults per reset variant and its range. The handlers are the common
// ones (reset writes the default, get reads the byte, check accepts, set
// refuses an unchanged value and otherwise stores it clamped); the owners add
// their notify step by row number.
struct ParameterDescriptor {
    std::uint8_t offset = 255; // 255: no storage
    std::uint8_t defaults[4] = {0, 0, 0, 0};
    std::uint8_t minimum = 0;
    std::uint8_t maximum = 127;
    bool resets = true;        // false: an alias row without its own reset
};

inline constexpr int kPartRows = 190;
inline constexpr int kDrumRows = 24;
inline constexpr int kAdRows = 38;
inline constexpr std::uint8_t kUnmapped = 255;
inline constexpr std::uint8_t kDrumUnsupported = 25;
inline constexpr std::uint8_t kAdUnsupported = 39;
inline constexpr int kPartMemory = 192;

const ParameterDescriptor& partRow(int row);
// The storage offset of each part row (255: none), for the getters on hot paths.
extern const std::array<std::uint8_t, kPartRows> kPartOffset;
const ParameterDescriptor& drumRow(int row);
const ParameterDescriptor& adRow(int row);

// Part row maps: 1 controller, 2 NRPN LSB (MSB 01), 3 RPN LSB (MSB 00),
// 4 XG multi-part address, 5 extension address, 8 internal number.
std::uint8_t partRowOf(int mapRow, int index);
// XG drum-setup parameter address to drum row (25: unsupported).
std::uint8_t drumRowOf(int address);
// Drum row to the update code sent to the parts that use the setup (255 none).
std::uint8_t drumUpdateCode(int row);
// A/D maps: 1 controller, 2 XG A/D address, 3 kind-11 index (39: unsupported).
std::uint8_t adRowOf(int map, int index);

// Built-in drum note values when the voice bank has no record (row order).
extern const std::uint8_t kDefaultDrumNote[24];

// Common protocol: set refuses an unchanged value (before clamping), else
// stores the value clamped into the row's range. True when something changed.
inline bool setClamped(const ParameterDescriptor& d, std::uint8_t* memory, int value)
{
    if (d.offset == 255 || memory[d.offset] == value)
        return false;
    memory[d.offset] = static_cast<std::uint8_t>(value < d.minimum ? d.minimum : (value > d.maximum ? d.maximum : value));
    return true;
}

} // namespace tess::kvsyn::pelmar
