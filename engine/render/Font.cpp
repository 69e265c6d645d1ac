/*
 * Turns a TrueType file into text measurements and glyph quads, with stb_truetype reading the
 * outlines and rendering distance-field images. Glyphs go through two stages: GlyphFor caches
 * metrics, which is enough for measuring, and BakedGlyphFor adds the atlas image when Layout or
 * Prepare first needs it. Layout splits the text into lines, fixes a baseline from the alignment,
 * then walks a pen along each line. Stored metrics are per unit of size and scaled on the way out.
 * Const methods write to the mutable glyph cache, atlas and line scratch, so calls on one font
 * from several threads need outside locking.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr char32_t kReplacement = 0xFFFD;
constexpr int kAtlasWidth = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kGap = 1;
constexpr unsigned char kOnEdge = 128;
// Makes the field fall to 0 exactly at the margin's edge: a point 6 pixels outside the outline
// gets 128 - 6 * (128 / 6) = 0. A padding change therefore carries through to the scale.
constexpr float kDistanceScale = 128.f / Font::kPadding;

// Indexed by the enum's value, so the order must match TextAlign.
constexpr std::array<std::string_view, 9> kAlignNames = {
    "UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
    "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight",
};

// An unreadable file and an empty one both give an empty vector, which Load treats as the same
// failure.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Column and Row rely on TextAlign listing its values row by row, three to a row. MiddleRight is
// 5, so its column is 5 % 3 = 2 and its row is 5 / 3 = 1.
int Column(TextAlign align) { return static_cast<int>(align) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAlign align) { return static_cast<int>(align) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

std::span<const std::string_view> EnumNames(TextAlign) { return kAlignNames; }

// Defined here so that Font.h needs no stb header. The destructor is defaulted in this file for
// the same reason: unique_ptr must see the complete type to delete it.
struct Font::Info {
    stbtt_fontinfo font{};
};

Font::Font() : info_(std::make_unique<Info>()) {}
Font::~Font() = default;

// A failed load stores an empty Font in the slot, so the reference is valid either way and the
// file isn't tried again on later calls.
Font& Font::Default(bool bold) {
    static const auto make = [](const char* file) {
        std::unique_ptr<Font> font = Load(file);
        return font ? std::move(font) : std::unique_ptr<Font>(new Font());
    };
    static std::unique_ptr<Font> regular;
    static std::unique_ptr<Font> heavy;
    std::unique_ptr<Font>& slot = bold ? heavy : regular;
    if (!slot) slot = make(bold ? kBoldFile : kRegularFile);
    return *slot;
}

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file) {
    std::vector<unsigned char> data = ReadBytes(file);
    if (data.empty()) {
        log::Error("Font: cannot read {}", file.string());
        return nullptr;
    }
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<Font> font(new Font());
    if (!font->Init(std::move(data), file)) return nullptr;
    return font;
}

bool Font::Init(std::vector<unsigned char> data, const std::filesystem::path& file) {
    // Index 0 picks the first font when the file is a collection.
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info_->font, data.data(), offset)) {
        log::Error("Font: {} is not a TrueType font", file.string());
        return false;
    }
    // Empty() tests data_, so the font counts as loaded from here on; a failure above leaves it
    // empty.
    data_ = std::move(data);
    // stb keeps a pointer into the data; moving the vector keeps its buffer.
    scale_ = stbtt_ScaleForMappingEmToPixels(&info_->font, kBakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info_->font, &ascent, &descent, &lineGap);
    // Converts font units to fractions of an em. With 2048 units per em, an ascent of 1536 becomes
    // 0.75, or 48 at text size 64.
    const float perUnit = scale_ / kBakeSize;
    ascent_ = ascent * perUnit;
    descent_ = descent * perUnit;
    // The descent is negative, so subtracting it adds the depth below the baseline.
    lineHeight_ = (ascent - descent + lineGap) * perUnit;

    atlas_.width = kAtlasWidth;
    atlas_.height = kAtlasWidth;
    atlas_.channels = 1;
    atlas_.pixels.assign(static_cast<std::size_t>(atlas_.width) * atlas_.height, 0);
    // Caches metrics for printable ASCII and the replacement sign; no image is made yet.
    for (char32_t c = 32; c < 127; ++c) GlyphFor(c);
    GlyphFor(kReplacement);
    return true;
}

float Font::Advance(char32_t codePoint, float size) const {
    if (Empty()) return 0;
    return GlyphFor(codePoint).advance * size;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    if (Empty()) return 0;
    const int a = GlyphFor(left).index, b = GlyphFor(right).index;
    // Index 0 means the font lacks the glyph, so there is no pair to look up.
    if (a == 0 || b == 0) return 0;
    return stbtt_GetGlyphKernAdvance(&info_->font, a, b) * scale_ / kBakeSize * size;
}

// Finds or creates the cached metrics. The returned reference stays valid while more glyphs are
// added, because unordered_map doesn't move its elements on a rehash; callers hold on to it while
// others are looked up.
Font::Glyph& Font::GlyphFor(char32_t codePoint) const {
    if (auto it = glyphs_.find(codePoint); it != glyphs_.end()) return it->second;
    Glyph glyph = MakeGlyph(codePoint);
    // Code points up to 32 keep their own entry, so a missing control character shows no
    // replacement sign. Excluding kReplacement itself ends the recursion when the font lacks that
    // sign too.
    if (glyph.index == 0 && codePoint != kReplacement && codePoint > 32) {
        // Not in the font: show the replacement sign instead.
        const Glyph replacement = GlyphFor(kReplacement);
        return glyphs_.emplace(codePoint, replacement).first->second;
    }
    return glyphs_.emplace(codePoint, glyph).first->second;
}

Font::Glyph Font::MakeGlyph(char32_t codePoint) const {
    Glyph glyph;
    glyph.index = stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codePoint));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_->font, glyph.index, &advance, &bearing);
    glyph.advance = advance * scale_ / kBakeSize;
    return glyph;
}

const Font::Glyph& Font::BakedGlyphFor(char32_t codePoint) const {
    Glyph& glyph = GlyphFor(codePoint);
    if (!glyph.baked) Bake(glyph);
    return glyph;
}

void Font::Prepare(char32_t first, char32_t last) const {
    if (Empty()) return;
    for (char32_t c = first; c <= last; ++c) BakedGlyphFor(c);
}

// Renders the glyph's distance field and packs it into the atlas. The flag is set first, so a
// blank glyph or one that found no room isn't tried again; its atlasW stays 0 and Layout draws
// nothing for it.
void Font::Bake(Glyph& glyph) const {
    glyph.baked = true;
    if (glyph.index == 0 || stbtt_IsGlyphEmpty(&info_->font, glyph.index)) return;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&info_->font, scale_, glyph.index, kPadding, kOnEdge, kDistanceScale, &w, &h, &xoff, &yoff);
    if (!sdf) return;
    if (PlaceInAtlas(glyph, sdf, w, h)) {
        // stb's offsets are y-down from the pen; quads are y-up.
        glyph.quadMin = Vec2(xoff, -(yoff + h)) / kBakeSize;
        // With yoff = -42 and h = 48, the quad runs from -6 / 48 = -0.125 to 42 / 48 = 0.875
        // around the baseline. The margin is part of the quad, since w and h include it.
        glyph.quadMax = Vec2(xoff + w, -yoff) / kBakeSize;
    }
    // The pixels were copied if they found room, so stb's buffer is released either way.
    stbtt_FreeSDF(sdf, nullptr);
}

// Packs images left to right on shelves, each as tall as its tallest image. Images 40 wide take 41
// with the gap: twelve fill 492 of 512 columns, and the thirteenth would reach 533, so it opens a
// new shelf.
bool Font::PlaceInAtlas(Glyph& glyph, const std::uint8_t* pixels, int w, int h) const {
    if (w + kGap > atlas_.width) return false;
    if (shelfX_ + w + kGap > atlas_.width) {
        shelfY_ += shelfHeight_ + kGap;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // Grows by doubling the height, 512 up to 4096. The width never changes, so the row stride
    // holds and resize just appends zeroed rows below the existing images.
    while (shelfY_ + h + kGap > atlas_.height) {
        if (atlas_.height * 2 > kAtlasMaxHeight) {
            // The full atlas is logged once per font, however many glyphs fail afterwards.
            if (!atlasFullReported_) log::Error("Font: glyph atlas is full");
            atlasFullReported_ = true;
            return false;
        }
        atlas_.height *= 2;
        atlas_.pixels.resize(static_cast<std::size_t>(atlas_.width) * atlas_.height, 0);
    }
    // Copied row by row because the source rows are w bytes apart and the atlas rows are its full
    // width apart.
    for (int row = 0; row < h; ++row)
        std::memcpy(&atlas_.pixels[static_cast<std::size_t>(shelfY_ + row) * atlas_.width + shelfX_],
                    pixels + static_cast<std::size_t>(row) * w, static_cast<std::size_t>(w));
    glyph.atlasX = shelfX_;
    glyph.atlasY = shelfY_;
    glyph.atlasW = w;
    glyph.atlasH = h;
    shelfX_ += w + kGap;
    shelfHeight_ = std::max(shelfHeight_, h);
    ++atlas_.version;
    return true;
}

// Uses metrics alone, so measuring doesn't touch the atlas. The sum must match the pen steps in
// Layout, kerning included, or aligned lines would be off.
float Font::LineWidth(std::string_view text) const {
    float width = 0;
    char32_t previous = 0;
    std::size_t i = 0;
    char32_t c = 0;
    while (DecodeUtf8(text, i, c)) {
        if (previous) width += Kerning(previous, c, 1);
        width += GlyphFor(c).advance;
        previous = c;
    }
    return width;
}

// Produces byte ranges into text, with wrapWidth per unit of size; 0 or less turns wrapping off.
// Empty text gives one empty line, and a trailing newline adds one.
void Font::SplitLines(std::string_view text, float wrapWidth, std::vector<LineSpan>& lines) const {
    lines.clear();
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::size_t lineStart = start;
        if (wrapWidth > 0) {
            // Break at the last space that keeps the line within the width.
            std::size_t lastBreak = std::string_view::npos;
            // Running to i == end makes the last word count as well. With characters 1 wide and a
            // width of 5, "aa bb cc" measures 2, 5, then 8 at the end; the line is cut at 5 and
            // scanning restarts at 6, dropping the space.
            for (std::size_t i = lineStart; i <= end; ++i) {
                if (i != end && text[i] != ' ') continue;
                const float width = LineWidth(text.substr(lineStart, i - lineStart));
                // Without an earlier break the line holds a single word, which stays whole even
                // when too wide.
                if (width > wrapWidth && lastBreak != std::string_view::npos) {
                    lines.push_back({lineStart, lastBreak, LineWidth(text.substr(lineStart, lastBreak - lineStart))});
                    lineStart = lastBreak + 1;
                    lastBreak = std::string_view::npos;
                    i = lineStart - 1;
                    continue;
                }
                lastBreak = i;
            }
        }
        lines.push_back({lineStart, end, LineWidth(text.substr(lineStart, end - lineStart))});
        if (end == text.size()) break;
        start = end + 1;
    }
}

Vec2 Font::Measure(std::string_view text, float size) const {
    if (Empty()) return {0, 0};
    SplitLines(text, 0, lines_);
    float width = 0;
    for (const LineSpan& line : lines_) width = std::max(width, line.width);
    // Counts a full line height for each line, so the height exceeds Layout's extent by one line
    // gap.
    return Vec2(width, static_cast<float>(lines_.size()) * lineHeight_) * size;
}

Vec2 Font::Layout(std::string_view text, float size, const Rect& box, TextAlign align, std::vector<GlyphQuad>& out,
                  float wrapWidth) const {
    if (Empty() || size <= 0) return {0, 0};
    // Line widths are stored per unit of size, so the limit is divided by the size to match.
    SplitLines(text, wrapWidth / size, lines_);
    const float lineHeight = lineHeight_ * size;
    const float blockHeight = (ascent_ - descent_) * size + (lines_.size() - 1) * lineHeight;
    float baseline = 0;
    // For a box from 0 to 100, an ascent of 30 and a descent of -10, one line is 40 high. Its
    // baseline lands at 70 for upper, 50 + 20 - 30 = 40 for middle and 10 for lower, where the
    // descent just touches the box's bottom.
    switch (Row(align)) {
        case 0: baseline = box.y + box.height - ascent_ * size; break;
        case 1: baseline = box.y + box.height * 0.5f + blockHeight * 0.5f - ascent_ * size; break;
        default: baseline = box.y + blockHeight - ascent_ * size; break;
    }
    const Vec2 atlasSize(atlas_.width, atlas_.height);
    float widest = 0;
    for (const LineSpan& line : lines_) {
        const float width = line.width * size;
        widest = std::max(widest, width);
        float pen = box.x;
        // A line wider than the box gives a negative offset, so it overhangs on both sides when
        // centred and on the left when right-aligned.
        if (Column(align) == 1) pen += (box.width - width) * 0.5f;
        else if (Column(align) == 2) pen += box.width - width;
        char32_t previous = 0;
        const std::string_view lineText = text.substr(line.begin, line.end - line.begin);
        std::size_t i = 0;
        char32_t c = 0;
        while (DecodeUtf8(lineText, i, c)) {
            if (previous) pen += Kerning(previous, c, size);
            const Glyph& glyph = BakedGlyphFor(c);
            // Glyphs without an image add no quad but still move the pen below.
            if (glyph.atlasW > 0) {
                GlyphQuad quad;
                quad.min = Vec2(pen, baseline) + glyph.quadMin * size;
                quad.max = Vec2(pen, baseline) + glyph.quadMax * size;
                quad.uvTopLeft = Vec2(glyph.atlasX, glyph.atlasY) / atlasSize;
                quad.uvBottomRight = Vec2(glyph.atlasX + glyph.atlasW, glyph.atlasY + glyph.atlasH) / atlasSize;
                out.push_back(quad);
            }
            pen += glyph.advance * size;
            previous = c;
        }
        baseline -= lineHeight;
    }
    return {widest, blockHeight};
}

}  // namespace engine
