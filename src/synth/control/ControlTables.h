#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// Level attenuation (1/16-octave steps) of a level scaled to 0..255; 257 at 0.
std::int32_t levelAttenuation(int scaled);
// Amplitude-control table A[depth][value] (positive = quieter).
std::int32_t amplitudeControl(int depth, int value);
// Byte curve c and word curve w of a 7-bit value.
constexpr int byteCurve(int x) { return x >= 127 ? 128 : x; }
constexpr int wordCurve(int x) { return x >= 127 ? 256 : 2 * x; }
// Centred part parameter: p - 64, and +64 for 127.
constexpr int centred(int p) { return p >= 127 ? 64 : p - 64; }
// 7-bit value to an attenuation index for the effect routing (0 full, 255 off).
std::uint8_t sendAttenuation(int value);
// Amplitude-depth table of the controller-destination events.
std::uint8_t amplitudeDepth(int value);
// Cap of the element pool's score update, indexed 0..256.
std::uint16_t stealCap(int index);

} // namespace tess::kvsyn::pelmar
