#pragma once
// A folder of the running test's own, emptied when made and removed afterwards, with the path of a
// preferences store in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// "<temporary folder>/twinrun-<tag>-<process>-<suite>-<test>"; a parameterised name's '/' is '_'.
inline std::filesystem::path ScratchPath(std::string_view tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "twinrun-" + std::string(tag) + "-" + std::to_string(::getpid());
    if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return std::filesystem::temp_directory_path() / name;
}

class ScratchDir {
public:
    explicit ScratchDir(std::string_view tag = "test") : path_(ScratchPath(tag)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The test's preferences store (not created).
    std::filesystem::path Store() const { return path_ / "prefs.sqlite"; }
    // Writes text to the named file in the folder; its path.
    std::string WriteFile(const std::string& name, const std::string& text) const {
        const auto file = path_ / name;
        std::ofstream(file) << text;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
