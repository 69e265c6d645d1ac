/*
 * Turns a JSON tree into text, either compact or spaced and wrapped to a width, and compares trees
 * by the values that text stands for. Both writers run through the recursive Emit, which appends
 * to one output string and picks the number format by style. The compact form shortens a double
 * that is exactly a float to the float's digits, so a value may read back as a slightly different
 * double. SameValue allows for that by comparing such numbers as floats.
 */
#include "engine/core/JsonWrite.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace engine::json {
using JsonNode = nlohmann::ordered_json;

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
// Doubles below this magnitude (and above kFloatMax) round to kFloatMax rather than infinity.
const double kFloatOverflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

// The range test comes first because casting a double beyond float's range is undefined; it also
// turns away NaN and infinity. 0.5 is exact, 0.1 is not.
bool IsExactFloat(double d) { return std::fabs(d) <= kFloatMax && static_cast<double>(static_cast<float>(d)) == d; }

// Dump writes a number that is exactly a float as the float's shortest text, which reads back as
// the double nearest that text: the two stand for the same float.
bool SameNumber(const JsonNode& a, const JsonNode& b) {
    if (a == b) return true;
    if (!a.is_number_float() && !b.is_number_float()) return false;
    const double x = a.get<double>(), y = b.get<double>();
    float fx = 0, fy = 0;
    // At least one side must be an exact float, so two full-precision doubles that merely round to
    // the same float stay different. Example: the float 0.1 held as 0.10000000149011612 matches a
    // parsed 0.1, as both are nearest to the same float.
    return (IsExactFloat(x) || IsExactFloat(y)) && NearestFloat(x, fx) && NearestFloat(y, fy) && fx == fy;
}

// A whole value keeps a fraction so that it reads back as a float.
void AppendFraction(char* begin, char*& end) {
    // Writes up to two characters at end, which is why callers hold back two bytes of their buffer
    // from to_chars. "3" becomes "3.0", while "1e+20" already reads as a float and stays.
    if (std::find_if(begin, end, [](char c) { return c == '.' || c == 'e'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
}

void AppendDouble(std::string& out, double d) {
    char buf[40];
    char* end = std::to_chars(buf, buf + sizeof buf - 2, d).ptr;
    AppendFraction(buf, end);
    out.append(buf, end);
}

// Readers parse numbers as doubles; a handful of shortest float texts round differently through
// a double (7.038531e-26 is one), and those take the double's own exact text instead.
bool ReadsBackThroughDouble(const char* begin, const char* end, float value) {
    double d = 0;
    std::from_chars(begin, end, d);
    return static_cast<float>(d) == value;
}

// JSON has no text for NaN or infinity, so they become null, and reading the output gives a null
// rather than a number.
void AppendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) out += "null";
    else if (IsExactFloat(d)) AppendFloat(out, static_cast<float>(d));
    else AppendDouble(out, d);
}

template <class I>
void AppendWhole(std::string& out, I value) {
    // The longest 64-bit values take 20 characters, sign included, so to_chars can't run out of
    // room here.
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendEscaped(std::string& out, char c) {
    switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) {
        out += c;
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// A double as hand-written content shows it: the shortest digits that read back, in plain
// notation from 1e-4 up to 1e16 and as d.ddde+XX outside, a whole value keeping ".0".
void AppendWrittenDouble(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[40];
    // Scientific form gives the shortest digits and the exponent separately, and the code below
    // only places the point. 1500 gives "1.5e+03", so digits is "15" and exponent 3.
    char* end = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr;
    const std::string_view text(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e = text.find('e');
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), end, exponent);
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
        if (c != '.') digits += c;
    if (negative) out += '-';
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (digits.size() > 1) out += '.' + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        // 0.00025 has digits "25" and exponent -4: three zeros follow the point, then the digits.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        // whole counts the digits before the point. 1500 has whole 4, so "15" is padded to "1500"
        // and gets ".0"; 12.75 has whole 2 and splits into "12" and "75".
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) out += digits + std::string(whole - digits.size(), '0') + ".0";
        else out += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
}

enum class Style { Compact, Spaced };

void Emit(std::string& out, const JsonNode& node, Style style = Style::Compact) {
    using Type = JsonNode::value_t;
    const bool spaced = style == Style::Spaced;
    switch (node.type()) {
        case Type::boolean: out += node.get<bool>() ? "true" : "false"; return;
        case Type::number_integer: AppendWhole(out, node.get<std::int64_t>()); return;
        case Type::number_unsigned: AppendWhole(out, node.get<std::uint64_t>()); return;
        case Type::number_float:
            if (spaced) AppendWrittenDouble(out, node.get<double>());
            else AppendNumber(out, node.get<double>());
            return;
        case Type::string: AppendString(out, node.get_ref<const std::string&>()); return;
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& element : node) {
                if (!first) out += spaced ? ", " : ",";
                first = false;
                Emit(out, element, style);
            }
            out += ']';
            return;
        }
        case Type::object: {
            out += '{';
            bool first = true;
            for (auto it = node.begin(); it != node.end(); ++it) {
                if (!first) out += spaced ? ", " : ",";
                first = false;
                AppendString(out, it.key());
                out += spaced ? ": " : ":";
                Emit(out, it.value(), style);
            }
            out += '}';
            return;
        }
        // Null lands here, and so does any type JSON text can't express, such as binary.
        default: out += "null"; return;
    }
}

