/*
 * Builds the SysEx requests and takes the replies apart, working only on buffers the caller
 * supplies. MIDI data bytes carry 7 bits, so names and file data are packed, and numbers travel as
 * 7-bit groups, highest first. The build functions chain a MessageWriter that remembers an
 * overflow, so only finish has to report it, as length 0, which runRequest turns into malformed.
 * For replies, recogniseReply tries the forms the caller accepts in a fixed order and fills a
 * ReplyValue whose payload points into the message, so it is good only as long as that message.
 */
#include "transfer/TransferMessages.h"

#include <algorithm>

namespace tess {

namespace {

constexpr uint8_t kRequestByte2 = 0x50;
constexpr uint8_t kEndOfExclusive = 0xF7;

// Bytes 3-6 of the forms recognised by their middle bytes.
constexpr uint8_t kAcknowledgement[] = {0x00, 0x05, 0x7F, 0x01};
constexpr uint8_t kKeepWaiting[] = {0x00, 0x00, 0x05, 0x02};

bool hasAt(const uint8_t* message, size_t length, size_t at, const uint8_t* bytes, size_t n)
{
    return length >= at + n && std::equal(bytes, bytes + n, message + at);
}

// The value and payload after a non-zero code at byte 7: count m at byte 8,
// m groups, a 14-bit payload length, the payload. Everything must lie inside
// the message and the payload must fit the channel's buffer.
bool readValue(const uint8_t* message, size_t length, ReplyValue& out)
{
    // The caller makes sure that byte 7 exists. Code 0 carries no value, so the zeros stand.
    out = ReplyValue{};
    if (message[7] == 0)
        return true;
    // The zeros used for a short message keep these reads inside it; the test below then rejects
    // it. With m = 1 and no payload, the value is byte 9 and the payload length bytes 10 and 11,
    // so 12 bytes are needed.
    const size_t m = length < 9 ? 0 : message[8] & 0x7Fu;
    const uint32_t payload = length < 11 + m ? 0 : read14(message + 9 + m);
    if (length < 11 + m || payload > kMessageBufferSize || length < 11 + m + payload ||
        !readGroups(message + 9, m, kGroups64, out.value))
        return false;
    out.payload = message + 11 + m;
    out.payloadLength = payload;
    return true;
}

} // namespace

// Each group of up to 7 bytes becomes a prefix holding their top bits, first byte at bit 6, then
// the low 7 bits of each. 80 01 FF gives 50 00 01 7F. The output needs one byte more per group
// started.
size_t pack(const uint8_t* in, size_t n, uint8_t* out)
{
    size_t o = 0;
    for (size_t start = 0; start < n; start += 7) {
        const size_t k = std::min<size_t>(7, n - start);
        uint8_t prefix = 0;
        for (size_t j = 0; j < k; ++j) {
            prefix = static_cast<uint8_t>(prefix | ((in[start + j] >> 7) << (6 - j)));
            out[o + 1 + j] = in[start + j] & 0x7F;
        }
        out[o] = prefix;
        o += k + 1;
    }
    return o;
}

// Reverses pack: 50 00 01 7F gives 80 01 FF again. A last group that is only a prefix adds
// nothing.
size_t unpack(const uint8_t* in, size_t n, uint8_t* out)
{
    size_t o = 0;
    for (size_t start = 0; start < n; start += 8) {
        const size_t g = std::min<size_t>(8, n - start);
        const uint8_t prefix = in[start];
        // The received byte is taken whole: only bit 7 is ORed in.
        for (size_t j = 1; j < g; ++j)
            out[o++] = static_cast<uint8_t>(in[start + j] | (((prefix >> (7 - j)) & 1u) << 7));
    }
    return o;
}

std::string unpackText(const uint8_t* packed, size_t n)
{
    uint8_t buffer[kMaxPackedText + 16];
    // Unpacking never yields more bytes than it reads, so this bound keeps it inside the stack
    // buffer.
    if (n > kMaxPackedText)
        return {};
    const size_t length = unpack(packed, n, buffer);
    const uint8_t* end = std::find(buffer, buffer + length, uint8_t{0});
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(end - buffer));
}

