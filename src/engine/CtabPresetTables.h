#pragma once
// The channel-table presets every built table starts from. A record is a
// whole serialised channel-table chunk of 65 bytes in the three-range layout
// (id, length, the common bytes, midLow/midHigh, low/middle/high ranges, ext
// bytes, special tail); the "Ctab" form keeps that layout and only its
// length field says 27. Instruments read these values back from the style
// file, so they are data, byte for byte.
#include <array>
#include <cstdint>

namespace tess {

using tCtabPresetRecord = std::array<uint8_t, 65>;

// Offsets inside a record.
namespace ctabpreset {
inline constexpr uint32_t kId = 0;
inline constexpr uint32_t kLength = 4;
inline constexpr uint32_t kSrcCh = 8;
inline constexpr uint32_t kName = 9;
inline constexpr uint32_t kDstCh = 17;
inline constexpr uint32_t kEditable = 18;
inline constexpr uint32_t kNoteMute = 19;
inline constexpr uint32_t kChordMute = 21;
inline constexpr uint32_t kSrcRoot = 26;
inline constexpr uint32_t kSrcType = 27;
inline constexpr uint32_t kMidLow = 28;
inline constexpr uint32_t kMidHigh = 29;
inline constexpr uint32_t kRanges = 30; // 3 x {transRule, transTable, HiKey, LoLim, HiLim, retrigRule}
inline constexpr uint32_t kExt0 = 48;
inline constexpr uint32_t kExt1 = 49;
inline constexpr uint32_t kExt2 = 50;
inline constexpr uint32_t kExt3 = 52;
inline constexpr uint32_t kExt4 = 53;
inline constexpr uint32_t kSpecialFlag = 54;
inline constexpr uint32_t kSpecialWord = 55;
inline constexpr uint32_t kSpecialPairs = 57; // 4 x {first, second}

inline constexpr uint32_t kDummyIndex = 15;
inline constexpr uint32_t kTableSize = 14;
} // namespace ctabpreset

enum class tCtabPresetForm : uint8_t {
    Ctb2,     // the newer format
    Audition, // three-range records carrying the older format's values
    Ctab,     // the older format
};

// Records 0..13 of the form's table, its Dummy for 15, null otherwise.
const tCtabPresetRecord* findCtabPreset(tCtabPresetForm form, uint32_t index);

// One range's six values.
struct tCtabRangeRow {
    uint8_t transRule = 0;
    uint8_t transTable = 0;
    uint8_t HiKey = 0;
    uint8_t LoLim = 0;
    uint8_t HiLim = 0;
    uint8_t retrigRule = 0;
};

// The low range of a split bass (its HiLim comes from the split note).
inline constexpr std::array<tCtabRangeRow, 1> kLowBassRanges{{{0, 0x81, 3, 24, 0, 2}}};
inline constexpr std::array<tCtabRangeRow, 2> kHighRanges{{{1, 0, 7, 0, 127, 1}, {1, 0, 7, 0, 127, 1}}};

} // namespace tess
