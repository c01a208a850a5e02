/*
 * Turns the events of a track into plain values that tests can compare with == and list as
 * literals. dump() copies the track event by event through toEv(), and the small builders make the
 * expected side in the same form, so both sides must put a meta type into data1.
 */
#pragma once
// Compact views of tracks for comparisons in tests.
#include "model/CEvnt.h"
#include "model/CTrk.h"
#include "support/EventBuilders.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace tess::test {

struct Ev {
    uint32_t time = 0;
    uint8_t status = 0;
    uint8_t channel = 0;
    uint8_t data1 = 0; // meta type for meta events
    uint8_t data2 = 0;
    std::vector<uint8_t> data;
    bool operator==(const Ev&) const = default;
};

// Lets a failed comparison print events; of the payload only the size is shown, so two events
// differing just in their bytes print alike.
inline std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    os << "{" << e.time << ", 0x" << std::hex << int(e.status) << std::dec << ", ch " << int(e.channel) << ", "
       << int(e.data1) << ", " << int(e.data2) << ", " << e.data.size() << " bytes}";
    return os;
}

inline Ev toEv(const CEvnt& e)
{
    Ev v{e.time(), e.status(), e.channel(), e.status() == 0xFF ? e.metaType() : e.data1(), e.data2(), {}};
    // Without a payload the data pointer is not touched and the vector stays empty.
    if (e.dataLength())
        v.data.assign(e.dataPtr(), e.dataPtr() + e.dataLength());
    return v;
}

inline std::vector<Ev> dump(const CTrk& track)
{
    std::vector<Ev> out;
    for (const CEvnt* e : track.getEvents())
        out.push_back(toEv(*e));
    return out;
}

inline Ev note(uint32_t time, uint8_t status, uint8_t ch, uint8_t n, uint8_t v)
{
    return {time, status, ch, n, v, {}};
}

inline Ev metaEv(uint32_t time, uint8_t type, std::vector<uint8_t> data = {})
{
    return {time, 0xFF, 0, type, 0, std::move(data)};
}

inline Ev eot(uint32_t time)
{
    return metaEv(time, 0x2F);
}

} // namespace tess::test
