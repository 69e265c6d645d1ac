#pragma once
// `twinrun prefs dump|get KEY|set KEY VALUE|clear` on the preferences store.
// Each returns the exit code: 0, or 1 with a message on err.
#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {
class Preferences;
}

namespace engine::app {

// Every entry as one JSON object {"key": value}: ints and floats as numbers, strings as texts.
nlohmann::ordered_json PrefsAsJson(const Preferences& prefs);
// Sets every entry of such an object; false (after setting those before it) at a value that is
// neither a number nor a text.
bool StorePrefsJson(Preferences& prefs, const nlohmann::ordered_json& entries);

// What `set` stores: an int when the whole text is one, else a float when the whole text is a
// finite one, else the text as a string.
enum class PrefValueKind { Int, Float, String };
PrefValueKind ClassifyPrefValue(std::string_view text);

// file empty: Preferences::DefaultPath().
// One `key<TAB>kind<TAB>value` line per entry sorted by key (kind: int, float or string;
// backslash, tab, newline and carriage return escaped as \\ \t \n \r), or with json one
// JSON object {"key": value, ...}.
int PrefsDump(const std::string& file, bool json, std::ostream& out, std::ostream& err);
// The value alone; 1 when the key is missing.
int PrefsGet(const std::string& file, std::string_view key, std::ostream& out, std::ostream& err);
int PrefsSet(const std::string& file, std::string_view key, std::string_view value, std::ostream& err);
int PrefsClear(const std::string& file, std::ostream& err);

}  // namespace engine::app
