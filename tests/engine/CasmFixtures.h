#pragma once
// Hand-built "CASM" chunks for the codec and style-file tests.
#include "support/SmfBuilder.h"

#include <cstdint>
#include <string_view>

namespace tess::test {

inline Bytes textBytes(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The 20 bytes shared by both table forms.
inline Bytes ctabCommon(uint8_t srcCh, uint8_t dstCh)
{
    Bytes b{srcCh};
    const Bytes name = textBytes("Bass    ");
    b.insert(b.end(), name.begin(), name.end());
    const Bytes rest{dstCh, 0x00, 0x0F, 0xFF, 0x1F, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x08};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// "Ctab" body: common, one range, the special tail.
inline Bytes ctabBody(uint8_t srcCh, const Bytes& tail = {0x00})
{
    return cat(cat(ctabCommon(srcCh, 0x0A), {0x02, 0x00, 0x07, 0x1C, 0x5A, 0x01}), tail);
}

// "Ctb2" body: common, middle bounds, three ranges, ext bytes, the tail.
inline Bytes ctb2Body(uint8_t srcCh, const Bytes& tail = {0x00})
{
    Bytes b = cat(ctabCommon(srcCh, 0x0B), {0x30, 0x5F});
    b = cat(b, {0x01, 0x02, 0x07, 0x00, 0x2F, 0x00});
    b = cat(b, {0x03, 0x04, 0x07, 0x30, 0x5F, 0x01});
    b = cat(b, {0x05, 0x06, 0x07, 0x60, 0x7F, 0x02});
    b = cat(b, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    return cat(b, tail);
}

inline Bytes chunk(std::string_view id, const Bytes& body)
{
    return SmfBuilder().chunk(id, body).bytes();
}

} // namespace tess::test
