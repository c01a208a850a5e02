// The transfer messages byte by byte: packing, requests, replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "transfer/TransferMessages.h"

namespace tess::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t ID = kMakerId;

// The buffer is sized by packedLength() and pack() must then report that same count, so each call
// also checks that the two agree. A size that came out too small would let pack() write past the
// end.
Bytes packBytes(const Bytes& in)
{
    Bytes out(packedLength(in.size()));
    EXPECT_EQ(pack(in.data(), in.size(), out.data()), out.size());
    return out;
}

// The same cross-check for the way back: unpackedLength() sizes the buffer and unpack() must fill
// exactly that many bytes.
Bytes unpackBytes(const Bytes& in)
{
    Bytes out(unpackedLength(in.size()));
    EXPECT_EQ(unpack(in.data(), in.size(), out.data()), out.size());
    return out;
}

// Hands the builder a span over a full-size buffer and trims the buffer to the length it returns.
// A builder that refuses by returning 0 therefore yields an empty message, which the overflow
// check on data blocks relies on.
template <class Build>
Bytes built(Build build)
{
    Bytes buffer(kMessageBufferSize);
    buffer.resize(build(std::span<uint8_t>(buffer)));
    return buffer;
}

TEST(TransferMessages, PackingGoldens)
{
    // Only the second byte, 0xC2, has its high bit set. It goes out as 0x42 and its bit moves to
    // bit 5 of the prefix, giving 0x20.
    EXPECT_EQ(packBytes({0x41, 0xC2, 0x03}), (Bytes{0x20, 0x41, 0x42, 0x03}));
    EXPECT_EQ(unpackBytes({0x20, 0x41, 0x42, 0x03}), (Bytes{0x41, 0xC2, 0x03}));
    // Every high bit lands in its own prefix bit, first byte in bit 6.
    EXPECT_EQ(packBytes(Bytes(7, 0x80)), (Bytes{0x7F, 0, 0, 0, 0, 0, 0, 0}));
    // The eighth byte opens a second group with a prefix of its own, where the first byte again
    // owns bit 6: hence 0x40, 0x7F at the end.
    EXPECT_EQ(packBytes({0x80, 0, 0, 0, 0, 0, 0, 0xFF}), (Bytes{0x40, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x7F}));
    // Each started group of seven costs one extra byte. 204800 bytes are 29257 full groups and one
    // byte over, so 29257 * 8 + 2 = 234058.
    const struct {
        size_t in, out;
    } lengths[] = {{7, 8}, {8, 10}, {0, 0}, {1, 2}, {14, 16}, {204800, 234058}};
    for (const auto& l : lengths) {
        EXPECT_EQ(packedLength(l.in), l.out) << l.in;
        EXPECT_EQ(packBytes(Bytes(l.in, 0x55)).size(), l.out) << l.in;
        EXPECT_EQ(unpackedLength(l.out), l.in) << l.in;
    }
    // A lone packed byte yields nothing; the received byte is not masked.
    EXPECT_EQ(unpackBytes({0x7F}), Bytes{});
    EXPECT_EQ(unpackBytes({0x00, 0x85}), Bytes{0x85});
}

TEST(TransferMessages, TwoHundredKilobytesRoundTrip)
{
    Bytes file(204800);
    // The fixed seed gives the same file on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (auto& b : file)
        b = static_cast<uint8_t>(random());
    const Bytes packed = packBytes(file);
    // Inside a system exclusive message a byte of 0x80 or more would be read as a status byte, so
    // no packed byte may have its high bit set. ASSERT stops at the first bad byte instead of
    // reporting thousands.
    for (uint8_t b : packed)
        ASSERT_LT(b, 0x80);
    EXPECT_EQ(unpackBytes(packed), file);
}

