/*
 * Turns a string into a mesh of one quad per laid-out glyph, rebuilt only when it is next asked
 * for. Changes to the text, size, anchor or weight set dirty_, and DrawnMesh() rebuilds before it
 * answers. The colour isn't part of the mesh, so changing it costs no rebuild.
 */
#include "engine/render/TextMesh.h"

#include "engine/core/Reflect.h"

namespace engine {

void TextMesh::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    r.Field("text", text_);
    r.Field("characterSize", characterSize_);
    r.Field("anchor", anchor_);
    r.Field("color", color_);
    r.Field("bold", bold_);
    // Set without comparing, so writing the component out also causes one rebuild.
    dirty_ = true;
}

void TextMesh::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    dirty_ = true;
}

void TextMesh::SetCharacterSize(float size) {
    characterSize_ = size;
    dirty_ = true;
}

void TextMesh::SetAnchor(TextAlign anchor) {
    anchor_ = anchor;
    dirty_ = true;
}

void TextMesh::SetBold(bool bold) {
    bold_ = bold;
    dirty_ = true;
}

std::shared_ptr<Material> TextMesh::DefaultMaterial() const {
    // One material serves the text meshes that bring none of their own; Material() clones it
    // before handing it out for editing.
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>(engine::Color{1, 1, 1, 1});
        m->SetName("Text");
        m->SetRenderMode(RenderMode::Transparent);
        m->SetUnlit(true);
        return m;
    }();
    return material;
}

const Bitmap* TextMesh::DistanceFieldAtlas() const {
    const Font& font = GetFont();
    return font.Empty() ? nullptr : &font.Atlas();
}

const Mesh* TextMesh::DrawnMesh() const {
    if (dirty_) Rebuild();
    // Text that yields no quads, such as an empty string, counts as nothing to draw.
    return mesh_.VertexCount() > 0 ? &mesh_ : nullptr;
}

void TextMesh::Rebuild() const {
    dirty_ = false;
    quads_.clear();
    GetFont().Layout(text_, characterSize_, Rect{0, 0, 0, 0}, anchor_, quads_);

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> indices;
    vertices.reserve(quads_.size() * 4);
    uv.reserve(quads_.size() * 4);
    indices.reserve(quads_.size() * 6);
    for (const GlyphQuad& q : quads_) {
        const auto first = static_cast<std::uint32_t>(vertices.size());
        vertices.insert(vertices.end(),
                        {{q.min.x, q.min.y, 0}, {q.min.x, q.max.y, 0}, {q.max.x, q.max.y, 0}, {q.max.x, q.min.y, 0}});
        // Corners run bottom-left, top-left, top-right, bottom-right as for the vertices. The
        // glyph's top texture edge goes with max.y, since y points up in the mesh.
        uv.insert(
            uv.end(),
            {{q.uvTopLeft.x, q.uvBottomRight.y}, q.uvTopLeft, {q.uvBottomRight.x, q.uvTopLeft.y}, q.uvBottomRight});
        // Clockwise seen from -z.
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    normals.assign(vertices.size(), Vec3{0, 0, -1});
    mesh_.SetVertices(std::move(vertices));
    mesh_.SetNormals(std::move(normals));
    mesh_.SetUv(std::move(uv));
    mesh_.SetTriangles(std::move(indices), 0);
    mesh_.RecalculateBounds();
}

}  // namespace engine
