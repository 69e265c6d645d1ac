#pragma once
// The one way JSON text is written: every line the program prints or stores, the content files it
// writes, and the records the store keeps (engine/storage/Json.h streams them with the pieces
// below). Its reader is engine/core/JsonParse.h.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::json {

// Compact text of a node. A number is the shortest text that reads back to it: a double that is
// exactly a 32-bit float (every float put in a node is) as that float's shortest text (0.1f ->
// 0.1), any other double as its own (1/3. -> 0.3333333333333333); a whole one keeps a fraction
// (2.0). Text that isn't UTF-8 is written as ValidUtf8 makes it; controls, quotes and
// backslashes are escaped, every other character kept as it is.
std::string Dump(const nlohmann::ordered_json& node);
// The text of hand-made content: ", " and ": " between items, one space of indent a level, and a
// list or object kept on one line while it and its indent fit in width columns (with width 0,
// only empty ones are).
std::string DumpIndented(const nlohmann::ordered_json& node, std::size_t width = 100);

// Equal as values, whatever text they were read from: objects whatever their key order, and a
// number that is exactly a float equal to one that rounds to that float, so a line Dump wrote
// (0.1) and one a writer of every double's digits wrote (0.10000000149011612) agree.
bool SameValue(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
// The float a number read as a double stands for: the nearest one, the largest float for a
// number that only just passes it (the largest float's own shortest text does); false for one
// beyond a float's range.
bool NearestFloat(double d, float& out);

// The pieces Dump writes values with, for a writer that streams a record's fields.
// A float as Dump writes one; "null" for infinities and NaN, which JSON cannot hold.
void AppendFloat(std::string& out, float value);
void AppendInteger(std::string& out, long long value);
// A quoted, escaped string.
void AppendString(std::string& out, std::string_view text);

}  // namespace engine::json