// The messages are built while the table is initialised, so the loop only compares. Mode query and
// mode setting share group 0 and command 1: byte 6 tells them apart, 1 for a query and 0 for a
// setting, which then carries the new mode in byte 7.
TEST(TransferMessages, RequestGoldens)
{
    const struct {
        const char* what;
        Bytes bytes;
        Bytes expected;
    } cases[] = {
        {"status", built([](auto o) { return buildQuery(o, command::kStatus); }), {0xF0, ID, 0x50, 0, 0, 0, 1, 0xF7}},
        {"capability", built([](auto o) { return buildQuery(o, command::kCapability); }),
         {0xF0, ID, 0x50, 0, 0, 2, 1, 0xF7}},
        {"name list", built([](auto o) { return buildQuery(o, command::kNameList); }),
         {0xF0, ID, 0x50, 0, 0, 6, 1, 0xF7}},
        {"model name", built([](auto o) { return buildQuery(o, command::kModelName); }),
         {0xF0, ID, 0x50, 0, 0, 7, 1, 0xF7}},
        {"mode query", built([](auto o) { return buildQuery(o, command::kMode); }),
         {0xF0, ID, 0x50, 0, 0, 1, 1, 0xF7}},
        {"mode on", built([](auto o) { return buildModeSet(o, true); }), {0xF0, ID, 0x50, 0, 0, 1, 0, 1, 0xF7}},
        {"mode off", built([](auto o) { return buildModeSet(o, false); }), {0xF0, ID, 0x50, 0, 0, 1, 0, 0, 0xF7}},
        {"drive 3", built([](auto o) { return buildFileRequest(o, command::kDriveInfo, 3); }),
         {0xF0, ID, 0x50, 0, 5, 0x0B, 0, 3, 0xF7}},
        {"free space 12", built([](auto o) { return buildFileRequest(o, command::kFreeSpace, 12); }),
         {0xF0, ID, 0x50, 0, 5, 6, 0, 12, 0xF7}},
        {"find next", built([](auto o) { return buildFindNext(o); }), {0xF0, ID, 0x50, 0, 5, 5, 0, 0xF7}},
        {"end of data", built([](auto o) { return buildEndOfData(o); }), {0xF0, ID, 0x50, 0, 3, 2, 0xF7}},
        // A root of three characters and its zero pack to 5 bytes: name block 00 05.
        {"find first", built([](auto o) { return buildFindFirst(o, "0:\\"); }),
         {0xF0, ID, 0x50, 0, 5, 4, 0, 0x3F, 0x00, 0x05, 0x00, '0', ':', '\\', 0x00, 0xF7}},
        {"delete", built([](auto o) { return buildDeleteFile(o, "0:\\"); }),
         {0xF0, ID, 0x50, 0, 5, 1, 0, 0, 0x00, 0x05, 0x00, '0', ':', '\\', 0x00, 0xF7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bytes, c.expected) << c.what;
}

TEST(TransferMessages, WriteHeaderAndDataBlocks)
{
    const Bytes header = built([](auto o) { return buildWriteHeader(o, 204800, "1:\\x"); });
    // 19 fixed bytes, two for the length of the name, six for the packed name (four characters and
    // a zero make five bytes plus one prefix) and the closing F7.
    ASSERT_EQ(header.size(), 19u + 2 + 6 + 1);
    EXPECT_EQ(Bytes(header.begin(), header.begin() + 8), (Bytes{0xF0, ID, 0x50, 0x00, 0x06, 0x01, 0x00, 0x05}));
    // The size in five groups of seven bits, highest first, after the count 05 in byte 7: 12 *
    // 16384 + 64 * 128 + 0 = 204800.
    EXPECT_EQ(Bytes(header.begin() + 8, header.begin() + 13), (Bytes{0x00, 0x00, 0x0C, 0x40, 0x00}));
    // A second number with its own count of five groups, here zero.
    EXPECT_EQ(Bytes(header.begin() + 13, header.begin() + 19), (Bytes{0x05, 0, 0, 0, 0, 0}));
    EXPECT_EQ(unpackText(header.data() + 21, 6), "1:\\x");

    const Bytes data = {1, 2, 3, 4, 5, 6, 7, 0x7F};
    // The data goes in as it is, without packing, so the caller must pass bytes below 0x80. Eight
    // bytes make 19: nine in front, the checksum and F7 behind.
    const Bytes block = built([&](auto o) { return buildDataBlock(o, 0, data.data(), data.size()); });
    ASSERT_EQ(block.size(), 19u);
    // The length 00 0B is 11: the three bytes 02 02 00 and the eight of data, without checksum or
    // F7.
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 9), (Bytes{0xF0, ID, 0x50, 0x01, 0x00, 0x0B, 0x02, 0x02, 0x00}));
    EXPECT_EQ(block.back(), 0xF7);
    // The checksum brings the sum from byte 6 up to and including itself to a multiple of 128.
    // Here 4 + 155 = 159, which leaves 31, so the checksum is 97.
    EXPECT_EQ(std::accumulate(block.begin() + 6, block.begin() + 18, 0u) % 128, 0u);
    EXPECT_LT(block[17], 0x80);
    // Block numbers wrap after 127: the 130th block carries 01.
    const Bytes later = built([&](auto o) { return buildDataBlock(o, 129, data.data(), data.size()); });
    EXPECT_EQ(later[8], 0x01);
    EXPECT_EQ(std::accumulate(later.begin() + 6, later.begin() + 18, 0u) % 128, 0u);
    // A block that would overflow the buffer is refused, never cut.
    const Bytes big(4086, 0);
    // A block adds 11 bytes to its data, so 4085 bytes fill 4096 exactly and 4086 would need 4097.
    EXPECT_EQ(built([&](auto o) { return buildDataBlock(o, 0, big.data(), big.size()); }).size(), 0u);
    EXPECT_EQ(built([&](auto o) { return buildDataBlock(o, 0, big.data(), 4085); }).size(), 4096u);
}