// Groups come highest first: 01 10 gives 1 * 128 + 16 = 144, and a count of 0 gives 0. The caller
// checks beforehand that count bytes are there.
bool readGroups(const uint8_t* p, size_t count, size_t maxGroups, uint64_t& value)
{
    value = 0;
    if (count > maxGroups)
        return false;
    for (size_t i = 0; i < count; ++i)
        value = value * 128u + p[i];
    return true;
}

// A byte that does not fit is dropped and the overflow noted, so a chain can run on without
// checks.
MessageWriter& MessageWriter::byte(uint8_t b)
{
    if (m_length < m_out.size())
        m_out[m_length++] = b;
    else
        m_overflow = true;
    return *this;
}

MessageWriter& MessageWriter::header(uint8_t byte3)
{
    return byte(0xF0).byte(kMakerId).byte(kRequestByte2).byte(byte3);
}

// 300 goes out as 02 2C. A value of 16384 or more needs a third group and counts as overflow.
MessageWriter& MessageWriter::length14(size_t value)
{
    if (value >= (1u << 14))
        m_overflow = true;
    return byte(static_cast<uint8_t>((value >> 7) & 0x7F)).byte(static_cast<uint8_t>(value & 0x7F));
}

MessageWriter& MessageWriter::nameBlock(std::string_view text)
{
    const size_t raw = text.size() + 1;
    const size_t packed = packedLength(raw);
    length14(packed);
    // Room for the packed name and the F7 after it.
    if (m_overflow || m_out.size() - m_length < packed + 1) {
        // pack writes straight into the buffer without the bounds check in byte, so the room has
        // to be certain before the loop starts.
        m_overflow = true;
        return *this;
    }
    uint8_t group[7];
    size_t done = 0;
    // Packed group by group straight into the message, the zero included.
    while (done < raw) {
        // Full groups of 7 make this equal to packing the whole name at once: 7 characters and the
        // zero take 8 + 2 = 10 bytes.
        const size_t k = std::min<size_t>(7, raw - done);
        for (size_t j = 0; j < k; ++j)
            group[j] = done + j < text.size() ? static_cast<uint8_t>(text[done + j]) : 0;
        m_length += pack(group, k, m_out.data() + m_length);
        done += k;
    }
    return *this;
}

size_t MessageWriter::finish()
{
    byte(kEndOfExclusive);
    return m_overflow ? 0 : m_length;
}

size_t buildQuery(std::span<uint8_t> out, uint8_t cmd)
{
    return MessageWriter(out).header(0x00).byte(group::kInstrument).byte(cmd).byte(0x01).finish();
}

size_t buildModeSet(std::span<uint8_t> out, bool on)
{
    return MessageWriter(out)
        .header(0x00)
        .byte(group::kInstrument)
        .byte(command::kMode)
        .byte(0x00)
        .byte(on ? 0x01 : 0x00)
        .finish();
}

size_t buildFileRequest(std::span<uint8_t> out, uint8_t cmd, uint8_t parameter)
{
    // Drive numbers and indexes travel as one data byte.
    return MessageWriter(out)
        .header(0x00)
        .byte(group::kFile)
        .byte(cmd)
        .byte(0x00)
        .byte(parameter & 0x7F)
        .finish();
}

size_t buildFindFirst(std::span<uint8_t> out, std::string_view pattern)
{
    return MessageWriter(out)
        .header(0x00)
        .byte(group::kFile)
        .byte(command::kFindFirst)
        .byte(0x00)
        .byte(0x3F)
        .nameBlock(pattern)
        .finish();
}

size_t buildFindNext(std::span<uint8_t> out)
{
    return MessageWriter(out).header(0x00).byte(group::kFile).byte(command::kFindNext).byte(0x00).finish();
}

