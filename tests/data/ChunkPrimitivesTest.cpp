// Variable-length quantities, big-endian integers and the chunk-ID table.
#include "model/CChunkBase.h"
#include "support/SmfBuilder.h"

#include <gtest/gtest.h>

namespace tess::test {
namespace {

TEST(ChunkPrimitives, VarLenReadsAndWritesByTable)
{
    struct Case {
        Bytes bytes;
        Result code;
        uint32_t value;
        uint32_t pos;
    };
    // Each byte carries seven bits, highest first, and a set top bit announces another byte: 0x81
    // 0x80 0x80 0x00 is 1 << 21. Bits beyond 32 are lost without an error. When the input runs
    // out, the position stays where reading stopped, 2 for the two 0xFF bytes.
    const Case reads[] = {
        {{0x00}, kOk, 0, 1},
        {{0x81, 0x80, 0x80, 0x00}, kOk, 0x200000, 4},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, kOk, 0xFFFFFFFF, 5},
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x00}, kOk, 0, 6}, // the leading bit falls off
        {{0xFF, 0xFF}, 0x80000002, 0, 2},
        {{}, 0x80000002, 0, 0},
    };
    for (const auto& c : reads) {
        uint32_t pos = 0, value = 123;
        // An empty vector may return a null pointer, so a real address stands in and the case
        // tests the missing length alone.
        const uint8_t dummy = 0;
        const uint8_t* data = c.bytes.empty() ? &dummy : c.bytes.data();
        EXPECT_EQ(CChunkBase::readVarLen(data, uint32_t(c.bytes.size()), &pos, &value), c.code);
        if (c.code == kOk) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_EQ(pos, c.pos);
    }

    // The writer uses as few bytes as it can: 0x7F fits in one, 0x80 needs two. The largest value
    // starts with 0x8F because just four bits remain for the fifth group.
    const std::pair<uint32_t, Bytes> writes[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0x81, 0x80, 0x80, 0x80, 0x00}},
        {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& [value, bytes] : writes) {
        Bytes out;
        EXPECT_EQ(CChunkBase::appendVarLen(out, value), kOk);
        EXPECT_EQ(out, bytes) << std::hex << value;
        EXPECT_EQ(vlq(value), bytes) << "test builder agrees, " << std::hex << value;
        uint32_t pos = 0, back = 0;
        EXPECT_EQ(CChunkBase::readVarLen(out.data(), uint32_t(out.size()), &pos, &back), tess::kOk);
        EXPECT_EQ(back, value);
    }
}

TEST(ChunkPrimitives, ReadersNeverPassTheEnd)
{
    const Bytes three = {1, 2, 3};
    uint32_t pos = 0, u32 = 9;
    // Unlike a cut-off variable-length read, this failure leaves the position at 0; the output is
    // cleared from 9 to 0.
    EXPECT_EQ(CChunkBase::readU32(three.data(), 3, &pos, &u32), 0x80000002u);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(u32, 0u);
    uint8_t byte = 9;
    pos = 3;
    EXPECT_EQ(CChunkBase::readByte(three.data(), 3, &pos, &byte), 0x80000002u);
    // The null check comes first: no byte is left at this position either, yet the code is the one
    // for a null pointer.
    EXPECT_EQ(CChunkBase::readByte(nullptr, 3, &pos, &byte), 0x80000001u);

    const Bytes be = {0x12, 0x34, 0x56, 0x78};
    pos = 0;
    EXPECT_EQ(CChunkBase::readU32(be.data(), 4, &pos, &u32), kOk);
    EXPECT_EQ(u32, 0x12345678u);

    Bytes buf(6, 0);
    EXPECT_EQ(CChunkBase::writeU32At(buf.data(), 6, 2, 0xA1B2C3D4), kOk);
    EXPECT_EQ(buf, (Bytes{0, 0, 0xA1, 0xB2, 0xC3, 0xD4}));
    // Four bytes from offset 3 would end at 7, one past the buffer; offset 2 above just fits.
    EXPECT_EQ(CChunkBase::writeU32At(buf.data(), 6, 3, 0), 0x80000002u);
    // In 32 bits the sum is 2, which a plain "offset + 4 <= size" test would accept.
    EXPECT_EQ(CChunkBase::writeU32At(buf.data(), 6, 0xFFFFFFFE, 0), 0x80000002u) << "offset + 4 wraps";
    EXPECT_EQ(CChunkBase::writeU32At(nullptr, 6, 0, 0), 0x80000001u);
}

