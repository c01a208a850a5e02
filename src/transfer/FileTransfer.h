#pragma once
// The transfer's programming interface: connect to the instrument, ask its
// model name, write a style file into its drive, leave file-transfer mode.
// Every function returns a transfer result code (0 success, 7-20 failures)
// and blocks its caller until the instrument has answered or the waits ran
// out. Calls must not overlap: they share the channel, InstrumentInfo and
// the listing cache. Install the send function and choose the drive family
// first (TransferChannel.h, DriveKind.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tess {

namespace transfercode {
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kInvalidPath = 1;
inline constexpr int32_t kPathTooLong = 2;
inline constexpr int32_t kNotLatin1 = 3;
inline constexpr int32_t kForbiddenCharacter = 4;
inline constexpr int32_t kNotStyleExtension = 5;
inline constexpr int32_t kBadFirstCharacter = 6;
inline constexpr int32_t kFileTooLarge = 7;
inline constexpr int32_t kNoConnection = 8;
inline constexpr int32_t kPathError = 9;
inline constexpr int32_t kLimits = 10;
inline constexpr int32_t kSameFolder = 11;
inline constexpr int32_t kSameFile = 12;
inline constexpr int32_t kCannotDelete = 13;
inline constexpr int32_t kFreeSpaceFailed = 14;
inline constexpr int32_t kNoRoom = 15;
inline constexpr int32_t kSendFailed = 16;
inline constexpr int32_t kModeOffFailed = 17;
inline constexpr int32_t kModelNameFailed = 18;
inline constexpr int32_t kNoUserDrive = 19;
inline constexpr int32_t kBusy = 20;
inline constexpr int32_t kFolderTooFull = 21; // the style folder holds more than we list
inline constexpr int32_t kCount = 22;
} // namespace transfercode

// The user's text of each code (UTF-8), indexed by code; "" outside 0-21.
std::string_view fileTransferResultText(int32_t code);

// 0 connected; 20 refused; 8 any other failure.
[[nodiscard]] int32_t FileTransfer_Connect();
// out: 256 bytes; filled with the zero-terminated model name on 0; else 18.
[[nodiscard]] int32_t FileTransfer_GetModelName(char* out);
// name: the file name (Latin-1, zero-terminated), already checked by the
// caller's name rules. 0, or 7, 9-16, 19, 21.
[[nodiscard]] int32_t FileTransfer_SendFile(const uint8_t* data, uint32_t size, const char* name);
[[nodiscard]] int32_t FileTransfer_SendFileOverwrite(const uint8_t* data, uint32_t size, const char* name);
// Sends mode off without waiting; 0.
[[nodiscard]] int32_t FileTransfer_Disconnect();

// Told on the sending thread while a send lists the style folder: 0 as the
// listing starts, then after each entry the instrument names, the real
// entries so far (".", ".." and the log folder not counted), and with done
// set once the listing has ended, however it ended. A listing can take
// minutes; this is how the user sees the instrument still answering. An
// empty function tells nothing.
using ListingProgress = std::function<void(size_t entries, bool done)>;
void FileTransfer_SetListingProgress(ListingProgress progress);

} // namespace tess
