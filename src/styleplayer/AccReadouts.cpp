// Read-outs of tempo, resolution and section length.
#include "styleplayer/AccEngine.h"

namespace tess {

uint16_t acc_GetTempo() noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    // Before the first load the style is the all-zero block: no tempo to
    // divide by, so the default tempo stands.
    if (!s || s->dwTempo == 0)
        return 120;
    return uint16_t((60000000u + s->dwTempo / 2) / s->dwTempo);
}

uint16_t acc_GetResolution() noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    if (!s || s->wResolution == 0)
        return kAccResolution;
    return s->wResolution;
}

int32_t acc_GetSectionLength(uint32_t i) noexcept
{
    const StyleHeader* s = g_acc.pCurStyle;
    if (!s || i >= kAccSections)
        return 0;
    const uint16_t w = awSectTimeSig[i];
    return int32_t((7680u >> (w & 0x1F)) * s->abSectBars[i] * (w >> 8));
}

} // namespace tess
