#include "model/fileIO.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace tess {

void fileIO::splitPath(const std::u16string& path, std::u16string& folder,
                       std::u16string& extension, std::u16string& name)
{
    const std::size_t slash = path.rfind(u'/');
    const std::size_t fileStart = slash == std::u16string::npos ? 0 : slash + 1;
    // A dot in a folder name is no extension.
    std::size_t dot = path.rfind(u'.');
    if (dot != std::u16string::npos && dot < fileStart)
        dot = std::u16string::npos;
    const std::size_t nameEnd = dot == std::u16string::npos ? path.size() : dot;

    folder = path.substr(0, fileStart);
    name = path.substr(fileStart, nameEnd - fileStart);
    extension = path.substr(nameEnd);
}

uint64_t fileIO::getFileSize(std::istream* stream)
{
    if (stream == nullptr || stream->bad() || stream->rdbuf() == nullptr)
        return 0;
    // A stream left at its end by an earlier read is still measurable.
    stream->clear();
    uint64_t count = 0;
    std::streambuf* buf = stream->rdbuf();
    // Count through the stream buffer in blocks; an exception from the
    // buffer counts as a read error.
    try {
        char block[4096];
        for (;;) {
            const std::streamsize got = buf->sgetn(block, sizeof block);
            if (got <= 0)
                break;
            count += static_cast<uint64_t>(got);
        }
    } catch (...) {
        stream->setstate(std::ios::badbit);
        return 0;
    }
    stream->clear();
    stream->seekg(0, std::ios::beg);
    if (stream->fail())
        return 0;
    return count;
}

fileIO::tReadResult fileIO::readWholeFile(const std::u16string& path, std::vector<uint8_t>& bytes,
                                          uint64_t maxBytes)
{
    bytes.clear();
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file.is_open())
        return tReadResult::OpenFailed;
    const uint64_t size = getFileSize(&file);
    if (size == 0)
        return tReadResult::Empty;
    if (size > maxBytes)
        return tReadResult::TooLarge;
    bytes.resize(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<uint64_t>(file.gcount()) != size) {
        bytes.clear();
        return tReadResult::ShortRead;
    }
    return tReadResult::Ok;
}

namespace {

// Creates `path` only when nothing of that name exists, so that no file of
// the user's is ever opened for writing in its place.
std::FILE* createExclusive(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

// The file a save replaces. A symbolic link is followed to its final
// target, so that the link stays a link and the file it names gets the new
// bytes; a dangling link's target is created. False for a link that cannot
// be read or a chain that never ends (a loop).
bool finalTarget(const std::filesystem::path& path, std::filesystem::path& target)
{
    target = path;
    for (int hop = 0; hop <= fileIO::kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)))
            return true;
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec || next.empty())
            return false;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return false;
}

} // namespace

fileIO::tWriteResult fileIO::writeFileReplacing(const std::u16string& path, std::span<const uint8_t> bytes,
                                                const char* tempSuffix)
{
    std::filesystem::path target;
    if (!finalTarget(std::filesystem::path(path), target))
        return tWriteResult::OpenFailed;
    std::filesystem::path temporary;
    std::FILE* file = nullptr;
    // A name taken by any file (a user's own "x.sty.part", or another save's
    // temporary) is passed over for the next.
    for (int attempt = 0; attempt < kTemporaryAttempts && file == nullptr; ++attempt) {
        temporary = target;
        if (attempt > 0)
            temporary += "." + std::to_string(attempt);
        temporary += tempSuffix;
        file = createExclusive(temporary);
        if (file == nullptr && errno != EEXIST)
            return tWriteResult::OpenFailed;
    }
    if (file == nullptr)
        return tWriteResult::OpenFailed;
    std::error_code ec;
    // The replaced file's permissions go to the new one before any byte is
    // written: a private project is never readable by others, not even for
    // the moment of the save.
    const std::filesystem::file_status old = std::filesystem::status(target, ec);
    if (std::filesystem::is_regular_file(old)) {
        std::filesystem::permissions(temporary, old.permissions() & std::filesystem::perms::mask, ec);
        if (ec) {
            std::fclose(file);
            std::filesystem::remove(temporary, ec);
            return tWriteResult::WriteFailed;
        }
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::filesystem::remove(temporary, ec);
        return tWriteResult::WriteFailed;
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return tWriteResult::WriteFailed;
    }
    return tWriteResult::Ok;
}

} // namespace tess
