// Connecting: state, limits, name list, file-transfer mode and drives; the
// model name; leaving file-transfer mode.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "transfer/FileTransfer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"

namespace tess {

namespace {

// The order must follow the transfercode values, because the lookup uses the code as index.
// Neighbouring literals without a comma between them form one entry.
constexpr std::string_view kTexts[transfercode::kCount] = {
    "",
    "file path is invalid",
    "file path is too long",
    "char code is invalid (only Latin1)",
    "/, \\, :, *, ?, <, >, |, \xC2\xA5 are forbidden for file name",
    "filename must include .sty",
    "first char of space( ) and dot(.) are forbidden for file name",
    "over file size(>200KB)",
    "no connections",
    "instrument path error",
    "condition error",
    "can't send becase there are the same folder",
    "A file with the same name already exists.\nAre you sure you want to overwrite?",
    "can't delete the same file",
    "memory get error",
    "over memory size",
    "send error",
    "mode off error. please push exit button in your instrument.",
    "can't get model name",
    "can't find user drive",
    "Data transfer failed because your instrument is busy with another operation. Make sure your instrument is "
    "not in any operation or playing any Songs/Styles when transferring, and try again.",
    "instrument path error: the style folder on the instrument holds too many entries to list. Delete some of "
    "them on the instrument and try again.",
};

// Only a refusal keeps a meaning of its own; every other failure, a cancel included, becomes the
// caller's fallback code.
int32_t toConnectCode(int32_t result, int32_t otherwise)
{
    if (result == protocol::kSuccess)
        return transfercode::kOk;
    return result == protocol::kRefused ? transfercode::kBusy : otherwise;
}

// A cursor over the capability body: every field must lie inside it.
class BodyReader {
public:
    BodyReader(const uint8_t* body, size_t size) : m_body(body), m_size(size) {}
    bool skip(size_t n)
    {
        // m_pos never passes m_size, so this subtraction cannot wrap, whereas adding n to the
        // position could.
        if (m_size - m_pos < n)
            return false;
        m_pos += n;
        return true;
    }
    bool byte(uint8_t& out)
    {
        if (m_pos >= m_size)
            return false;
        out = m_body[m_pos++] & 0x7F;
        return true;
    }
    // Reads a number spread over several bytes. On failure neither the cursor nor out changes.
    bool number(size_t groups, size_t maxGroups, uint32_t& out)
    {
        uint64_t value = 0;
        if (m_size - m_pos < groups || !readGroups(m_body + m_pos, groups, maxGroups, value))
            return false;
        m_pos += groups;
        // Values beyond 32 bits are capped instead of cut: 0x100000005 gives 0xFFFFFFFF, where a
        // plain cast would give 5.
        out = static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
        return true;
    }

private:
    const uint8_t* m_body;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

std::string_view fileTransferResultText(int32_t code)
{
    return code >= 0 && code < transfercode::kCount ? kTexts[code] : std::string_view{};
}

InstrumentInfo& instrumentInfo()
{
    static InstrumentInfo info;
    return info;
}

// The time-out is restored too, since parseCapabilities overwrites it with the instrument's value.
void resetTransferStateForTesting()
{
    instrumentInfo() = InstrumentInfo{};
    transferChannel().replyTimeoutMs = kStartReplyTimeoutMs;
    listingCache().clear();
}

// Walks the body strictly in order, so each skip and width must match the layout or all later
// fields shift. Fields are stored as they are read; only kSuccess means that the set is complete.
int32_t parseCapabilities(const uint8_t* reply, uint32_t length)
{
    if (length < 8)
        return protocol::kMalformed;
    // The mask limits the body to 127 bytes, so it ends at byte 135 at the latest.
    const size_t size = reply[7] & 0x7Fu;
    if (length < 8 + size)
        return protocol::kMalformed;
    InstrumentInfo& info = instrumentInfo();
    BodyReader body(reply + 8, size);
    uint8_t k = 0;
    // k counts the 4-byte items to step over: with k = 3, 4 + 1 + 12 = 17 bytes come before the
    // flags.
    if (!body.skip(4) || !body.byte(k) || !body.skip(4u * k))
        return protocol::kMalformed;
    for (uint8_t& flag : info.flags)
        if (!body.byte(flag))
            return protocol::kMalformed;
    uint32_t timeout = 0;
    if (!body.skip(1) || !body.number(4, 4, info.maxPathLength) || !body.number(4, 4, info.maxNameLength) ||
        !body.skip(12) || !body.number(4, 4, timeout))
        return protocol::kMalformed;
    // From this reply on, every wait uses the instrument's own time-out.
    transferChannel().replyTimeoutMs = timeout;
    uint8_t m = 0;
    // The width of the last number is itself sent, in m, unlike the fixed four of the others.
    if (!body.number(4, 4, info.maxBlockLength) || !body.byte(m) || !body.number(m, kGroups32, info.maxFileSize))
        return protocol::kMalformed;
    return protocol::kSuccess;
}

// Fetches the packed text, unpacks it and splits it at semicolons. The stored names are replaced
// only at the end, so a failed query leaves the former list in place.
int32_t queryNameList()
{
    TransferChannel& channel = transferChannel();
    const int32_t result = runRequest(channel, buildQuery(channel.buffer(), command::kNameList), &awaitNormalReply);
    if (result != protocol::kSuccess)
        return result;
    const uint8_t* reply = channel.lastReply;
    if (channel.lastReplyLength < 9)
        return protocol::kMalformed;
    const uint32_t packed = read14(reply + 7);
    if (channel.lastReplyLength < 9 + packed)
        return protocol::kMalformed;
    std::vector<uint8_t> text;
    try {
        text.resize(packed + 16);
    } catch (const std::bad_alloc&) {
        return protocol::kMalformed;
    }
    size_t n = unpack(reply + 9, packed, text.data());
    // The guard keeps an empty text from wrapping the unsigned length.
    if (n > 0)
        --n; // the list's own terminator
    std::vector<std::string> names;
    size_t start = 0;
    // Runs one step past the text so that the last name, which has no semicolon after it, is
    // stored too. For "AB;;C" n is 5: i = 2 stores "AB", i = 3 finds an empty name and skips it, i
    // = 5 stores "C".
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || text[i] == ';') {
            if (i > start)
                names.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start),
                                   text.begin() + static_cast<std::ptrdiff_t>(i));
            start = i + 1;
        }
    }
    instrumentInfo().names = std::move(names);
    return protocol::kSuccess;
}

