#pragma once
// A private folder in the temporary folder for a tool's scratch files, removed with everything in
// it when it goes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace tools {

class ScratchFolder {
public:
    // "<temporary folder>/twinrun-<name>-XXXXXX"; Path() is empty when it couldn't be made.
    explicit ScratchFolder(std::string_view name) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("twinrun-" + std::string(name) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tools
