/*
 * Reads and changes the preferences store from the command line, and converts its entries to and
 * from JSON for recordings. Each command opens the one shared Preferences instance, works on it
 * and closes it through CloseStore, which turns a failed write into exit code 1. Value types are
 * decided by trying strict number parsers in turn, so text that isn't wholly a number stays a
 * string.
 */
#include "engine/app/PrefsCommand.h"

#include "engine/core/JsonWrite.h"
#include "engine/storage/Preferences.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

namespace engine::app {
namespace {

// Accepts the text only if the parser consumes all of it and the value fits T, so "12abc", " 12"
// and an empty text give nothing.
template <class T>
std::optional<T> WholeNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<float> FiniteFloat(std::string_view text) {
    const auto value = WholeNumber<float>(text);
    // from_chars reads "inf" and "nan" as floats; refusing them here makes `set` keep such words
    // as strings.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::string_view KindName(Preferences::Kind kind) {
    switch (kind) {
        case Preferences::Kind::Int: return "int";
        case Preferences::Kind::Float: return "float";
        case Preferences::Kind::String: return "string";
        case Preferences::Kind::Unreadable: return "unreadable";
    }
    return "string";
}

// Keeps each dumped entry on one line with its tabs as separators. Escaping the backslash too
// keeps a real newline distinct from a backslash followed by n.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// The store, open on the file; nothing (after a message on err) when it can't be opened.
Preferences* OpenStore(const std::string& file, std::ostream& err) {
    Preferences& prefs = Preferences::Instance();
    const std::filesystem::path path = file.empty() ? Preferences::DefaultPath() : std::filesystem::path(file);
    if (prefs.Open(path)) return &prefs;
    err << "twinrun: the preferences store " << path.string() << " can't be opened\n";
    prefs.Close();
    return nullptr;
}

// Closes the store; 1 with a message when the last write didn't reach the file.
int CloseStore(Preferences& prefs, std::ostream& err) {
    // Error and path are copied before Close because the message is written after it.
    const std::string failure = prefs.LastError();
    const std::string file = prefs.File().string();
    prefs.Close();
    if (failure.empty()) return 0;
    err << "twinrun: the preferences store " << file << " refused the change: " << failure << '\n';
    return 1;
}

}  // namespace

PrefValueKind ClassifyPrefValue(std::string_view text) {
    // Int comes first because every int text would also pass as a float. "3000000000" overflows
    // int and becomes a float; "1e99" overflows float as well and stays a string.
    if (WholeNumber<int>(text)) return PrefValueKind::Int;
    if (FiniteFloat(text)) return PrefValueKind::Float;
    return PrefValueKind::String;
}

nlohmann::ordered_json PrefsAsJson(const Preferences& prefs) {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& e : prefs.Dump()) {
        // The kind is checked along with the parse, so a string entry "12" stays a text. Floats
        // are read from their text as double: going through float would turn 0.1 into
        // 0.10000000149011612.
        if (e.kind == Preferences::Kind::Int) doc[e.key] = prefs.GetInt(e.key);
        else if (const auto number = WholeNumber<double>(e.text); e.kind == Preferences::Kind::Float && number)
            doc[e.key] = *number;  // the shortest form, as printed
        else doc[e.key] = e.text;
    }
    return doc;
}

bool StorePrefsJson(Preferences& prefs, const nlohmann::ordered_json& entries) {
    if (!entries.is_object()) return false;
    for (const auto& [key, value] : entries.items()) {
        // An integer just past int's range, such as 3000000000, falls through to the float branch
        // and may lose digits there.
        if (value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
            value.get<long long>() <= std::numeric_limits<int>::max())
            prefs.SetInt(key, value.get<int>());
        else if (value.is_number()) prefs.SetFloat(key, value.get<float>());
        else if (value.is_string()) prefs.SetString(key, value.get<std::string>());
        else return false;
    }
    return true;
}

int PrefsDump(const std::string& file, bool json, std::ostream& out, std::ostream& err) {
    Preferences* prefs = OpenStore(file, err);
    if (!prefs) return 1;
    if (json) {
        out << json::Dump(PrefsAsJson(*prefs)) << '\n';
    } else {
        for (const auto& e : prefs->Dump())
            out << Escaped(e.key) << '\t' << KindName(e.kind) << '\t' << Escaped(e.text) << '\n';
    }
    return CloseStore(*prefs, err);
}

int PrefsGet(const std::string& file, std::string_view key, std::ostream& out, std::ostream& err) {
    Preferences* prefs = OpenStore(file, err);
    if (!prefs) return 1;
    // Starts as a failure and becomes 0 only when the key is found, so an empty stored value still
    // counts as found.
    int code = 1;
    for (const auto& e : prefs->Dump())
        if (e.key == key) {
            out << e.text << '\n';
            code = 0;
            break;
        }
    if (code != 0) err << "twinrun: no preference '" << key << "'\n";
    // The outcome of closing isn't used: the exit code says only whether the key was there.
    CloseStore(*prefs, err);
    return code;
}

int PrefsSet(const std::string& file, std::string_view key, std::string_view value, std::ostream& err) {
    Preferences* prefs = OpenStore(file, err);
    if (!prefs) return 1;
    // ClassifyPrefValue has already run the same parser on the same text, so the optional
    // dereferenced in each case holds a value.
    switch (ClassifyPrefValue(value)) {
        case PrefValueKind::Int: prefs->SetInt(key, *WholeNumber<int>(value)); break;
        case PrefValueKind::Float: prefs->SetFloat(key, *FiniteFloat(value)); break;
        case PrefValueKind::String: prefs->SetString(key, value); break;
    }
    // The setters' outcome isn't seen above; a refused write shows up here as exit code 1.
    return CloseStore(*prefs, err);
}

int PrefsClear(const std::string& file, std::ostream& err) {
    Preferences* prefs = OpenStore(file, err);
    if (!prefs) return 1;
    prefs->DeleteAll();
    return CloseStore(*prefs, err);
}

}  // namespace engine::app
