#pragma once
// Where the game's data lives: content/resources/<path>.<ext> and content/scenes/<name>.json.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::content {

// The content folder: TWINRUN_CONTENT if set, else the source tree's content/.
const std::filesystem::path& Root();
void SetRoot(std::filesystem::path root);

std::filesystem::path ResourceFile(std::string_view resourcePath, std::string_view extension);
std::filesystem::path SceneFile(std::string_view sceneName);

// The whole file, or nothing when it can't be read.
std::optional<std::string> ReadText(const std::filesystem::path& file);

}  // namespace engine::content
