#include "model/fileIO.h"
#include "support/SaveTargets.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tess;

namespace {

TEST(FileIo, SplitPath)
{
    struct Case {
        std::u16string path;
        std::u16string folder;
        std::u16string name;
        std::u16string extension;
    };
    const Case cases[] = {
        {u"C:/songs/demo.mid", u"C:/songs/", u"demo", u".mid"},
        {u"demo.mid", u"", u"demo", u".mid"},
        {u"", u"", u"", u""},
        {u"/", u"/", u"", u""},
        {u".mid", u"", u"", u".mid"},
        {u"a.b.sty", u"", u"a.b", u".sty"},
        {u"C:/songs/demo.", u"C:/songs/", u"demo", u"."},
        // A path without an extension keeps its name.
        {u"C:/songs/demo", u"C:/songs/", u"demo", u""},
        // A dot in a folder is no extension.
        {u"C:/my.dir/demo", u"C:/my.dir/", u"demo", u""},
        {u"C:\\songs\\demo.mid", u"", u"C:\\songs\\demo", u".mid"},
        {u"/m\u00fcsik/\u6b4c.STY", u"/m\u00fcsik/", u"\u6b4c", u".STY"},
    };
    for (const Case& c : cases) {
        std::u16string folder = u"x", extension = u"x", name = u"x";
        fileIO::splitPath(c.path, folder, extension, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(folder + name + extension, c.path) << "nothing of the path is lost";
    }
}

TEST(FileIo, FileSize)
{
    EXPECT_EQ(fileIO::getFileSize(nullptr), 0u);

    std::istringstream empty("");
    EXPECT_EQ(fileIO::getFileSize(&empty), 0u);

    std::istringstream ten("0123456789");
    EXPECT_EQ(fileIO::getFileSize(&ten), 10u);
    EXPECT_EQ(ten.get(), '0') << "rewound to the first byte";

    // Counted from the current position, then rewound.
    std::istringstream part("abcdefgh");
    part.seekg(3);
    EXPECT_EQ(fileIO::getFileSize(&part), 5u);
    EXPECT_EQ(part.get(), 'a');

    // A stream left at its end by an earlier read.
    std::istringstream drained("xyz");
    std::string all;
    drained >> all;
    EXPECT_TRUE(drained.eof());
    EXPECT_EQ(fileIO::getFileSize(&drained), 0u);
    EXPECT_EQ(drained.get(), 'x');

    const std::string big(100000, '\x7f');
    std::istringstream large(big);
    EXPECT_EQ(fileIO::getFileSize(&large), big.size());

    std::istringstream broken("abc");
    broken.setstate(std::ios::badbit);
    EXPECT_EQ(fileIO::getFileSize(&broken), 0u);

    // A buffer that throws while it is read, and one that reads but cannot
    // be rewound: neither has a size to give.
    struct OneWay : std::streambuf {
        OneWay(std::string t, bool throws) : text(std::move(t)), throwing(throws) {}
        int_type underflow() override
        {
            if (throwing)
                throw std::runtime_error("the device went away");
            if (given)
                return traits_type::eof();
            given = true;
            setg(text.data(), text.data(), text.data() + text.size());
            return traits_type::to_int_type(text[0]);
        }
        std::string text;
        bool throwing;
        bool given = false;
    };
    for (const bool throws : {true, false}) {
        OneWay buffer("abc", throws);
        std::istream stream(&buffer);
        EXPECT_EQ(fileIO::getFileSize(&stream), 0u) << (throws ? "throws" : "cannot rewind");
        EXPECT_EQ(stream.bad(), throws);
    }

    // Around the size of one block read: no last byte is lost.
    for (const std::size_t n : {std::size_t{1}, std::size_t{4096}, std::size_t{4097}, std::size_t{8193}}) {
        std::istringstream edge(std::string(n, 'e'));
        EXPECT_EQ(fileIO::getFileSize(&edge), n);
    }
}

namespace fs = std::filesystem;

std::string contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& text, fs::perms mode)
{
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, mode);
}

