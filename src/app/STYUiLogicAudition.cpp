/*
 * Hands out the audition image by reference, so whoever fills or empties it decides whether a
 * later stop reaches the player.
 */
#include "app/STYUiLogicAudition.h"

#include "devices/sequencer/CMidiAccessor.h"
#include "styleplayer/TavoH0AcmpWrapper.h"

namespace tess {

std::vector<uint8_t>& STYUiLogic_AuditionStyle()
{
    static std::vector<uint8_t> image;
    return image;
}

bool STYUiLogic_HasAuditionStyle()
{
    return !STYUiLogic_AuditionStyle().empty();
}

uint32_t STYUiLogic_StopAcmp()
{
    CMidiAccessor& accessor = CMidiAccessor::instance();
    // Stopping leaves the image in place, so a second call is held back only by the sequencer
    // check.
    if (STYUiLogic_HasAuditionStyle() && accessor.isSequencerRunning()) {
        acmpWrapper().playStop(0);
        discard(accessor.stopSequencer(), "always-ok");
    }
    return 0;
}

} // namespace tess
