#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// Renderer's per-voice state. Every state with the top bit set is rendered.
inline constexpr std::int32_t VoiceFree = 0;
inline constexpr std::int32_t VoiceStarted = 1;   // keyed on in this batch, not yet committed
inline constexpr std::int32_t VoiceReserved = 2;  // bound to a record as its next voice
inline constexpr std::int32_t VoiceActive = static_cast<std::int32_t>(0x80000000u);
inline constexpr std::int32_t VoiceDamping = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t VoiceSilent = static_cast<std::int32_t>(0x80000002u);

constexpr bool isRendered(std::int32_t state) { return state < 0; }

} // namespace tess::kvsyn::pelmar
