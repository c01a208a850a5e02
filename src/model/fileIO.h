#pragma once
// Path splitting, file-size measuring and whole-file reading for opening
// songs and styles, and the one routine every save of a named file takes.
// Paths are UTF-16; "/" is the only folder separator.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <span>
#include <string>
#include <vector>

namespace tess {

// How a save puts its bytes, and what it says when it cannot.
struct tWriteOptions {
    // Added to the target's name for the temporary file.
    const char* tempSuffix = ".saving~";
    // Receives why a save failed, in the user's words ("permission denied",
    // "too many links"); untouched on success.
    std::string* whyFailed = nullptr;
    // Puts the bytes into the new file (empty: one write); false when it failed.
    std::function<bool(std::FILE*, std::span<const uint8_t>)> writeBody;
};

class fileIO {
public:
    virtual ~fileIO() = default;

    // Splits at the last "/" and the last "." of the file part: folder with
    // its slash, extension with its dot, and the name between them, so that
    // folder + name + extension is the path again.
    static void splitPath(const std::u16string& path, std::u16string& folder,
                          std::u16string& extension, std::u16string& name);

    // Bytes from the stream's position to its end; afterwards the stream is
    // at its start. A null stream or a read error gives 0.
    static uint64_t getFileSize(std::istream* stream);

    // Largest file readWholeFile takes: far above any project or song we write.
    static constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;
    enum class tReadResult : uint8_t { Ok, OpenFailed, Empty, ShortRead, TooLarge };
    // Replaces `bytes` with the whole file.
    static tReadResult readWholeFile(const std::u16string& path, std::vector<uint8_t>& bytes,
                                     uint64_t maxBytes = kMaxWholeFileBytes);

    static constexpr int kTemporaryAttempts = 100;
    // Links followed from a save's path to the file it replaces: past this
    // the chain is taken as a loop.
    static constexpr int kMaxLinkHops = 40;
    enum class tWriteResult : uint8_t { Ok, OpenFailed, WriteFailed };
    // Every save of a file the user names goes through here, so that all
    // answer alike. Writes the bytes to a temporary file beside the target
    // and renames it into place, so a failed save never leaves a half-written
    // file where the old one was. The temporary file is the target plus
    // `tempSuffix`, or plus ".N" and `tempSuffix` when that name is taken: it
    // is always a new file, and the only one removed on failure. A `path`
    // that is a symbolic link is saved through: its final target is replaced
    // (created when the link dangles) and keeps its permissions. Refused
    // (OpenFailed) with nothing changed: a link loop or a chain longer than
    // kMaxLinkHops ("too many links"), a target the user may not write, even
    // when the process could ("permission denied"), a folder ("is a folder").
    static tWriteResult writeFileReplacing(const std::u16string& path, std::span<const uint8_t> bytes,
                                           const tWriteOptions& options = {});
    // The words a save failure gives for a system error number.
    static std::string failureText(int error);
    // `message`, and why in brackets when that is known.
    static std::string withReason(const std::string& message, const std::string& why);
};

} // namespace tess