// Asks for each drive by number and rebuilds the list from nothing. It relies on driveCount from
// the status reply, so the status query must come first.
int32_t queryDrives()
{
    TransferChannel& channel = transferChannel();
    InstrumentInfo& info = instrumentInfo();
    info.drives.clear();
    for (uint32_t i = 0; i < info.driveCount; ++i) {
        if (transferCancelled())
            return protocol::kCancelled;
        const int32_t result = runRequest(
            channel, buildFileRequest(channel.buffer(), command::kDriveInfo, static_cast<uint8_t>(i)),
            &awaitFileReply);
        // A cancel keeps its own result; the check below turns any other failure, a refusal
        // included, into kMalformed.
        if (result == protocol::kCancelled)
            return result;
        const uint8_t* reply = channel.lastReply;
        const uint32_t length = channel.lastReplyLength;
        if (result != protocol::kSuccess || channel.value != 0 || length < 11)
            return protocol::kMalformed;
        const uint32_t packed = read14(reply + 9);
        if (packed > kMaxPackedName || length < 11 + packed)
            return protocol::kMalformed;
        DriveEntry drive;
        drive.info = {reply[7], reply[8]};
        drive.name = unpackText(reply + 11, packed);
        // The request number becomes the root, "0:" for the first drive, which chooseDrive later
        // hands to the matching drive object.
        drive.root = std::to_string(i) + ":";
        info.drives.push_back(std::move(drive));
    }
    // Catches a cancel that came in after the loop's last check.
    return transferCancelled() ? protocol::kCancelled : protocol::kSuccess;
}

