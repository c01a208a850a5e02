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
    discard(e->setTime(time), "fixture");
    discard(e->setStatus(status), "fixture");
    discard(e->setChannel(ch), "fixture");
    discard(e->setDataBytes(d1, d2, 0, 0), "fixture");
    return e;
}

inline CEvnt* newMeta(uint32_t time, uint8_t type, std::vector<uint8_t> data = {})
{
    auto* e = new CEvnt;
    discard(e->setTime(time), "fixture");
    discard(e->setStatus(0xFF), "fixture");
    discard(e->setMetaType(type), "fixture");
    discard(e->setData(data.data(), uint32_t(data.size())), "fixture");
    return e;
}

// A meta event holding `text` (marker 06, text 01, ...).
inline CEvnt* newTextMeta(uint32_t time, uint8_t type, std::string_view text)
{
    auto* e = new CEvnt;
    discard(e->setTime(time), "fixture");
    discard(e->setStatus(0xFF), "fixture");
    discard(e->setMetaType(type), "fixture");
    discard(e->setData(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size())), "fixture");
    return e;
}

} // namespace tess::test
