/*
 * Holds one record per bar and reaches a flag through a member pointer, so one get, one set and
 * one clear serve all flags.
 */
#include "model/CBarFlags.h"

#include <algorithm>

namespace tess {

void CBarFlags::resize(int32_t count)
{
    bars.resize(static_cast<size_t>(std::clamp(count, 0, kMaxBars)));
}

const tBarFlagRec* CBarFlags::record(int32_t bar) const
{
    if (bar < 0 || static_cast<size_t>(bar) >= bars.size()) {
        return nullptr;
    }
    return &bars[static_cast<size_t>(bar)];
}

bool CBarFlags::get(int32_t bar, Flag flag) const
{
    const tBarFlagRec* rec = record(bar);
    return rec != nullptr && rec->*flag != 0;
}

bool CBarFlags::set(int32_t bar, Flag flag)
{
    if (bar < 0 || bar >= kMaxBars) {
        return false;
    }
    const auto index = static_cast<size_t>(bar);
    // Setting bar 4 in an empty array makes five records, bars 0 to 3 all zero.
    if (bars.size() <= index) {
        bars.resize(index + 1);
    }
    bars[index].*flag = 1;
    return true;
}

void CBarFlags::clear(Flag flag)
{
    for (auto& rec : bars) {
        rec.*flag = 0;
    }
}

} // namespace tess
