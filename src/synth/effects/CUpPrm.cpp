/*
 * Supplies an algorithm's parameter defaults and clamps values to its ranges, with a controller
 * offset for one parameter.
 */
#include "synth/effects/CUpPrm.h"

#include <algorithm>

namespace tess::kvsyn::kveff::tavom1 {

int CUpPrm::copyDefaults(std::int16_t* out) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = getDefault(i);
    return 32;
}

int CUpPrm::getControlParameter(int* out) const
{
    if (controlFlag == 0)
        return 0;
    if (out)
        *out = controlIndex;
    return controlFlag;
}

bool CUpPrm::limit(int i, std::int16_t& value, int offset) const
{
    if (!ranges || i < 0 || i >= 16)
        return false;
    const ParamRange r = ranges[i];
    if (r.min == 0 && r.max == 0)
        return false;
    int v = value;
    // The offset counts in 128ths of the range: with 0 to 127, value 40 and offset 64 give 104,
    // and value 100 is held at 127.
    if (controlFlag != 0 && offset != 0 && i == controlIndex)
        v += (r.max - r.min + 1) * offset / 128;
    value = static_cast<std::int16_t>(std::clamp(v, static_cast<int>(r.min), static_cast<int>(r.max)));
    return true;
}

} // namespace tess::kvsyn::kveff::tavom1
