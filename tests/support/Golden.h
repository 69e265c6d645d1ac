#pragma once
// Expected outputs kept as text files under tests/ (golden files). A test reads its file, or, run
// with TWINRUN_UPDATE_GOLDEN=1 in the environment, writes what it produced there instead; review
// and commit the changed files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace golden {

inline bool Updating() {
    const char* value = std::getenv("TWINRUN_UPDATE_GOLDEN");
    return value && std::string_view(value) == "1";
}

// A path under the source tree's tests/ folder.
inline std::filesystem::path Path(std::string_view relative) {
    return std::filesystem::path(TWINRUN_TESTS_DIR) / relative;
}

inline std::optional<std::string> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The golden file's text; when updating, the file is rewritten with `actual` first. Nothing when
// the file is missing.
inline std::optional<std::string> Expect(const std::filesystem::path& path, const std::string& actual) {
    if (Updating()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << actual;
    }
    return Read(path);
}

}  // namespace golden
