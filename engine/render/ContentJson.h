#pragma once
// Reads a small JSON data file of the content folder.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string_view>

namespace engine::content {

// The parsed file; nothing, with an error naming what, the file and the fault's position, when
// the file is missing or malformed.
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file, std::string_view what);

}  // namespace engine::content
