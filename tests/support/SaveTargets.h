#pragma once
// The targets every save of a file the user names is tried on, and the one
// answer all saves must give: the file named (or the one its links name)
// gets the new bytes, or the save is refused with a reason and everything in
// the folder stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tess::test {

struct tSaveAnswer {
    bool ok = false;
    std::string message; // what the user is told
};

// Runs `save` on each target in a folder of its own under `root`. A save
// that writes must tell `done`; a refused one `refused(reason, target)`. The
// names the user gives end in `extension`.
inline void expectSavesAnswerAlike(const std::filesystem::path& root,
                                   const std::function<tSaveAnswer(const std::filesystem::path&)>& save,
                                   const std::string& done,
                                   const std::function<std::string(const std::string&, const std::filesystem::path&)>&
                                       refused,
                                   const std::string& extension = "")
{
    namespace fs = std::filesystem;
    const auto put = [](const fs::path& p, const std::string& text, fs::perms mode) {
        std::ofstream(p, std::ios::binary) << text;
        fs::permissions(p, mode);
    };
    const std::string t = "t" + extension;
    const auto chain = [&t](const fs::path& dir, int links) {
        for (int i = 1; i <= links; ++i)
            fs::create_symlink(i == 1 ? "real" : "l" + std::to_string(i - 1),
                               dir / (i == links ? t : "l" + std::to_string(i)));
        return dir / t;
    };
    const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms kWritable = kReadOnly | fs::perms::owner_write;
    const struct {
        const char* what;
        std::function<fs::path(const fs::path&)> make; // gives the path the user names
        std::string written;                            // the file that gets the bytes; empty: refused
        std::string why;
    } rows[] = {
        {"a plain file", [&](const fs::path& d) { put(d / t, "old", kWritable); return d / t; }, t, ""},
        {"a read-only file", [&](const fs::path& d) { put(d / t, "old", kReadOnly); return d / t; }, "",
         "permission denied"},
        {"a link to a file",
         [&](const fs::path& d) {
             put(d / "real", "old", kWritable);
             fs::create_symlink("real", d / t);
             return d / t;
         },
         "real", ""},
        {"a link to a read-only file",
         [&](const fs::path& d) {
             put(d / "real", "old", kReadOnly);
             fs::create_symlink("real", d / t);
             return d / t;
         },
         "", "permission denied"},
        {"a link to itself", [&](const fs::path& d) { fs::create_symlink(t, d / t); return d / t; }, "",
         "too many links"},
        {"a loop of two links",
         [&](const fs::path& d) {
             fs::create_symlink("u", d / t);
             fs::create_symlink(t, d / "u");
             return d / t;
         },
         "", "too many links"},
        {"a chain of 40 links", [&](const fs::path& d) { put(d / "real", "old", kWritable); return chain(d, 40); },
         "real", ""},
        {"a chain of 41 links", [&](const fs::path& d) { put(d / "real", "old", kWritable); return chain(d, 41); },
         "", "too many links"},
        {"a dangling link", [&](const fs::path& d) { fs::create_symlink("new", d / t); return d / t; }, "new",
         ""},
        {"a folder",
         [&](const fs::path& d) {
             fs::create_directories(d / t / "inside");
             return d / t;
         },
         "", "is a folder"},
    };
    // Every entry of a folder: a link by what it names, a file by its mode
    // and bytes, a folder by its name.
    const auto entries = [](const fs::path& dir) {
        std::map<std::string, std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string name = e.path().lexically_relative(dir).string();
            const fs::file_status st = e.symlink_status();
            if (fs::is_symlink(st)) {
                all[name] = "link to " + fs::read_symlink(e.path()).string();
            } else if (fs::is_directory(st)) {
                all[name] = "folder";
            } else {
                std::ifstream in(e.path(), std::ios::binary);
                all[name] = std::to_string(static_cast<int>(st.permissions() & fs::perms::mask)) + " " +
                            std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return all;
    };

    fs::create_directories(root / "reference");
    const tSaveAnswer reference = save(root / "reference" / t);
    ASSERT_TRUE(reference.ok) << reference.message;
    std::ifstream in(root / "reference" / t, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes.empty());
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path dir = root / ("row" + std::to_string(n++));
        fs::create_directories(dir);
        const fs::path target = row.make(dir);
        std::map<std::string, std::string> expected = entries(dir);
        const tSaveAnswer answer = save(target);
        EXPECT_EQ(answer.ok, !row.written.empty());
        EXPECT_EQ(answer.message, row.written.empty() ? refused(row.why, target) : done);
        std::map<std::string, std::string> after = entries(dir);
        if (!row.written.empty()) {
            std::string& file = expected[row.written];
            // A new file takes the mode it was made with; a replaced one keeps its own.
            file = file.empty() ? after[row.written].substr(0, after[row.written].find(' ')) + " " + bytes
                                : file.substr(0, file.find(' ')) + " " + bytes;
        }
        EXPECT_EQ(after, expected) << "only the file named gets the bytes; links stay links; nothing is left";
    }
}

} // namespace tess::test