void EmitIndented(std::string& out, const JsonNode& node, std::size_t indent, std::size_t width) {
    std::string flat;
    Emit(flat, node, Style::Spaced);
    // The value stays on one line when its own text plus the indent fits in width. Scalars and
    // empty containers have nowhere to break, so they are written flat at any length.
    if (flat.size() + indent <= width || !node.is_structured() || node.empty()) {
        out += flat;
        return;
    }
    const std::string pad(indent + 1, ' ');
    out += node.is_array() ? "[\n" : "{\n";
    bool first = true;
    for (auto it = node.begin(); it != node.end(); ++it) {
        if (!first) out += ",\n";
        first = false;
        out += pad;
        if (node.is_object()) {
            AppendString(out, it.key());
            out += ": ";
        }
        EmitIndented(out, it.value(), indent + 1, width);
    }
    out += '\n' + std::string(indent, ' ') + (node.is_array() ? ']' : '}');
}

}  // namespace

// Rounds to float without the undefined cast for values just past kFloatMax, which are clamped by
// hand. On false, out is left untouched.
bool NearestFloat(double d, float& out) {
    const double magnitude = std::fabs(d);
    if (magnitude <= kFloatMax) {
        out = static_cast<float>(d);
        return true;
    }
    // Written as a negated less-than so that NaN, which fails every comparison, is refused along
    // with infinity and values too large to round down.
    if (!(magnitude < kFloatOverflow)) return false;
    out = d > 0 ? kFloatMax : -kFloatMax;
    return true;
}

void AppendFloat(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[40];
    char* end = std::to_chars(buf, buf + sizeof buf - 2, value).ptr;
    // Widening a float to double is exact, so the longer text always leads back to this same
    // float.
    if (!ReadsBackThroughDouble(buf, end, value)) return AppendDouble(out, value);
    AppendFraction(buf, end);
    out.append(buf, end);
}

void AppendInteger(std::string& out, long long value) { AppendWhole(out, value); }

void AppendString(std::string& out, std::string_view text) {
    // Invalid text is repaired and sent through once more; the recursion ends only because
    // ValidUtf8 is expected to return text that IsValidUtf8 accepts.
    if (!IsValidUtf8(text)) return AppendString(out, ValidUtf8(text));
    out += '"';
    for (char c : text) AppendEscaped(out, c);
    out += '"';
}

std::string Dump(const JsonNode& node) {
    std::string out;
    Emit(out, node);
    return out;
}

std::string DumpIndented(const JsonNode& node, std::size_t width) {
    std::string out;
    EmitIndented(out, node, 0, width);
    return out;
}

bool SameValue(const JsonNode& a, const JsonNode& b) {
    // Numbers are compared before the types are, so the integer 1 equals the float 1.0.
    if (a.is_number() && b.is_number()) return SameNumber(a, b);
    if (a.type() != b.type() || a.size() != b.size()) return false;
    // Lists must match in order; the objects below may hold their keys in any order.
    if (a.is_array()) return std::equal(a.begin(), a.end(), b.begin(), SameValue);
    if (!a.is_object()) return a == b;
    // With sizes equal and no key repeated, finding each key of a in b is enough, and b needs no
    // pass of its own.
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || !SameValue(it.value(), *other)) return false;
    }
    return true;
}

}  // namespace engine::json
