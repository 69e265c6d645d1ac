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

// The library's tree builder, stopping at the first fault or at a key an object already holds,
// and remembering where it was.
template <class J>
class Builder : public nlohmann::detail::json_sax_dom_parser<J> {
    using Base = nlohmann::detail::json_sax_dom_parser<J>;

public:
    explicit Builder(J& result) : Base(result, false) {}

    bool start_object(std::size_t length) {
        if (depth_ == keys_.size()) keys_.emplace_back();
        keys_[depth_++].clear();
        return Base::start_object(length);
    }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool key(typename J::string_t& name) {
        if (!keys_[depth_ - 1].insert(name).second) {
            duplicate = name;
            duplicateKey = keysSeen_;
            return false;
        }
        ++keysSeen_;
        return Base::key(name);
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
    const bool ok = J::sax_parse(text.begin(), text.end(), &builder) && !builder.is_errored();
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
