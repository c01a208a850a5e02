/*
 * Builds the chunks of hand-made styles and turns a stored block of a loaded work area back into
 * event lists and text. The byte builders nest: cseg wraps its tables and a names chunk through
 * chunk, which takes its length field from be32Bytes. For checking, blockEvents decodes one block,
 * and its result goes to noteLines, so a test can compare plain strings. Nothing is kept between
 * calls.
 */
#include "StyleLoadFixtures.h"

#include <cstdio>

namespace tess::test {

std::vector<StoredEvent> blockEvents(const WorkArea& area, uint32_t ofs)
{
    std::vector<StoredEvent> out;
    const uint8_t* p = area.data() + ofs;
    // Big-endian length of the data after the 8-byte chunk head; the id in the first four bytes is
    // not checked.
    const uint32_t length = uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
    const uint8_t* q = p + 8;
    const uint8_t* end = q + length;
    uint32_t tick = 0;
    uint8_t status = 0;
    while (q < end) {
        uint32_t d = 0;
        // Variable-length delta, seven bits a byte while the top bit is set: 0x83 0x60 gives 3 *
        // 128 + 96 = 480.
        do
            d = d << 7 | (*q & 0x7Fu);
        while (*q++ & 0x80);
        tick += d;
        StoredEvent e{tick, {}};
        // A byte below 0x80 is already data, so the previous status stays in force and q does not
        // move.
        if (*q >= 0x80)
            status = *q++;
        e.bytes.push_back(status);
        if (status == 0xFF) {
            e.bytes.push_back(*q++);
            const uint8_t n = *q++;
            e.bytes.push_back(n);
            e.bytes.insert(e.bytes.end(), q, q + n);
            q += n;
        } else if (status == 0xF0) {
            const uint8_t n = *q++;
            e.bytes.push_back(n);
            e.bytes.insert(e.bytes.end(), q, q + n);
            q += n;
        } else {
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            e.bytes.insert(e.bytes.end(), q, q + n);
            q += n;
        }
        out.push_back(e);
    }
    return out;
}

std::vector<std::string> noteLines(const std::vector<StoredEvent>& events)
{
    std::vector<std::string> out;
    for (const StoredEvent& e : events) {
        const uint8_t hi = e.bytes[0] & 0xF0;
        if (hi != 0x80 && hi != 0x90)
            continue;
        char buf[48];
        std::snprintf(buf, sizeof buf, "%u %02X %u %u", e.tick, e.bytes[0], e.bytes[1], e.bytes[2]);
        out.emplace_back(buf);
    }
    return out;
}

Bytes be32Bytes(uint32_t v)
{
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

Bytes chunk(std::string_view id, const Bytes& body)
{
    Bytes out(id.begin(), id.end());
    const Bytes len = be32Bytes(uint32_t(body.size()));
    out.insert(out.end(), len.begin(), len.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes cseg(std::string_view names, const std::vector<Bytes>& tables)
{
    Bytes body = chunk("Sdec", Bytes(names.begin(), names.end()));
    for (const Bytes& t : tables)
        body.insert(body.end(), t.begin(), t.end());
    return chunk("CSEG", body);
}

Bytes ctb2(uint8_t src, uint8_t dst, const uint8_t range[6])
{
    // These 22 bytes plus three copies of the six range bytes make 40; resize fills up to 57 with
    // zeros.
    Bytes body{src, 'T', 'e', 's', 't', ' ', ' ', ' ', ' ', dst, 0, 0x0F, 0xFF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2,
               0, 127};
    for (int r = 0; r < 3; ++r)
        body.insert(body.end(), range, range + 6);
    body.resize(57, 0);
    return chunk("Ctb2", body);
}

} // namespace tess::test
