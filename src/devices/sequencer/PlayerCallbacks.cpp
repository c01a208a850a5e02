/*
 * Keeps the two player callbacks in atomics and drops a notice when none is installed; each
 * pointer is loaded once, so it cannot turn null between the test and the call.
 */
#include "devices/sequencer/PlayerCallbacks.h"

#include <atomic>

namespace tess {

namespace {
std::atomic<TrackOnCallback> g_trackOn{nullptr};
std::atomic<ChangeSoundCallback> g_changeSound{nullptr};
} // namespace

void setPlayerCallbacks(TrackOnCallback trackOn, ChangeSoundCallback changeSound)
{
    g_trackOn.store(trackOn);
    g_changeSound.store(changeSound);
}

void invokeTrackOn(int32_t channel)
{
    if (auto cb = g_trackOn.load())
        cb(channel);
}

void invokeChangeSound(int32_t channel, int32_t bankMsb, int32_t bankLsb, int32_t program)
{
    if (auto cb = g_changeSound.load())
        cb(channel, bankMsb, bankLsb, program);
}

} // namespace tess