// A save onto a symbolic link writes through it, as an editor would: the
// link stays a link, the file it finally names gets the new bytes in place
// of the old and keeps its permissions; only a loop is refused.
TEST(FileIo, WritesReplaceThroughLinksAndKeepPermissions)
{
    using R = fileIO::tWriteResult;
    const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms kShared = kPrivate | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read;
    const struct {
        const char* what;
        // The links, each "name>target" and made in this order, then the
        // real file (empty: none) and its mode.
        std::vector<std::pair<std::string, std::string>> links;
        std::string real;
        fs::perms mode;
        R result;
    } cases[] = {
        {"a plain private file", {}, "p.zqp", kPrivate, R::Ok},
        {"a plain shared file", {}, "p.zqp", kShared, R::Ok},
        {"a link beside its file", {{"p.zqp", "real.zqp"}}, "real.zqp", kPrivate, R::Ok},
        {"a link into another folder", {{"p.zqp", "sub/real.zqp"}}, "sub/real.zqp", kShared, R::Ok},
        {"a link to a link", {{"p.zqp", "mid"}, {"mid", "sub/../real.zqp"}}, "real.zqp", kPrivate, R::Ok},
        {"an absolute link", {{"p.zqp", "@/sub/real.zqp"}}, "sub/real.zqp", kPrivate, R::Ok},
        {"a dangling link: its file is made", {{"p.zqp", "sub/new.zqp"}}, "", kShared, R::Ok},
        {"a loop of two", {{"p.zqp", "q"}, {"q", "p.zqp"}}, "", kShared, R::OpenFailed},
        {"a link to itself", {{"p.zqp", "p.zqp"}}, "", kShared, R::OpenFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const fs::path root = folder.path();
        fs::create_directories(root / "sub");
        for (const auto& [name, to] : c.links)
            fs::create_symlink(to[0] == '@' ? fs::path(root.string() + to.substr(1)) : fs::path(to), root / name);
        if (!c.real.empty())
            put(root / c.real, "old bytes", c.mode);
        const fs::path link = root / "p.zqp";
        const std::string bytes = "new bytes, longer than the old";
        const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(fileIO::writeFileReplacing(link.u16string(), span), c.result);
        for (const auto& [name, to] : c.links)
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root / name))) << name << " stays a link";
        if (c.result == R::Ok) {
            EXPECT_EQ(contents(link), bytes);
            const fs::path real = c.real.empty() ? root / "sub/new.zqp" : root / c.real;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
            if (!c.real.empty()) {
                EXPECT_EQ(fs::status(real).permissions() & fs::perms::mask, c.mode);
            }
        }
        // Only the saved file is new: no temporary is left, in either folder.
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().string().find(".saving~") != std::string::npos)
                left.push_back(entry.path().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

// A chain of links is followed to its end up to the longest the system
// itself resolves; one link more is taken as a loop.
TEST(FileIo, WritesFollowChainsUpToTheirLimit)
{
    for (const int links : {fileIO::kMaxLinkHops, fileIO::kMaxLinkHops + 1}) {
        test::TempFolder folder;
        const fs::path root = folder.path();
        std::ofstream(root / "real") << "old";
        for (int i = 0; i < links; ++i)
            fs::create_symlink(i == 0 ? "real" : "l" + std::to_string(i - 1), root / ("l" + std::to_string(i)));
        const uint8_t bytes[] = {'n', 'e', 'w'};
        const bool fits = links <= fileIO::kMaxLinkHops;
        EXPECT_EQ(fileIO::writeFileReplacing((root / ("l" + std::to_string(links - 1))).u16string(), bytes),
                  fits ? fileIO::tWriteResult::Ok : fileIO::tWriteResult::OpenFailed)
            << links;
        EXPECT_EQ(contents(root / "real"), fits ? "new" : "old") << links;
    }
}

TEST(FileIo, ReadWholeFile)
{
    using R = fileIO::tReadResult;
    test::TempFolder folder;
    put(folder.path() / "three", "abc", fs::perms::owner_read | fs::perms::owner_write);
    put(folder.path() / "empty", "", fs::perms::owner_read | fs::perms::owner_write);
    const struct {
        const char* name;
        uint64_t maxBytes;
        R result;
        std::string bytes;
    } cases[] = {
        {"three", 3, R::Ok, "abc"},      {"three", 1000, R::Ok, "abc"}, {"three", 2, R::TooLarge, ""},
        {"empty", 1000, R::Empty, ""},   {"missing", 1000, R::OpenFailed, ""},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = {'o', 'l', 'd'};
        EXPECT_EQ(fileIO::readWholeFile(folder.file(c.name), bytes, c.maxBytes), c.result) << c.name << c.maxBytes;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes) << c.name << c.maxBytes;
    }
}

tWriteOptions sayingWhy(std::string& why)
{
    return {.tempSuffix = ".saving~", .whyFailed = &why, .writeBody = {}};
}

// The temporary file takes the first name nobody has: the target's name and
// the suffix, else numbered from 1; with every name taken the save is refused.
TEST(FileIo, TheTemporaryTakesTheFirstFreeName)
{
    const struct {
        int taken; // "t.saving~", then "t.1.saving~" ... "t.{taken-1}.saving~" are the user's
        const char* temporary;
    } cases[] = {
        {0, "t.saving~"}, {1, "t.1.saving~"}, {2, "t.2.saving~"}, {99, "t.99.saving~"}, {100, nullptr},
    };
    const uint8_t bytes[] = {'n', 'e', 'w'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        test::TempFolder folder;
        const fs::path dir = folder.path();
        std::vector<std::string> users;
        for (int i = 0; i < c.taken; ++i) {
            users.push_back(i == 0 ? "t.saving~" : "t." + std::to_string(i) + ".saving~");
            put(dir / users.back(), "the user's", fs::perms::owner_read | fs::perms::owner_write);
        }
        std::vector<std::string> made; // names that are not the user's, while the bytes go in
        std::string why;
        tWriteOptions options = sayingWhy(why);
        options.writeBody = [&](std::FILE* out, std::span<const uint8_t> b) {
            for (const auto& e : fs::directory_iterator(dir))
                if (std::find(users.begin(), users.end(), e.path().filename().string()) == users.end())
                    made.push_back(e.path().filename().string());
            return std::fwrite(b.data(), 1, b.size(), out) == b.size();
        };
        const auto r = fileIO::writeFileReplacing((dir / "t").u16string(), bytes, options);
        EXPECT_EQ(r == fileIO::tWriteResult::Ok, c.temporary != nullptr);
        EXPECT_EQ(made, c.temporary ? std::vector<std::string>{c.temporary} : std::vector<std::string>{});
        EXPECT_EQ(why, c.temporary ? "" : "no free name for the temporary file");
        for (const auto& name : users)
            EXPECT_EQ(contents(dir / name), "the user's") << name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), c.taken + (c.temporary ? 1 : 0));
    }
}

