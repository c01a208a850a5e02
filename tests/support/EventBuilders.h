#pragma once
// New events for filling tracks by hand, in tests and benchmarks. The caller
// hands each to a track, which takes ownership.
#include "model/CEvnt.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tess::test {

// A new channel event.
inline CEvnt* newEvent(uint32_t time, uint8_t status, uint8_t ch = 0, uint8_t d1 = 0, uint8_t d2 = 0)
{
    auto* e = new CEvnt;
    e->setTime(time);
    e->setStatus(status);
    e->setChannel(ch);
    e->setDataBytes(d1, d2, 0, 0);
    return e;
}

inline CEvnt* newMeta(uint32_t time, uint8_t type, std::vector<uint8_t> data = {})
{
    auto* e = new CEvnt;
    e->setTime(time);
    e->setStatus(0xFF);
    e->setMetaType(type);
    e->setData(data.data(), uint32_t(data.size()));
    return e;
}

// A meta event holding `text` (marker 06, text 01, ...).
inline CEvnt* newTextMeta(uint32_t time, uint8_t type, std::string_view text)
{
    auto* e = new CEvnt;
    e->setTime(time);
    e->setStatus(0xFF);
    e->setMetaType(type);
    e->setData(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    return e;
}

} // namespace tess::test
