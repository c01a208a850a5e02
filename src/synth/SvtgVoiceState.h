#pragma once

#include <cstdint>

namespace tess::kvsyn::pelmar {

// Renderer's per-voice state (the renderer's state array and a voice's render
// result). Every state with the top bit set is rendered.
enum class VoiceState : std::int32_t {
    VoiceFree = 0,
    VoiceStarted = 1,  // keyed on in this batch, not yet committed
    VoiceReserved = 2, // bound to a record as its next voice, not started
    VoiceActive = static_cast<std::int32_t>(0x80000000u),
    VoiceDamping = static_cast<std::int32_t>(0x80000001u), // fast forced release, rendered until silent
    VoiceSilent = static_cast<std::int32_t>(0x80000002u),  // alive but silent this block: not mixed
};

constexpr bool isRendered(VoiceState state) { return static_cast<std::int32_t>(state) < 0; }

} // namespace tess::kvsyn::pelmar
