#pragma once
// The one way JSON text is read: malformed text, numbers beyond a double's range, nesting
// deeper than kMaxJsonDepth and a key twice in one object are all refused with the place of the
// fault, and nothing throws.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

inline constexpr int kMaxJsonDepth = 256;

// Parses any JSON value. On a fault returns false, leaves out untouched and, in error, says where
// and what ("line 3, column 7: number overflow parsing '1e999'").
bool Parse(std::string_view text, nlohmann::json& out, std::string* error = nullptr);
bool Parse(std::string_view text, nlohmann::ordered_json& out, std::string* error = nullptr);

// The JSON of a file, read as Parse reads text. Nothing when the file can't be read (error then
// left empty) or is not valid JSON (error says where and what).
std::optional<nlohmann::ordered_json> ReadFile(const std::filesystem::path& file, std::string* error);

// "line L, column C" of a byte offset into text (both counted from 1).
std::string Position(std::string_view text, std::size_t offset);

}  // namespace engine::json
