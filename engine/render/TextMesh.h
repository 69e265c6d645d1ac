#pragma once
// Text in the 3D scene: a flat mesh of glyph quads in the object's x-y plane, readable from -z
// (facing a camera that looks along +z), anchored at the object's origin. The glyphs come from
// the font's distance-field atlas; the drawn colour is the text colour times the material's.
//
//   label->SetText("x5");
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class TextMesh final : public Renderer {
    TWINRUN_COMPONENT("TextMesh", Renderer)
public:
    void Reflect(Reflector& r) override;

    const std::string& Text() const { return text_; }
    void SetText(std::string_view text);
    // World units per em.
    float CharacterSize() const { return characterSize_; }
    void SetCharacterSize(float size);
    TextAlign Anchor() const { return anchor_; }
    void SetAnchor(TextAlign anchor);
    engine::Color Color() const { return color_; }
    void SetColor(engine::Color color) { color_ = color; }
    bool Bold() const { return bold_; }
    void SetBold(bool bold);

    const engine::Mesh* DrawnMesh() const override;
    const Bitmap* DistanceFieldAtlas() const override;
    engine::Color Tint() const override { return color_; }

protected:
    std::shared_ptr<engine::Material> DefaultMaterial() const override;

private:
    const Font& GetFont() const { return Font::Default(bold_); }
    void Rebuild() const;

    std::string text_;
    float characterSize_ = 1;
    TextAlign anchor_ = TextAlign::MiddleCenter;
    engine::Color color_{1, 1, 1, 1};
    bool bold_ = false;

    mutable engine::Mesh mesh_{"Text"};
    mutable bool dirty_ = true;
    mutable std::vector<GlyphQuad> quads_;
};

}  // namespace engine
