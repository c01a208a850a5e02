#include "model/fileIO.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

namespace fs = std::filesystem;

// Creates `path` only when nothing of that name exists, so that no file of
// the user's is ever opened for writing in its place.
std::FILE* createExclusive(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

// The file a save replaces, and 0, or the error that refuses the save. A
// symbolic link is followed to its final target, so that the link stays a
// link and the file it names gets the new bytes; a dangling link's target is
// created. A chain that never ends (a loop) is ELOOP.
int finalTarget(const fs::path& path, fs::path& target)
{
    target = path;
    for (int hop = 0; hop <= fileIO::kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec)))
            return 0;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return ec.value();
        if (next.empty())
            return ENOENT;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return ELOOP;
}

// 0 when the save may replace `target` (or make it), else why not. The
// permission bits decide as the user would have them, also for a process
// that may write past them (root): a file the user write-protected is never
// replaced behind their back, though renaming over it would succeed.
int writeRefusal(const fs::path& target)
{
#ifdef _WIN32
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    if (fs::is_directory(st))
        return EISDIR;
    if (fs::exists(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
        return EACCES;
    return 0;
#else
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return 0; // nothing there to protect; making it tells the rest
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    if (::geteuid() == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? EACCES : 0;
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
#endif
}

} // namespace

std::string fileIO::failureText(int error)
{
    static constexpr struct {
        int error;
        const char* text;
    } kTexts[] = {
        {EACCES, "permission denied"}, {EPERM, "permission denied"},   {ELOOP, "too many links"},
        {EISDIR, "is a folder"},       {ENOENT, "no such folder"},     {ENOTDIR, "no such folder"},
        {EROFS, "the disk is read-only"}, {ENOSPC, "the disk is full"},
        {EEXIST, "no free name for the temporary file"},
    };
    for (const auto& known : kTexts)
        if (known.error == error)
            return known.text;
    std::string text = std::generic_category().message(error);
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string fileIO::withReason(const std::string& message, const std::string& why)
{
    return why.empty() ? message : message + " (" + why + ")";
}

fileIO::tWriteResult fileIO::writeFileReplacing(const std::u16string& path, std::span<const uint8_t> bytes,
                                                const tWriteOptions& options)
{
    const auto failed = [&options](tWriteResult result, int error) {
        if (options.whyFailed)
            *options.whyFailed = failureText(error);
        return result;
    };
    fs::path target;
    if (const int error = finalTarget(fs::path(path), target))
        return failed(tWriteResult::OpenFailed, error);
    if (const int error = writeRefusal(target))
        return failed(tWriteResult::OpenFailed, error);
    fs::path temporary;
    std::FILE* file = nullptr;
    // A name taken by any file (a user's own "x.sty.part", or another save's
    // temporary) is passed over for the next.
    for (int attempt = 0; attempt < kTemporaryAttempts && file == nullptr; ++attempt) {
        temporary = target;
        if (attempt > 0)
            temporary += "." + std::to_string(attempt);
        temporary += options.tempSuffix;
        file = createExclusive(temporary);
        if (file == nullptr && errno != EEXIST)
            return failed(tWriteResult::OpenFailed, errno);
    }
    if (file == nullptr)
        return failed(tWriteResult::OpenFailed, EEXIST);
    std::error_code ec;
    // The replaced file's permissions go to the new one before any byte is
    // written: a private project is never readable by others, not even for
    // the moment of the save.
    const fs::file_status old = fs::status(target, ec);
    if (fs::is_regular_file(old)) {
        fs::permissions(temporary, old.permissions() & fs::perms::mask, ec);
        if (ec) {
            std::fclose(file);
            const int error = ec.value();
            fs::remove(temporary, ec);
            return failed(tWriteResult::WriteFailed, error);
        }
    }
    errno = 0;
    const bool written = options.writeBody ? options.writeBody(file, bytes)
                                           : std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    errno = 0;
    if (std::fclose(file) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        fs::remove(temporary, ec);
        return failed(tWriteResult::WriteFailed, error);
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        error = ec.value();
        fs::remove(temporary, ec);
        return failed(tWriteResult::WriteFailed, error);
    }
    return tWriteResult::Ok;
}

} // namespace tess
