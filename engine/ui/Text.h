#pragma once
// A text in DejaVu Sans (or Bold), laid out in the object's rectangle. The glyph layout is kept
// until the text, its size, alignment, font or rectangle change.
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

class Text : public Graphic {
    TWINRUN_COMPONENT("Text", Graphic)

public:
    Text() { color_ = Color(0, 0, 0, 1); }
    void Reflect(Reflector& r) override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string_view text);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    TextAlign Alignment() const { return alignment_; }
    void SetAlignment(TextAlign align);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    // Breaks lines at spaces to keep them within the rectangle's width.
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);

    const Font& GetFont() const { return Font::Default(bold_); }
    // The extent of the text at its size, unwrapped.
    Vec2 PreferredSize() const { return GetFont().Measure(text_, fontSize_); }

    void Build(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color multiplier) override;

    // Glyph quads in the object's frame, from the last build.
    const std::vector<GlyphQuad>& Glyphs() const { return glyphs_; }

private:
    void Relayout(const Rect& rect);

    std::string text_;
    float fontSize_ = 48;
    TextAlign alignment_ = TextAlign::UpperLeft;
    bool bold_ = false;
    bool wrap_ = false;

    std::vector<GlyphQuad> glyphs_;
    bool dirty_ = true;
    Rect laidOutIn_;
    int laidOutAtlasHeight_ = 0;
};

}  // namespace engine::ui