size_t buildDeleteFile(std::span<uint8_t> out, std::string_view path)
{
    return MessageWriter(out)
        .header(0x00)
        .byte(group::kFile)
        .byte(command::kDelete)
        .byte(0x00)
        .byte(0x00)
        .nameBlock(path)
        .finish();
}

size_t buildWriteHeader(std::span<uint8_t> out, uint32_t size, std::string_view path)
{
    MessageWriter w(out);
    w.header(0x00).byte(group::kWriteHeader).byte(0x01).byte(0x00).byte(0x05);
    // Five groups of 7 bits hold all 32 bits of the size; 1000 goes out as 00 00 00 07 68.
    for (int shift = 28; shift >= 0; shift -= 7)
        w.byte(static_cast<uint8_t>((size >> shift) & 0x7F));
    // A 32-bit zero, packed: five zero bytes after their length.
    w.byte(0x05);
    for (int i = 0; i < 5; ++i)
        w.byte(0x00);
    return w.nameBlock(path).finish();
}

size_t buildDataBlock(std::span<uint8_t> out, uint32_t number, const uint8_t* data, size_t n)
{
    MessageWriter w(out);
    // The length counts the three fixed bytes and the data, but not the checksum or F7. The data
    // must already be packed, as writeFile does, since it is written unmasked. The block number
    // wraps to 0 after 127.
    w.header(0x01).length14(n + 3);
    const uint8_t fixed[] = {0x02, 0x02, static_cast<uint8_t>(number & 0x7F)};
    unsigned sum = 0;
    for (uint8_t b : fixed) {
        w.byte(b);
        sum += b;
    }
    for (size_t i = 0; i < n; ++i) {
        w.byte(data[i]);
        sum += data[i];
    }
    // The checksum brings the low 7 bits of the sum to zero: block 1 with data 10 20 sums to 53,
    // so it is 75, making 128.
    return w.byte(static_cast<uint8_t>((0u - sum) & 0x7F)).finish();
}

size_t buildEndOfData(std::span<uint8_t> out)
{
    return MessageWriter(out).header(0x00).byte(group::kTransfer).byte(0x02).finish();
}

bool isKeepWaiting(const uint8_t* message, size_t length)
{
    return length >= 7 && hasAt(message, length, 3, kKeepWaiting, sizeof kKeepWaiting);
}

int32_t recogniseReply(const uint8_t* request, const uint8_t* message, size_t length, unsigned forms,
                       ReplyValue& value)
{
    value = ReplyValue{};
    if ((forms & kFormAcknowledgement) && hasAt(message, length, 3, kAcknowledgement, sizeof kAcknowledgement)) {
        if (length < 8 || !readValue(message, length, value))
            return protocol::kMalformed;
        const uint8_t code = message[7];
        if (code == 0)
            return protocol::kSuccess;
        if (code == 1)
            return protocol::kRefused;
        // Codes 2 to 5 are passed on unchanged as the result.
        return code <= 5 ? code : protocol::kMalformed;
    }
    if ((forms & kFormModeError) && length >= 7 && message[3] == request[3] && message[4] == request[4] &&
        message[5] == 0x7F && message[6] == 0x03) {
        if (length < 8 || !readValue(message, length, value))
            return protocol::kMalformed;
        return message[7] == 1 ? protocol::kRefused : protocol::kSuccess;
    }
    if ((forms & kFormTransferStatus) && length >= 5 && message[3] == 0x00 && message[4] == group::kTransfer) {
        // The state byte itself must be there.
        if (length < 6 || message[5] > 5)
            return protocol::kMalformed;
        // States 0 to 5 map to consecutive results, state 0 being kReady.
        return message[5] + protocol::kReady;
    }
    if ((forms & kFormNormal) && length >= 7) {
        // A normal reply repeats the request's first six bytes, followed by a type byte that
        // depends on the request's group.
        const uint8_t type = request[4] == group::kInstrument ? 0x02 : 0x01;
        if (std::equal(request, request + 6, message) && message[6] == type)
            return protocol::kSuccess;
    }
    return protocol::kMalformed;
}

} // namespace tess
