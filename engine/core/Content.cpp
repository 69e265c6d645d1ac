/*
 * Builds paths to resources and scenes under one process-wide root folder and reads whole files as
 * text.
 */
#include "engine/core/Content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine::content {
namespace {
std::filesystem::path& RootStorage() {
    // Worked out on the first call and kept, so a later change to the environment variable has no
    // effect. An empty value counts as unset.
    static std::filesystem::path root = [] {
        if (const char* env = std::getenv("TWINRUN_CONTENT"); env && *env) return std::filesystem::path(env);
        return std::filesystem::path(TWINRUN_SOURCE_CONTENT);
    }();
    return root;
}
}  // namespace

const std::filesystem::path& Root() { return RootStorage(); }
void SetRoot(std::filesystem::path root) { RootStorage() = std::move(root); }

std::filesystem::path ResourceFile(std::string_view resourcePath, std::string_view extension) {
    std::string name(resourcePath);
    // The extension is appended as text, so a dot already in the path survives: "a/b1.2" with
    // "png" gives b1.2.png.
    name += '.';
    name += extension;
    return Root() / "resources" / name;
}

std::filesystem::path SceneFile(std::string_view sceneName) {
    return Root() / "scenes" / (std::string(sceneName) + ".json");
}

std::optional<std::string> ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace engine::content
