#pragma once
// Fast looks into a channel's note distribution for the analysis stages: a
// step row is 128 state bytes and most rows are all zero, so a row is first
// tested eight bytes at a time. Answers are those of the song information's
// per-cell queries.
#include "document/CDistributeInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tess::distscan {

inline bool rowEmpty(const CDistributeInfo::tStepRow& row)
{
    uint64_t any = 0;
    for (std::size_t i = 0; i < row.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, row.data() + i, 8);
        any |= w;
    }
    return any == 0;
}

inline bool rowHasAttack(const CDistributeInfo::tStepRow& row)
{
    if (rowEmpty(row))
        return false;
    for (uint8_t c : row)
        if (CDistributeInfo::isAttack(c))
            return true;
    return false;
}

// The rows of `bar`, or null.
inline const CDistributeInfo::tBar* barRows(const CDistributeInfo& d, int32_t bar)
{
    if (bar < 0 || bar >= d.getBarCount())
        return nullptr;
    return &d.bars[static_cast<std::size_t>(bar)];
}

// Whether rows [from, to) of the bar hold an attack cell (to is clipped to
// the bar's rows), as countCellsInFirstSteps / countCellsFromStep > 0.
inline bool hasAttackIn(const CDistributeInfo& d, int32_t bar, int32_t from, int32_t to)
{
    const CDistributeInfo::tBar* rows = barRows(d, bar);
    if (rows == nullptr || from < 0)
        return false;
    const auto end = static_cast<int32_t>(rows->size());
    for (int32_t s = from; s < to && s < end; ++s)
        if (rowHasAttack((*rows)[static_cast<std::size_t>(s)]))
            return true;
    return false;
}

// Whether the first `steps` rows of the bar (as getStepCount counts them)
// hold any non-zero cell.
inline bool hasCellIn(const CDistributeInfo& d, int32_t bar, int32_t steps)
{
    const CDistributeInfo::tBar* rows = barRows(d, bar);
    if (rows == nullptr)
        return false;
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(steps, 0)), rows->size());
    for (std::size_t s = 0; s < n; ++s)
        if (!rowEmpty((*rows)[s]))
            return true;
    return false;
}

} // namespace tess::distscan
