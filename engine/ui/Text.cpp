/*
 * Turns a string into glyph quads and writes them to the 2D draw list as distance-field quads.
 * Setters and reflection only mark the layout stale; Build redoes it when it is needed, so several
 * changes between two draws cost one layout.
 */
#include "engine/ui/Text.h"

#include "engine/core/Reflect.h"
#include "engine/render/DrawList2D.h"

namespace engine::ui {

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", text_);
    r.Field("fontSize", fontSize_);
    r.Field("alignment", alignment_);
    r.Field("bold", bold_);
    r.Field("wrap", wrap_);
    // Reflection reaches the fields without the setters' comparisons, so the layout counts as
    // stale afterwards.
    dirty_ = true;
}

void Text::SetText(std::string_view text) {
    if (text == text_) return;
    text_.assign(text);
    dirty_ = true;
}

void Text::SetFontSize(float size) {
    // Or-ed in, so that setting an unchanged size doesn't clear a mark left by another setter.
    dirty_ |= size != fontSize_;
    fontSize_ = size;
}

void Text::SetAlignment(TextAlign align) {
    dirty_ |= align != alignment_;
    alignment_ = align;
}

void Text::SetBold(bool bold) {
    dirty_ |= bold != bold_;
    bold_ = bold;
}

void Text::SetWrap(bool wrap) {
    dirty_ |= wrap != wrap_;
    wrap_ = wrap;
}

void Text::Relayout(const Rect& rect) {
    const Font& font = GetFont();
    glyphs_.clear();
    font.Layout(text_, fontSize_, rect, alignment_, glyphs_, wrap_ ? rect.width : 0);
    laidOutIn_ = rect;
    laidOutAtlasHeight_ = font.Atlas().height;  // a taller atlas moves every glyph's coordinates
    dirty_ = false;
}

void Text::Build(DrawList2D& list, const Rect& rect, const Mat4& toScreen, Color multiplier) {
    const Font& font = GetFont();
    if (dirty_ || !(rect == laidOutIn_) || laidOutAtlasHeight_ != font.Atlas().height) Relayout(rect);
    if (glyphs_.empty()) return;
    const Color colour = Multiply(color_, multiplier);
    list.SetDistanceField(&font.Atlas());
    for (const GlyphQuad& g : glyphs_) {
        const Vec2 local[4] = {g.min, {g.max.x, g.min.y}, g.max, {g.min.x, g.max.y}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = Vec2(toScreen * Vec4(local[i], 0, 1));
        // Corner 0 is the glyph's min, its lower left with y up, so it pairs the left texture x
        // with the bottom texture y; the rest follow in the same order as the corners.
        const Vec2 uvs[4] = {
            {g.uvTopLeft.x, g.uvBottomRight.y}, g.uvBottomRight, {g.uvBottomRight.x, g.uvTopLeft.y}, g.uvTopLeft};
        list.AddQuad(corners, uvs, colour);
    }
}

}  // namespace engine::ui
