#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace tess::test {

// A folder of its own per test and per process, removed afterwards: ctest runs
// cases side by side, and several builds of the suite may run at once on one
// machine, so a name made of the test's name alone is not enough.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem = "tess")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = stem + "-" + std::to_string(::getpid());
        if (info)
            name += std::string("-") + info->test_suite_name() + "-" + info->name();
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::u16string file(const std::string& name) const { return (m_path / name).u16string(); }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace tess::test
