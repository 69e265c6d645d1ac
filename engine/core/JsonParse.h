#pragma once
// The one way JSON text is read: malformed text, numbers beyond a double's range, nesting
// deeper than kMaxJsonDepth and a key twice in one object are all refused with the place of the
// fault, and nothing throws.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::json {

inline constexpr int kMaxJsonDepth = 256;

// Parses any JSON value. On a fault returns false, leaves out untouched and, in error, says where
// and what ("line 3, column 7: number overflow parsing '1e999'").
bool Parse(std::string_view text, nlohmann::json& out, std::string* error = nullptr);
bool Parse(std::string_view text, nlohmann::ordered_json& out, std::string* error = nullptr);

// "line L, column C" of a byte offset into text (both counted from 1).
std::string Position(std::string_view text, std::size_t offset);

}  // namespace engine::json
