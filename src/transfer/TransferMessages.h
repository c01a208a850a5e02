#pragma once
// The file-transfer messages exchanged with the instrument, byte by byte:
// 7-bit numbers, the 8-to-7 packing that carries names and file data, the
// requests we send and the recognition of the replies. Pure functions over
// caller-owned buffers: nothing here allocates or keeps state.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tess {

// The maker byte of every message and of the receive filter. 7D is the MIDI
// ID set aside for non-commercial use, so no product's messages are taken
// for ours.
inline constexpr uint8_t kMakerId = 0x7D;
// The channel's request buffer and the largest reply payload it keeps.
inline constexpr size_t kMessageBufferSize = 4096;

// Protocol results of every wait and every internal operation.
namespace protocol {
inline constexpr int32_t kSuccess = 1;
inline constexpr int32_t kReady = 6;     // transfer status 0
inline constexpr int32_t kComplete = 9;  // transfer status 3
inline constexpr int32_t kCancelled = 10001;
inline constexpr int32_t kNoReply = 10002;
inline constexpr int32_t kMalformed = 10003;
inline constexpr int32_t kModeNotOn = 10004;
inline constexpr int32_t kRefused = 10005;
inline constexpr int32_t kNotReady = 10009;
} // namespace protocol

// Message groups (byte 4) and the request types (byte 6).
namespace group {
inline constexpr uint8_t kInstrument = 0x00;
inline constexpr uint8_t kTransfer = 0x03;
inline constexpr uint8_t kFile = 0x05;
inline constexpr uint8_t kWriteHeader = 0x06;
} // namespace group

// Packed length of n bytes: n + ceil(n / 7).
constexpr size_t packedLength(size_t n)
{
    return n + (n + 6) / 7;
}
// Unpacked length of a packed stream of n bytes (a lone last byte gives nothing).
constexpr size_t unpackedLength(size_t n)
{
    return n - (n + 7) / 8;
}
// out must hold packedLength(n) / unpackedLength(n) bytes; both return that length.
size_t pack(const uint8_t* in, size_t n, uint8_t* out);
size_t unpack(const uint8_t* in, size_t n, uint8_t* out);
// A packed name (at most kMaxPackedText bytes) as text, cut at its zero.
inline constexpr size_t kMaxPackedText = 1024;
std::string unpackText(const uint8_t* packed, size_t n);

// A count-prefixed 7-bit number: `count` groups at p, most significant first.
// False when count exceeds maxGroups (5 for a 32-bit field, 10 for 64 bits).
[[nodiscard]] bool readGroups(const uint8_t* p, size_t count, size_t maxGroups, uint64_t& value);
inline constexpr size_t kGroups32 = 5;
inline constexpr size_t kGroups64 = 10;
// Two bytes, high group first.
constexpr uint32_t read14(const uint8_t* p)
{
    return static_cast<uint32_t>((p[0] & 0x7F) << 7 | (p[1] & 0x7F));
}

// Builds one message into a fixed buffer; a message that does not fit gives 0.
class MessageWriter {
public:
    explicit MessageWriter(std::span<uint8_t> out) : m_out(out) {}
    MessageWriter& byte(uint8_t b);
    MessageWriter& header(uint8_t byte3); // F0 ID 50 byte3
    MessageWriter& length14(size_t value);
    // The text with its terminating zero, packed, after its packed length.
    MessageWriter& nameBlock(std::string_view text);
    // Appends F7; the message length, or 0 when it overflowed.
    size_t finish();

private:
    std::span<uint8_t> m_out;
    size_t m_length = 0;
    bool m_overflow = false;
};

// Requests. Each returns the message length in out, 0 when it does not fit.
size_t buildQuery(std::span<uint8_t> out, uint8_t command);   // F0 ID 50 00 00 cmd 01 F7
size_t buildModeSet(std::span<uint8_t> out, bool on);
size_t buildFileRequest(std::span<uint8_t> out, uint8_t command, uint8_t parameter); // group 05
size_t buildFindFirst(std::span<uint8_t> out, std::string_view pattern);
size_t buildFindNext(std::span<uint8_t> out);
size_t buildDeleteFile(std::span<uint8_t> out, std::string_view path);
size_t buildWriteHeader(std::span<uint8_t> out, uint32_t size, std::string_view path);
size_t buildDataBlock(std::span<uint8_t> out, uint32_t number, const uint8_t* data, size_t n);
size_t buildEndOfData(std::span<uint8_t> out);

// Commands of the instrument group and the file group.
namespace command {
inline constexpr uint8_t kStatus = 0x00;
inline constexpr uint8_t kMode = 0x01;
inline constexpr uint8_t kCapability = 0x02;
inline constexpr uint8_t kNameList = 0x06;
inline constexpr uint8_t kModelName = 0x07;
inline constexpr uint8_t kDelete = 0x01;
inline constexpr uint8_t kFindFirst = 0x04;
inline constexpr uint8_t kFindNext = 0x05;
inline constexpr uint8_t kFreeSpace = 0x06;
inline constexpr uint8_t kDriveInfo = 0x0B;
} // namespace command

// Reply forms a wait accepts.
enum ReplyForm : unsigned {
    kFormNormal = 1u,
    kFormAcknowledgement = 2u,
    kFormModeError = 4u,
    kFormTransferStatus = 8u,
};

// Value and payload of an acknowledgement or mode error reply (code != 0).
struct ReplyValue {
    uint64_t value = 0;
    const uint8_t* payload = nullptr; // inside the reply
    uint32_t payloadLength = 0;
};

// A keep-waiting notice: the instrument is busy, the wait starts again.
bool isKeepWaiting(const uint8_t* message, size_t length);
// The protocol result of `message` as the reply to `request` (its first six
// bytes are compared) among the accepted forms; value is filled after an
// acknowledgement or mode error reply.
[[nodiscard]] int32_t recogniseReply(const uint8_t* request, const uint8_t* message, size_t length,
                                     unsigned forms, ReplyValue& value);

} // namespace tess
