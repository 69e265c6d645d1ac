/*
 * Translates between keys and their text names through one table indexed by the key's numeric
 * value.
 */
#include "engine/input/Keys.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

// The order must match the Key enum, since the position is the key's value: index 26 is "0" for
// Digit0 and index 36 is "left" for Left.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "a",    "b",     "c",      "d",      "e",   "f",         "g",      "h",     "i",       "j",   "k",    "l",     "m",
    "n",    "o",     "p",      "q",      "r",   "s",         "t",      "u",     "v",       "w",   "x",    "y",     "z",
    "0",    "1",     "2",      "3",      "4",   "5",         "6",      "7",     "8",       "9",   "left", "right", "up",
    "down", "space", "return", "escape", "tab", "backspace", "delete", "shift", "control", "alt", "f1",   "f2",    "f3",
    "f4",   "f5",    "f6",     "f7",     "f8",  "f9",        "f10",    "f11",   "f12",
};

// Folds only a, so b must already be lower case, as the table's names are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (EqualsIgnoringCase(name, kNames[i])) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view KeyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    // Key::Count or a larger value gives an empty view instead of reading past the table.
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace engine
