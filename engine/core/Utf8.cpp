/*
 * Decodes UTF-8 strictly, one code point per call, and builds a validity check and a repair on
 * that single decoder. DecodeUtf8 moves the caller's index by the bytes it used; the other two
 * compare the index before and after to tell a malformed byte from a real U+FFFD, which takes
 * three bytes.
 */
#include "engine/core/Utf8.h"

namespace engine {

bool DecodeUtf8(std::string_view text, std::size_t& index, char32_t& codePoint) {
    if (index >= text.size()) return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++index;
        return true;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    }
    // Continuation bytes and leads from 0xF8 up leave length at 0. Only one byte is skipped, so
    // decoding picks up again at the very next byte.
    if (length == 0 || index + length > text.size()) {
        codePoint = kReplacementCharacter;
        ++index;
        return true;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(index + i);
        if ((next & 0xC0) != 0x80) {
            codePoint = kReplacementCharacter;
            ++index;
            return true;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by length: the least code point that needs that many bytes. C0 80 gives 0 with
    // length 2, below 0x80, so it is overlong.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = cp < kMinimum[length];
    const bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
    if (overlong || invalid) {
        codePoint = kReplacementCharacter;
        ++index;
        return true;
    }
    codePoint = cp;
    index += length;
    return true;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        char32_t c = 0;
        DecodeUtf8(text, i, c);
        // A replacement character read from one byte stands for a malformed one.
        if (c == kReplacementCharacter && i == at + 1) return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        char32_t c = 0;
        DecodeUtf8(text, i, c);
        if (c == kReplacementCharacter && i == at + 1) out += "\xEF\xBF\xBD";
        else out.append(text.substr(at, i - at));
    }
    return out;
}

}  // namespace engine
