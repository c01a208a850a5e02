// Sending a file: the drive and folder, the folder listing, the limits and
// free space, deleting a file of the same name, and writing in blocks.
#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "transfer/DriveKind.h"
#include "transfer/FileTransfer.h"
#include "transfer/FileTransferOperations.h"
#include "transfer/InstrumentInfo.h"
#include "transfer/TransferChannel.h"

namespace tess {

namespace {

// A full path and its terminating zero fit in 255 bytes.
constexpr size_t kPathBuffer = 255;
// A name this long never equals a listed one.
constexpr size_t kLongestComparedName = 259;

// The header and the blocks go on only on "ready", and the file is written
// only on "complete": an acknowledgement of code 0 (success for other
// requests) says neither, and must not read as a written file.
int32_t notWritten(int32_t result)
{
    return result == protocol::kSuccess ? protocol::kMalformed : result;
}

size_t lastSeparator(const std::string& path)
{
    return path.find_last_of("\\/");
}

std::string afterLastSeparator(const std::string& path)
{
    const size_t at = lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// Upper case in Latin-1: a-z and the accented small letters (not the
// division sign, not y with diaeresis, whose capital Latin-1 lacks).
uint8_t upperLatin1(uint8_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<uint8_t>(c - 0x20);
    return c;
}

std::mutex g_progressMutex;
ListingProgress g_listingProgress;

void tellListed(size_t entries, bool done = false)
{
    ListingProgress progress;
    {
        std::lock_guard<std::mutex> lock(g_progressMutex);
        progress = g_listingProgress;
    }
    if (progress)
        progress(entries, done);
}

} // namespace

void FileTransfer_SetListingProgress(ListingProgress progress)
{
    std::lock_guard<std::mutex> lock(g_progressMutex);
    g_listingProgress = std::move(progress);
}

std::vector<FolderListing>& listingCache()
{
    static std::vector<FolderListing> cache;
    return cache;
}

bool sameFileName(const std::string& a, const std::string& b)
{
    if (a.size() > kLongestComparedName || b.size() > kLongestComparedName || a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperLatin1(static_cast<uint8_t>(a[i])) != upperLatin1(static_cast<uint8_t>(b[i])))
            return false;
    return true;
}

uint32_t dataBlockLength(uint32_t maxBlockLength)
{
    const uint32_t message = std::min<uint32_t>(maxBlockLength, kMessageBufferSize);
    return message < 16 ? 0 : (message - 16) & ~7u;
}

uint32_t driveNumberOf(const std::string& path)
{
    if (path.size() >= 2 && path[0] == '7' && (path[1] == 'F' || path[1] == 'f'))
        return 127;
    // The free-space query names a drive by the root's first digit only:
    // root 12: asks drive 1.
    return !path.empty() && path[0] >= '0' && path[0] <= '9' ? static_cast<uint32_t>(path[0] - '0') : 0;
}

int32_t readFolderEntry(const uint8_t* reply, uint32_t length, FolderListing& listing, std::string* name)
{
    if (length < 23)
        return protocol::kMalformed;
    const uint32_t m = reply[22];
    uint64_t size = 0;
    if (length < 25 + m || !readGroups(reply + 23, m, kGroups32, size))
        return protocol::kMalformed;
    const uint32_t packed = read14(reply + 23 + m);
    if (packed > kMaxPackedName || length < 25 + m + packed)
        return protocol::kMalformed;
    FolderEntry entry;
    entry.attributes = reply[7];
    entry.size = static_cast<uint32_t>(size);
    entry.name = afterLastSeparator(unpackText(reply + 25 + m, packed));
    entry.text.assign(reply + 8, reply + 22);
    if (name)
        *name = entry.name;
    if ((entry.name == "msdinfo.log" && (entry.attributes & kFolderBit)) || entry.name == "." || entry.name == "..")
        return protocol::kSuccess;
    listing.entries.push_back(std::move(entry));
    return protocol::kSuccess;
}

int32_t listFolder(const std::string& folder)
{
    TransferChannel& channel = transferChannel();
    FolderListing listing;
    listing.folder = folder;
    if (transferCancelled())
        return protocol::kCancelled;
    tellListed(0);
    struct ListingEnd {
        const FolderListing& listing;
        ~ListingEnd() { tellListed(listing.entries.size(), true); }
    } end{listing};
    int32_t result = runRequest(channel, buildFindFirst(channel.buffer(), folder + "*.*"), &awaitFileReply);
    // A real folder ends, however slowly its entries come, so the listing
    // has no time bound of its own: the count told after each answer shows
    // the user that it goes on, and the user's Cancel ends it. An
    // instrument that names an entry a second time is going round in
    // circles; one that names new entries forever meets the caps; silence
    // and endless keep-waiting notices end each request by its own
    // time-outs. The caps count what the folder holds, not "." and "..".
    std::unordered_set<std::string> names;
    size_t bytes = 0;
    while (result == protocol::kSuccess) {
        bytes += channel.lastReplyLength;
        if (bytes > kMaxListingBytes)
            return kListingTooLong;
        std::string name;
        if (readFolderEntry(channel.lastReply, channel.lastReplyLength, listing, &name) != protocol::kSuccess)
            return protocol::kMalformed;
        if (!names.insert(std::move(name)).second)
            return protocol::kMalformed;
        if (listing.entries.size() > kMaxFolderEntries)
            return kListingTooLong;
        tellListed(listing.entries.size());
        if (transferCancelled())
            return protocol::kCancelled;
        result = runRequest(channel, buildFindNext(channel.buffer()), &awaitFileReply);
    }
    // "Refused" with the value 42 hexadecimal marks the end of the folder.
    if (result == protocol::kRefused && channel.value == 0x42)
        result = protocol::kSuccess;
    if (transferCancelled())
        return protocol::kCancelled;
    if (result == protocol::kSuccess)
        listingCache().push_back(std::move(listing));
    return result;
}

bool checkLimits(const std::string& path, uint32_t size)
{
    const InstrumentInfo& info = instrumentInfo();
    const size_t separator = lastSeparator(path);
    return size <= info.maxFileSize && path.size() <= info.maxPathLength && separator != std::string::npos &&
           path.size() - separator - 1 <= info.maxNameLength && info.maxBlockLength >= kMinBlockLength;
}

int32_t queryFreeSpace(uint32_t drive, uint64_t& freeBytes)
{
    TransferChannel& channel = transferChannel();
    freeBytes = 0;
    const int32_t result = runRequest(
        channel, buildFileRequest(channel.buffer(), command::kFreeSpace, static_cast<uint8_t>(drive & 0x7F)),
        &awaitFileReply);
    if (result != protocol::kSuccess)
        return result;
    const uint8_t* reply = channel.lastReply;
    const uint32_t length = channel.lastReplyLength;
    if (length < 8)
        return protocol::kMalformed;
    const uint32_t m = reply[7];
    if (length < 8 + m || !readGroups(reply + 8, m, kGroups64, freeBytes))
        return protocol::kMalformed;
    return protocol::kSuccess;
}

int32_t deleteFile(const std::string& path)
{
    TransferChannel& channel = transferChannel();
    if (transferCancelled())
        return protocol::kCancelled;
    // The queue is not cleared before a delete.
    return runRequest(channel, buildDeleteFile(channel.buffer(), path), &awaitAcknowledgement, false);
}

int32_t writeFile(const std::string& path, const uint8_t* data, uint32_t size)
{
    TransferChannel& channel = transferChannel();
    if (transferCancelled())
        return protocol::kCancelled;
    int32_t result = runRequest(channel, buildWriteHeader(channel.buffer(), size, path), &awaitTransferStatus);
    if (result != protocol::kReady)
        return notWritten(result);
    std::vector<uint8_t> packed;
    try {
        packed.resize((size_t{size} + 6) / 7 * 8 + 16);
    } catch (const std::bad_alloc&) {
        return protocol::kMalformed;
    }
    const size_t total = size && data ? pack(data, size, packed.data()) : 0;
    const uint32_t block = dataBlockLength(instrumentInfo().maxBlockLength);
    if (total == 0 || block == 0)
        return protocol::kMalformed;
    uint32_t number = 0;
    for (size_t offset = 0; offset < total; offset += block, ++number) {
        if (transferCancelled())
            return protocol::kCancelled;
        const size_t n = std::min<size_t>(block, total - offset);
        result = runRequest(channel, buildDataBlock(channel.buffer(), number, packed.data() + offset, n),
                            &awaitTransferStatus);
        if (result != protocol::kReady)
            return notWritten(result);
    }
    if (transferCancelled())
        return protocol::kCancelled;
    result = runRequest(channel, buildEndOfData(channel.buffer()), &awaitTransferStatus);
    return result == protocol::kComplete ? protocol::kSuccess : notWritten(result);
}

int32_t sendFile(const uint8_t* data, uint32_t size, const char* name, bool overwrite)
{
    using namespace transfercode;
    if (size > fileSizeLimit())
        return kFileTooLarge;
    listingCache().clear();
    const auto drive = chooseDrive();
    if (drive->kind() == Velbrook::FileTransfer::kEmptyKind)
        return kNoUserDrive;
    const std::string folder = drive->styleFolder();
    const std::string fileName = name ? name : "";
    if (fileName.size() + folder.size() >= kPathBuffer)
        return kPathError;
    if (const int32_t listed = listFolder(folder); listed != protocol::kSuccess)
        return listed == kListingTooLong ? transfercode::kFolderTooFull : kPathError;
    const std::string path = folder + fileName;
    const std::string namePart = afterLastSeparator(path);

    const FolderEntry* existing = nullptr;
    bool folderOfThatName = false;
    for (const FolderListing& listing : listingCache()) {
        if (listing.folder != folder)
            continue;
        for (const FolderEntry& entry : listing.entries) {
            if (!sameFileName(entry.name, namePart))
                continue;
            if (entry.attributes & kFolderBit)
                folderOfThatName = true;
            else if (!existing)
                existing = &entry;
        }
    }
    if (!existing && folderOfThatName)
        return kSameFolder;
    if (!checkLimits(path, size))
        return kLimits;

    uint64_t freeBytes = 0;
    if (queryFreeSpace(driveNumberOf(path), freeBytes) != protocol::kSuccess)
        return kFreeSpaceFailed;
    if (existing) {
        if (!overwrite)
            return kSameFile;
        if (existing->size < size && freeBytes < size - existing->size)
            return kNoRoom;
        if (deleteFile(path) != protocol::kSuccess)
            return kCannotDelete;
    } else if (freeBytes < size) {
        return kNoRoom;
    }
    return writeFile(path, data, size) == protocol::kSuccess ? kOk : kSendFailed;
}

int32_t FileTransfer_SendFile(const uint8_t* data, uint32_t size, const char* name)
{
    return sendFile(data, size, name, false);
}

int32_t FileTransfer_SendFileOverwrite(const uint8_t* data, uint32_t size, const char* name)
{
    return sendFile(data, size, name, true);
}

} // namespace tess
