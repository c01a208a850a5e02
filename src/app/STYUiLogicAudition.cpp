#include "app/STYUiLogicAudition.h"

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

} // namespace tess
