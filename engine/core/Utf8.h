#pragma once
// UTF-8 text: reading code points, and making text safe to write where only UTF-8 may go
// (JSON lines, the log).
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Reads the next code point of UTF-8 text at index and moves index past it. Malformed bytes
// read as U+FFFD, one byte at a time. False at the end of the text.
bool DecodeUtf8(std::string_view text, std::size_t& index, char32_t& codePoint);
bool IsValidUtf8(std::string_view text);
// The text with each malformed byte replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace engine
