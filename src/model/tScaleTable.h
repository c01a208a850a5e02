#pragma once
// One byte per scale degree counted up from the key's root: 1 marks a degree
// of the scale.
#include <array>
#include <cstdint>

namespace tess {

using tScaleTable = std::array<uint8_t, 12>;

inline constexpr tScaleTable kMajorScaleTable = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};

} // namespace tess