// A reply as our instrument sends it: F0 ID 50 00 <bytes...> F7.
Bytes reply(std::initializer_list<uint8_t> middle)
{
    // Sized once: GCC 12 warns falsely on an insert into a 4-byte vector.
    Bytes m(middle.size() + 5);
    m[0] = 0xF0;
    m[1] = ID;
    m[2] = 0x50;
    // Byte 3 is skipped and keeps the zero it got when the vector was created.
    std::copy(middle.begin(), middle.end(), m.begin() + 4);
    m.back() = 0xF7;
    return m;
}

TEST(TransferMessages, RecogniserTable)
{
    const Bytes fileRequest = {0xF0, ID, 0x50, 0x00, 0x05, 0x06, 0x00, 0x01, 0xF7};
    const Bytes modeRequest = {0xF0, ID, 0x50, 0x00, 0x00, 0x01, 0x00, 0x01, 0xF7};
    const Bytes modeQuery = {0xF0, ID, 0x50, 0x00, 0x00, 0x01, 0x01, 0xF7};
    // The forms are the set of replies the caller accepts at this point. A well-formed reply
    // outside that set gives 10003, as the "not accepted" rows show.
    const unsigned file = kFormAcknowledgement | kFormNormal;
    const unsigned status = kFormAcknowledgement | kFormTransferStatus;
    const unsigned mode = kFormModeError | kFormNormal;
    Bytes longPayload = reply({0x05, 0x7F, 0x01, 0x01, 0x00, 0x20, 0x01});
    // The stated payload length 20 01 is 32 * 128 + 1 = 4097, and as many bytes really follow. The
    // row is thus refused for the size limit and not for an overrun.
    longPayload.insert(longPayload.end() - 1, 4097, 0);
    // Transfer states 0 to 5 map to results 6 to 11, and state 6 is refused. A normal reply must
    // repeat the group and command of its request. Every row that ends in 10003 expects the value
    // 0, even where the value's groups could be read before the fault, as in "ack payload
    // overruns". In "ack 3" the groups 01 02 give 128 + 2 = 130.
    const struct {
        const char* what;
        const Bytes& request;
        unsigned forms;
        Bytes message;
        int32_t result;
        uint64_t value;
    } cases[] = {
        {"ack 0", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x00}), 1, 0},
        {"ack 1", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x01, 0x01, 0x42, 0x00, 0x00}), 10005, 0x42},
        {"ack 3", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x03, 0x02, 0x01, 0x02, 0x00, 0x00}), 3, 130},
        {"ack 7", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x07, 0x00, 0x00, 0x00}), 10003, 0},
        {"ack from any 5n", fileRequest, file, {0xF0, ID, 0x5A, 0x00, 0x05, 0x7F, 0x01, 0x00, 0xF7}, 1, 0},
        {"ack value overruns", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x01, 0x05, 0x01}), 10003, 0},
        {"ack payload overruns", fileRequest, file, reply({0x05, 0x7F, 0x01, 0x01, 0x01, 0x01, 0x00, 0x09, 1}),
         10003, 0},
        {"ack value of 11 groups", fileRequest, file,
         reply({0x05, 0x7F, 0x01, 0x01, 0x0B, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}), 10003, 0},
        {"ack payload over 4096", fileRequest, file, longPayload, 10003, 0},
        {"ack without its code", fileRequest, file, {0xF0, ID, 0x50, 0x00, 0x05, 0x7F, 0x01}, 10003, 0},
        {"ack of 8 bytes", fileRequest, file, {0xF0, ID, 0x50, 0x00, 0x05, 0x7F, 0x01, 0x00}, 1, 0},
        {"ack not accepted", modeQuery, kFormNormal, reply({0x05, 0x7F, 0x01, 0x00}), 10003, 0},
        {"normal file reply", fileRequest, file, reply({0x05, 0x06, 0x01, 0x01, 0x05}), 1, 0},
        {"wrong reply type", fileRequest, file, reply({0x05, 0x06, 0x02, 0x01, 0x05}), 10003, 0},
        {"other command", fileRequest, file, reply({0x05, 0x0B, 0x01, 0x01, 0x05}), 10003, 0},
        {"too short", fileRequest, file, {0xF0, ID, 0x50, 0x00, 0x05, 0xF7}, 10003, 0},
        {"status 0", fileRequest, status, reply({0x03, 0x00}), 6, 0},
        {"status 3", fileRequest, status, reply({0x03, 0x03}), 9, 0},
        {"status 5", fileRequest, status, reply({0x03, 0x05}), 11, 0},
        {"status 6", fileRequest, status, reply({0x03, 0x06}), 10003, 0},
        {"status without its state", fileRequest, status, {0xF0, ID, 0x50, 0x00, 0x03}, 10003, 0},
        {"status of 6 bytes", fileRequest, status, {0xF0, ID, 0x50, 0x00, 0x03, 0x01}, 7, 0},
        {"status not accepted", fileRequest, file, reply({0x03, 0x00}), 10003, 0},
        {"mode error 1", modeRequest, mode, reply({0x00, 0x7F, 0x03, 0x01, 0x01, 0x11, 0x00, 0x00}), 10005, 0x11},
        {"mode error 2", modeRequest, mode, reply({0x00, 0x7F, 0x03, 0x02, 0x01, 0x11, 0x00, 0x00}), 1, 0x11},
        {"mode reply after a mode setting", modeRequest, mode, reply({0x00, 0x01, 0x02, 0x01}), 1, 0},
        {"mode error with a short value", modeRequest, mode, reply({0x00, 0x7F, 0x03, 0x01, 0x02, 0x11}), 10003, 0},
    };
    for (const auto& c : cases) {
        // Fresh for each row, so a value left by the row before cannot pass for this one's.
        ReplyValue value;
        EXPECT_EQ(recogniseReply(c.request.data(), c.message.data(), c.message.size(), c.forms, value), c.result)
            << c.what;
        EXPECT_EQ(value.value, c.value) << c.what;
    }
    // The payload follows the value's groups.
    const Bytes withPayload = reply({0x05, 0x7F, 0x01, 0x01, 0x02, 0x00, 0x42, 0x00, 0x02, 0x11, 0x22});
    ReplyValue value;
    ASSERT_EQ(recogniseReply(fileRequest.data(), withPayload.data(), withPayload.size(), file, value), 10005);
    EXPECT_EQ(value.value, 0x42u);
    // ASSERT, because the next line reads two bytes through the payload pointer.
    ASSERT_EQ(value.payloadLength, 2u);
    EXPECT_EQ(Bytes(value.payload, value.payload + 2), (Bytes{0x11, 0x22}));
    EXPECT_TRUE(isKeepWaiting(reply({0x00, 0x05, 0x02}).data(), 8));
    // The length 6 leaves out the closing F7, so the message stops right after its command byte
    // and must not count as a notice.
    EXPECT_FALSE(isKeepWaiting(reply({0x00, 0x05}).data(), 6));
}

// The limit is on the number of groups, not on the value: five for 32 bits and ten for 64. A
// leading 1 followed by four zero groups is 1 shifted by 4 * 7 = 28 bits.
TEST(TransferMessages, GroupCountsWiderThanTheirFieldAreRefused)
{
    const Bytes groups = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    uint64_t value = 0;
    EXPECT_TRUE(readGroups(groups.data(), 5, kGroups32, value));
    EXPECT_EQ(value, uint64_t{1} << 28);
    EXPECT_FALSE(readGroups(groups.data(), 6, kGroups32, value));
    // Starts past the leading 1 so that exactly ten groups remain. The next call takes all eleven
    // and is refused.
    EXPECT_TRUE(readGroups(groups.data() + 1, 10, kGroups64, value));
    EXPECT_FALSE(readGroups(groups.data(), 11, kGroups64, value));
}

} // namespace
} // namespace tess::test
