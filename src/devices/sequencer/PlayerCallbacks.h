#pragma once
// Where the song output tells the player view-model about notes and voices.
// Installed by the view-model layer; none until then. Callable from any
// thread.
#include <cstdint>

namespace tess {

using TrackOnCallback = void (*)(int32_t channel);
using ChangeSoundCallback = void (*)(int32_t channel, int32_t bankMsb, int32_t bankLsb, int32_t program);

void setPlayerCallbacks(TrackOnCallback trackOn, ChangeSoundCallback changeSound);
void invokeTrackOn(int32_t channel);
void invokeChangeSound(int32_t channel, int32_t bankMsb, int32_t bankLsb, int32_t program);

} // namespace tess
