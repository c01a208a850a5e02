#pragma once
// XG parameter changes (one or two data bytes) in the compact event view.
#include "TrackDump.h"
#include "model/CEvntAccessor.h"

#include <cstdint>

namespace tess::test {

inline constexpr uint8_t kXg = CEvntAccessor::kXgManufacturerId;

inline Ev xg(uint32_t t, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v)
{
    return {t, 0xF0, 0, 0, 0, {kXg, 0x10, 0x4C, hh, mm, ll, v, 0xF7}};
}

inline Ev xg2(uint32_t t, uint8_t hh, uint8_t mm, uint8_t ll, uint8_t v1, uint8_t v2)
{
    return {t, 0xF0, 0, 0, 0, {kXg, 0x10, 0x4C, hh, mm, ll, v1, v2, 0xF7}};
}

} // namespace tess::test
