#pragma once
// The request sequences behind FileTransfer_*: each returns a protocol
// result (1 success, 6-11 transfer states, 10001-10009 failures).
#include <cstdint>
#include <string>
#include <vector>

#include "transfer/TransferMessages.h"

namespace tess {

struct FolderEntry {
    int attributes = 0; // bit 4 (0x10) marks a folder
    uint32_t size = 0;
    std::string name;   // after the last separator, Latin-1
    std::string text;   // the entry reply's 14 bytes, kept as they came
};

struct FolderListing {
    std::string folder;
    std::vector<FolderEntry> entries; // in the order received
};

inline constexpr int kFolderBit = 0x10;
// Longest packed name we unpack (its buffer holds 1040 bytes).
inline constexpr uint32_t kMaxPackedName = kMaxPackedText;
// Most entries (".", ".." and the log folder not counted), and reply bytes,
// one folder listing takes: far more than a style folder holds (4096
// entries take about 80 s at MIDI speed).
inline constexpr size_t kMaxFolderEntries = 4096;
inline constexpr size_t kMaxListingBytes = size_t{1} << 20;
// Our own listing result (not the instrument's): the folder holds more
// than the caps take.
inline constexpr int32_t kListingTooLong = 10100;
// Smallest block length that still leaves room for data in a block.
inline constexpr uint32_t kMinBlockLength = 24;

// The listings made during the current send; emptied at the start of each.
std::vector<FolderListing>& listingCache();

[[nodiscard]] int32_t openConnection();
[[nodiscard]] int32_t closeConnection();
[[nodiscard]] int32_t queryModelName(std::string& name);
[[nodiscard]] int32_t sendFile(const uint8_t* data, uint32_t size, const char* name, bool overwrite);
// 1, kListingTooLong, or the failing request's result.
[[nodiscard]] int32_t listFolder(const std::string& folder);
// Appends the entry unless it is ".", ".." or the "msdinfo.log" folder;
// name, when given, receives its name either way.
[[nodiscard]] int32_t readFolderEntry(const uint8_t* reply, uint32_t length, FolderListing& listing,
                                      std::string* name = nullptr);
[[nodiscard]] bool checkLimits(const std::string& path, uint32_t size);
[[nodiscard]] int32_t queryFreeSpace(uint32_t drive, uint64_t& freeBytes);
[[nodiscard]] int32_t deleteFile(const std::string& path);
[[nodiscard]] int32_t writeFile(const std::string& path, const uint8_t* data, uint32_t size);
[[nodiscard]] int32_t queryDrives();
[[nodiscard]] int32_t parseCapabilities(const uint8_t* reply, uint32_t length);
[[nodiscard]] int32_t queryNameList();

// Data bytes per block: the instrument's largest block message less the
// framing, in whole packed groups, and never more than our buffer takes.
uint32_t dataBlockLength(uint32_t maxBlockLength);
// The drive number a path's root names: "7F" gives 127, else its number
// before the colon.
uint32_t driveNumberOf(const std::string& path);
// Two file names equal regardless of letter case (Latin-1).
bool sameFileName(const std::string& a, const std::string& b);

} // namespace tess
