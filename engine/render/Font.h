#pragma once
// Fonts: glyph metrics, text measuring and layout, and a signed-distance glyph atlas.
//
// The atlas is one 8-bit channel holding a distance field: 0.5 (128) lies on the glyph outline,
// larger values inside. Draw a glyph quad with the atlas sampled linearly and
//     alpha = smoothstep(0.5 - w, 0.5 + w, texel.r)     (w from fwidth, or about 0.1)
// so text stays sharp at any size. Glyph images are made when Layout first places them (measuring
// needs only metrics); the atlas' version moves on whenever its pixels change, so a renderer knows
// when to upload it again.
//
// Layout and metric units: a text of size S has an em of S units; y grows upwards.
//
//   const Font& font = Font::Default();
//   Vec2 extent = font.Measure("Level 7", 64);
//   font.Layout("COMING SOON", 64, box, TextAlign::MiddleCenter, quads);
#include "engine/core/Utf8.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// An 8-bit image, row 0 at the top; channels is 1 (alpha or distance) or 4 (RGBA).
struct Bitmap {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint8_t> pixels;
    std::uint32_t version = 0;  // moves on whenever the pixels change
};

enum class TextAlign : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
std::span<const std::string_view> EnumNames(TextAlign);

// One glyph placed by Layout: its quad (y up) and the atlas area it shows.
struct GlyphQuad {
    Vec2 min{0, 0};        // bottom-left corner
    Vec2 max{0, 0};        // top-right corner
    Vec2 uvTopLeft{0, 0};  // atlas coordinates (0..1) of the quad's top-left corner
    Vec2 uvBottomRight{0, 0};
};

class Font {
public:
    static constexpr float kBakeSize = 48;  // em size of the atlas glyphs, in pixels
    static constexpr int kPadding = 6;      // distance-field margin around each glyph, in pixels

    // DejaVu Sans (or Sans Bold), loaded on first use and kept for the whole run. When the file
    // can't be read the font is empty: it measures nothing and lays out no glyphs.
    static Font& Default(bool bold = false);
    // Nothing (and an error in the log) when the file is missing or not a font.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Empty() const { return data_.empty(); }

    // Metrics for a text of the given size.
    float Ascent(float size) const { return ascent_ * size; }    // above the baseline, > 0
    float Descent(float size) const { return descent_ * size; }  // below the baseline, < 0
    float LineHeight(float size) const { return lineHeight_ * size; }
    float Advance(char32_t codePoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;

    // Width of the widest line and height of all lines ('\n' separates lines).
    Vec2 Measure(std::string_view text, float size) const;

    // Places the glyphs of text in box (y up), appending to out. wrapWidth > 0 breaks lines at
    // spaces so that none is wider (a single longer word stays whole). Blank glyphs (spaces)
    // produce no quad. Returns the extent of the laid-out text.
    Vec2 Layout(std::string_view text, float size, const Rect& box, TextAlign align, std::vector<GlyphQuad>& out,
                float wrapWidth = 0) const;

    // Makes the images of the glyphs first..last now instead of at their first layout.
    void Prepare(char32_t first, char32_t last) const;

    // The distance-field atlas (1 channel). Layout may add glyphs to it.
    const Bitmap& Atlas() const { return atlas_; }

private:
    struct Glyph {
        int index = 0;       // glyph index in the font file, 0 when the font lacks it
        float advance = 0;   // per unit of size
        Vec2 quadMin{0, 0};  // quad corners relative to the pen, per unit of size
        Vec2 quadMax{0, 0};
        int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // atlas pixels; width 0 when blank
        bool baked = false;                                  // its image is made (or it has none)
    };
    struct LineSpan {
        std::size_t begin = 0, end = 0;  // byte range of the line's text
        float width = 0;                 // per unit of size
    };

    Font();
    bool Init(std::vector<unsigned char> data, const std::filesystem::path& file);
    // The glyph's metrics; its image waits for BakedGlyphFor.
    Glyph& GlyphFor(char32_t codePoint) const;
    const Glyph& BakedGlyphFor(char32_t codePoint) const;
    Glyph MakeGlyph(char32_t codePoint) const;
    void Bake(Glyph& glyph) const;
    bool PlaceInAtlas(Glyph& glyph, const std::uint8_t* pixels, int w, int h) const;
    float LineWidth(std::string_view text) const;  // per unit of size
    void SplitLines(std::string_view text, float wrapWidth, std::vector<LineSpan>& lines) const;

    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    float scale_ = 0;                                  // font units to bake pixels
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;  // per unit of size
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    mutable Bitmap atlas_;
    mutable int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    mutable bool atlasFullReported_ = false;
    mutable std::vector<LineSpan> lines_;  // scratch for Layout
};

}  // namespace engine