// A write that fails, when the bytes go in or when the file is closed, keeps
// the old file and its mode, removes the temporary and says why.
TEST(FileIo, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    using R = fileIO::tWriteResult;
    const struct {
        const char* what;
        std::function<bool(std::FILE*, std::span<const uint8_t>)> body;
        std::string why;
    } cases[] = {
        {"the disk fills",
         [](std::FILE*, std::span<const uint8_t>) {
             errno = ENOSPC;
             return false;
         },
         "the disk is full"},
        {"a write fails with no error number", [](std::FILE*, std::span<const uint8_t>) { return false; },
         "input/output error"},
        {"the last bytes cannot be flushed",
         [](std::FILE* out, std::span<const uint8_t> b) {
             const bool buffered = std::fwrite(b.data(), 1, b.size(), out) == b.size();
             ::close(::fileno(out));
             return buffered;
         },
         "bad file descriptor"},
    };
    const uint8_t bytes[] = {'n', 'e', 'w'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        put(folder.path() / "t", "old", fs::perms::owner_read | fs::perms::owner_write);
        std::string why;
        tWriteOptions options = sayingWhy(why);
        options.writeBody = c.body;
        EXPECT_EQ(fileIO::writeFileReplacing(folder.file("t"), bytes, options), R::WriteFailed);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(contents(folder.path() / "t"), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1) << "no temporary is left";
    }
    std::string why;
    test::TempFolder folder;
    EXPECT_EQ(fileIO::writeFileReplacing(folder.file("no/such/t"), bytes, sayingWhy(why)), R::OpenFailed);
    EXPECT_EQ(why, "no such folder");
    EXPECT_EQ(fileIO::failureText(EIO), "input/output error") << "the system's own words, from a small letter";
}

// The one answer every save gives, here from the routine itself: its
// result, and its reason in the user's words.
TEST(FileIo, SavesAnswerAlikeOnEveryTarget)
{
    test::TempFolder folder;
    const uint8_t bytes[] = {'n', 'e', 'w'};
    test::expectSavesAnswerAlike(
        folder.path(),
        [&](const fs::path& target) {
            std::string why;
            const auto r = fileIO::writeFileReplacing(target.u16string(), bytes,
                                                      {.tempSuffix = ".saving~", .whyFailed = &why, .writeBody = {}});
            return test::tSaveAnswer{r == fileIO::tWriteResult::Ok, why};
        },
        "", [](const std::string& why, const fs::path&) { return why; });
}

// The table runs as root here, where the refusal of a read-only file comes
// from its mode bits alone; a user without root is refused the same file
// and may replace a file of its own, the system's own checks agreeing.
TEST(FileIo, AUserIsRefusedAReadOnlyFileAsRootIs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the table above already runs as a user";
    test::TempFolder folder;
    const fs::path dir = folder.path();
    fs::permissions(dir, fs::perms::all);
    const uid_t user = 65534; // nobody
    constexpr int kUnreachable = 20;
    put(dir / "locked", "old", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    put(dir / "own", "old", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::chown((dir / "locked").c_str(), user, user), 0);
    ASSERT_EQ(::chown((dir / "own").c_str(), user, user), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(user) != 0 || ::setuid(user) != 0)
            ::_exit(10);
        // A temporary folder under a folder closed to others (a build root
        // made with mktemp -d) cannot be reached by that user at all.
        if (::access(dir.c_str(), W_OK | X_OK) != 0)
            ::_exit(kUnreachable);
        const uint8_t bytes[] = {'n', 'e', 'w'};
        std::string why;
        const tWriteOptions options{.tempSuffix = ".saving~", .whyFailed = &why, .writeBody = {}};
        const bool refused = fileIO::writeFileReplacing((dir / "locked").u16string(), bytes, options) ==
                                 fileIO::tWriteResult::OpenFailed &&
                             why == "permission denied";
        const bool replaced =
            fileIO::writeFileReplacing((dir / "own").u16string(), bytes, options) == fileIO::tWriteResult::Ok;
        ::_exit((refused ? 0 : 1) | (replaced ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kUnreachable)
        GTEST_SKIP() << "user " << user << " cannot reach " << dir << ": a folder above it is closed to others";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read-only file was not refused, 2: the own file not replaced";
    EXPECT_EQ(contents(dir / "locked"), "old");
    EXPECT_EQ(contents(dir / "own"), "new");
}

} // namespace