TEST(ChunkPrimitives, ChunkIdTable)
{
    struct Case {
        const char* id;
        uint8_t code;
    };
    const Case table[] = {{"MThd", 1}, {"MTrk", 2}, {"CASM", 4}, {"CSEG", 5}, {"Ctb2", 18},
                          {"AASM", 20}, {"RIFF", 39}, {"fmt ", 40}, {"data", 41}};
    for (const auto& c : table) {
        // IDs are exactly four bytes without a terminator, and the blank in "fmt " is part of the
        // ID.
        const Bytes bytes(c.id, c.id + 4);
        uint32_t pos = 0;
        uint8_t code = 0;
        EXPECT_EQ(CChunkBase::readChunkId(bytes.data(), 4, &pos, &code), kOk) << c.id;
        EXPECT_EQ(code, c.code) << c.id;
        EXPECT_EQ(pos, 4u);
        EXPECT_TRUE(CChunkBase::isChunkId(bytes.data(), 4, c.code));
        Bytes out;
        EXPECT_EQ(CChunkBase::appendChunkId(out, c.code), kOk);
        EXPECT_EQ(out, bytes);
    }
    const Bytes unknown = {'m', 't', 'h', 'd'};
    uint32_t pos = 0;
    uint8_t code = 0;
    // Matching is case-sensitive. An unknown ID sets the code to 255 and leaves the position on
    // the ID.
    EXPECT_EQ(CChunkBase::readChunkId(unknown.data(), 4, &pos, &code), 0x80000003u);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(CChunkBase::readChunkId(unknown.data(), 3, &pos, &code), 0x80000002u);
    EXPECT_FALSE(CChunkBase::isChunkId(unknown.data(), 4, 1));
    EXPECT_FALSE(CChunkBase::isChunkId(Bytes{'M', 'T', 'h', 'd'}.data(), 3, 1));
    Bytes out;
    // 255 and the unassigned code 3 fail with different results, and neither adds a byte to the
    // output.
    EXPECT_EQ(CChunkBase::appendChunkId(out, 255), 0x80000001u);
    EXPECT_EQ(CChunkBase::appendChunkId(out, 3), 0x80000002u);
    EXPECT_TRUE(out.empty());
}

TEST(ChunkPrimitives, HeadChunkIsSixBytes)
{
    struct Case {
        Bytes afterId;
        Result code;
    };
    // Reading starts behind the ID: a length of 6, then format, track count and division, where
    // 0x01E0 is 480. A longer length is refused even if its bytes are present. A body cut short
    // gives the same code, an incomplete length field a different one.
    const Case cases[] = {
        {{0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}, kOk},
        {{0, 0, 0, 7, 0, 1, 0, 2, 0x01, 0xE0, 0}, 0x80000003},
        {{0, 0, 0, 6, 0, 1, 0, 2, 0x01}, 0x80000003},
        {{0, 0, 0}, 0x80000022},
    };
    for (const auto& c : cases) {
        CHead head;
        uint32_t pos = 0;
        EXPECT_EQ(CChunkBase::readHeadChunk(c.afterId.data(), uint32_t(c.afterId.size()), &pos, &head), c.code);
        if (c.code == kOk) {
            EXPECT_EQ(head.getFormat(), 1);
            EXPECT_EQ(head.getTrackCount(), 2);
            EXPECT_EQ(head.getDivision(), 480);
            // Four length bytes and six body bytes have been consumed.
            EXPECT_EQ(pos, 10u);
        }
    }
}

} // namespace
} // namespace tess::test
