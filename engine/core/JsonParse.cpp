#include "engine/core/JsonParse.h"

#include "engine/core/Content.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

namespace engine::json {
namespace {

// Offset of the first '[' or '{' that opens a level deeper than limit, or npos.
std::size_t TooDeep(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            depth = std::max(0, depth - 1);
        }
    }
    return std::string_view::npos;
}

// The library's reason, without its "[json.exception...]" tag and its own position.
std::string Reason(std::string_view what) {
    if (const std::size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
    if (const std::size_t column = what.find("column "); column != std::string_view::npos)
        if (const std::size_t colon = what.find(": ", column); colon != std::string_view::npos)
            what.remove_prefix(colon + 2);
    return std::string(what);
}

// Offset of the opening quote of the key-th key (from 0) in text, or npos.
std::size_t KeyOffset(std::string_view text, std::size_t key) {
    bool inString = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                std::size_t next = i + 1;
                while (next < text.size() && std::isspace(static_cast<unsigned char>(text[next]))) ++next;
                if (next < text.size() && text[next] == ':' && key-- == 0) return start;
            }
        } else if (c == '"') {
            inString = true;
            start = i;
        }
    }
    return std::string_view::npos;
}

// Builds the tree from the library's reader, stopping at the first fault or at a key an object
// already holds, and remembering where it was. Keys are known to be new, so an ordered object
// takes each at its end without the search its own insert makes (which made objects of
// thousands of keys parse in quadratic time).
template <class J>
class Builder {
public:
    using number_integer_t = typename J::number_integer_t;
    using number_unsigned_t = typename J::number_unsigned_t;
    using number_float_t = typename J::number_float_t;
    using string_t = typename J::string_t;
    using binary_t = typename J::binary_t;

    explicit Builder(J& result) : root_(result) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(number_integer_t value) { return Put(value); }
    bool number_unsigned(number_unsigned_t value) { return Put(value); }
    bool number_float(number_float_t value, const string_t&) { return Put(value); }
    bool string(string_t& value) { return Put(value); }
    bool binary(binary_t& value) { return Put(std::move(value)); }

    bool start_object(std::size_t) {
        if (depth_ == keys_.size()) keys_.emplace_back();
        keys_[depth_++].clear();
        return Open(J::value_t::object);
    }
    bool end_object() {
        --depth_;
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(J::value_t::array); }
    bool end_array() {
        open_.pop_back();
        return true;
    }

    bool key(string_t& name) {
        if (!keys_[depth_ - 1].insert(name).second) {
            duplicate = name;
            duplicateKey = keysSeen_;
            return false;
        }
        ++keysSeen_;
        auto& object = open_.back()->template get_ref<typename J::object_t&>();
        if constexpr (requires { object.emplace_back(name, nullptr); })
            element_ = &object.emplace_back(name, nullptr).second;
        else element_ = &object[name];
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& lastToken, const Exception& ex) {
        // A number out of range is reported at its first character, any other fault at the
        // character the reader stopped on.
        const bool number = ex.id == 406;
        offset = number ? position - std::min(position, lastToken.size()) : (position == 0 ? 0 : position - 1);
        reason = Reason(ex.what());
        return false;
    }

    std::size_t offset = 0;
    std::string reason;
    std::optional<std::string> duplicate;  // the key found twice in one object
    std::size_t duplicateKey = 0;          // its place among all keys of the text

private:
    // The value goes where the reader is: the root, the end of the open list or the key just read.
    template <class Value>
    J* Place(Value&& value) {
        if (open_.empty()) {
            root_ = J(std::forward<Value>(value));
            return &root_;
        }
        if (J& list = *open_.back(); list.is_array()) {
            auto& items = list.template get_ref<typename J::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        *element_ = J(std::forward<Value>(value));
        return element_;
    }
    template <class Value>
    bool Put(Value&& value) {
        Place(std::forward<Value>(value));
        return true;
    }
    bool Open(typename J::value_t type) {
        open_.push_back(Place(type));
        return true;
    }

    J& root_;
    std::vector<J*> open_;                               // the lists and objects being read, innermost last
    J* element_ = nullptr;                               // the value of the key just read
    std::vector<std::unordered_set<std::string>> keys_;  // of each open object, reused by depth
    std::size_t depth_ = 0;
    std::size_t keysSeen_ = 0;
};

template <class J>
bool ParseInto(std::string_view text, J& out, std::string* error) {
    if (const std::size_t deep = TooDeep(text, kMaxJsonDepth); deep != std::string_view::npos) {
        if (error) *error = Position(text, deep) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    J parsed;
    Builder<J> builder(parsed);
    const bool ok = J::sax_parse(text.begin(), text.end(), &builder);
    if (!ok && builder.duplicate) {
        if (error)
            *error = Position(text, KeyOffset(text, builder.duplicateKey)) + ": the key \"" + *builder.duplicate +
                     "\" appears twice in one object";
        return false;
    }
    if (!ok) {
        if (error)
            *error =
                Position(text, builder.offset) + ": " + (builder.reason.empty() ? "malformed JSON" : builder.reason);
        return false;
    }
    out = std::move(parsed);
    return true;
}

}  // namespace

std::string Position(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t newline = before.rfind('\n');
    const std::size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

bool Parse(std::string_view text, nlohmann::json& out, std::string* error) { return ParseInto(text, out, error); }
bool Parse(std::string_view text, nlohmann::ordered_json& out, std::string* error) {
    return ParseInto(text, out, error);
}

std::optional<nlohmann::ordered_json> ReadFile(const std::filesystem::path& file, std::string* error) {
    if (error) error->clear();
    const std::optional<std::string> text = content::ReadText(file);
    if (!text) return std::nullopt;
    nlohmann::ordered_json node;
    if (!Parse(*text, node, error)) return std::nullopt;
    return node;
}

}  // namespace engine::json