// The steps build on each other: status gives the state and the drive count, capabilities set the
// time-out for the later waits and the flags that decide on the name list, and the drives are
// queried once file-transfer mode is on. The first failure ends the sequence, except that a failed
// mode query only leads to setting the mode.
int32_t openConnection()
{
    TransferChannel& channel = transferChannel();
    InstrumentInfo& info = instrumentInfo();
    // A cancel left from an earlier operation would otherwise end this connection at once.
    transferClearCancel();
    channel.value = 0;
    channel.payloadLength = 0;
    channel.payload.fill(0);

    int32_t result = runRequest(channel, buildQuery(channel.buffer(), command::kStatus), &awaitNormalReply);
    if (result != protocol::kSuccess)
        return result;
    // A short status reply says nothing about this instrument's state.
    if (channel.lastReplyLength < 9)
        return protocol::kMalformed;
    info.state = channel.lastReply[7];
    info.driveCount = channel.lastReply[8];
    // Only state 1 lets the connection go on.
    if (info.state != 1)
        return protocol::kNotReady;

    result = runRequest(channel, buildQuery(channel.buffer(), command::kCapability), &awaitNormalReply);
    if (result != protocol::kSuccess)
        return result;
    result = parseCapabilities(channel.lastReply, channel.lastReplyLength);
    if (result != protocol::kSuccess)
        return result;

    // The name list is requested only when this bit of the first flag byte is set.
    if (info.flags[0] & 0x20) {
        result = queryNameList();
        if (result != protocol::kSuccess)
            return result;
    }

    result = runRequest(channel, buildQuery(channel.buffer(), command::kMode), &awaitModeReply);
    if (result == protocol::kCancelled)
        return result;
    // All three conditions must hold, so a failed or short answer counts as off and the mode is
    // set explicitly.
    const bool alreadyOn =
        result == protocol::kSuccess && channel.lastReplyLength >= 8 && channel.lastReply[7] == 1;
    if (!alreadyOn) {
        result = runRequest(channel, buildModeSet(channel.buffer(), true), &awaitModeReply);
        if (result != protocol::kSuccess)
            return result;
        // An answer alone is not enough: its byte 7 must confirm that the mode is now on.
        if (channel.lastReplyLength < 8 || channel.lastReply[7] != 1)
            return protocol::kModeNotOn;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    result = queryDrives();
    if (result != protocol::kSuccess)
        return result;
    return transferCancelled() ? protocol::kCancelled : protocol::kSuccess;
}

int32_t closeConnection()
{
    TransferChannel& channel = transferChannel();
    sendOnly(channel, buildModeSet(channel.buffer(), false));
    return protocol::kSuccess;
}

int32_t queryModelName(std::string& name)
{
    TransferChannel& channel = transferChannel();
    if (transferCancelled())
        return protocol::kCancelled;
    const int32_t result = runRequest(channel, buildQuery(channel.buffer(), command::kModelName), &awaitNormalReply);
    if (result != protocol::kSuccess)
        return result;
    const uint8_t* reply = channel.lastReply;
    const uint32_t length = channel.lastReplyLength;
    if (length < 8)
        return protocol::kMalformed;
    const uint32_t packed = reply[7]; // the whole byte
    // Checks that the announced bytes really arrived and that they unpack to at least one
    // character.
    if (length < 8 + packed || unpackedLength(packed) < 1)
        return protocol::kMalformed;
    name = unpackText(reply + 8, packed);
    return protocol::kSuccess;
}

int32_t FileTransfer_Connect()
{
    return toConnectCode(openConnection(), transfercode::kNoConnection);
}

int32_t FileTransfer_Disconnect()
{
    return toConnectCode(closeConnection(), transfercode::kModeOffFailed);
}

// A null out is rejected before any request goes out, and out is written only on success.
int32_t FileTransfer_GetModelName(char* out)
{
    std::string name;
    // The longest accepted name has 254 characters, which with its terminator makes 255 bytes and
    // fits the caller's 256.
    if (!out || queryModelName(name) != protocol::kSuccess || name.size() >= 255)
        return transfercode::kModelNameFailed;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return transfercode::kOk;
}

} // namespace tess
