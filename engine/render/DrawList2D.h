#pragma once
// Flat 2D draw data: coloured and textured triangles in screen pixels (origin bottom-left, y up),
// batched into commands that share a texture and a clip rectangle. The UI builds one per frame;
// the GL layer draws it. Clear keeps the capacity, so a steady screen allocates nothing.
//
//   list.SetTexture(&sprite);
//   list.AddQuad(corners, uvs, colour);
//   list.SetDistanceField(&font.Atlas());
//   list.AddQuad(glyphCorners, glyphUvs, colour);
#include "engine/math/Math.h"
#include "engine/render/Font.h"

#include <cstdint>
#include <vector>

namespace engine {

class Texture;

struct Vertex2D {
    Vec2 position{0, 0};
    Vec2 uv{0, 0};
    Color color;
};

// What the triangles of a command sample: nothing (plain colour), an RGBA texture (v = 0 at the
// picture's bottom row), or a glyph distance field (one channel, v = 0 at its row 0; Font.h).
struct DrawCommand2D {
    const Texture* texture = nullptr;
    const Bitmap* distanceField = nullptr;
    bool clipped = false;
    Rect clip;  // screen pixels, when clipped
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class DrawList2D {
public:
    void Reserve(std::size_t vertices, std::size_t commands) {
        vertices_.reserve(vertices);
        indices_.reserve(vertices * 3 / 2);
        commands_.reserve(commands);
    }
    void Clear() {
        vertices_.clear();
        indices_.clear();
        commands_.clear();
        state_ = {};
    }

    // State for the geometry added after; a change starts a new command.
    void SetPlainColour() { state_.texture = nullptr, state_.distanceField = nullptr; }
    void SetTexture(const Texture* texture) { state_.texture = texture, state_.distanceField = nullptr; }
    void SetDistanceField(const Bitmap* atlas) { state_.texture = nullptr, state_.distanceField = atlas; }
    void SetClip(const Rect& clip) { state_.clipped = true, state_.clip = clip; }
    void ClearClip() { state_.clipped = false, state_.clip = {}; }

    std::uint32_t AddVertex(Vec2 position, Vec2 uv, Color color) {
        vertices_.push_back({position, uv, color});
        return static_cast<std::uint32_t>(vertices_.size() - 1);
    }
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        Command().indexCount += 3;
        indices_.push_back(a);
        indices_.push_back(b);
        indices_.push_back(c);
    }
    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const Vec2 (&corners)[4], const Vec2 (&uvs)[4], Color color) {
        const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
        for (int i = 0; i < 4; ++i) AddVertex(corners[i], uvs[i], color);
        AddTriangle(first, first + 1, first + 2);
        AddTriangle(first, first + 2, first + 3);
    }

    const std::vector<Vertex2D>& Vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& Indices() const { return indices_; }
    const std::vector<DrawCommand2D>& Commands() const { return commands_; }
    bool Empty() const { return indices_.empty(); }

private:
    DrawCommand2D& Command() {
        if (!commands_.empty()) {
            DrawCommand2D& last = commands_.back();
            if (SameState(last)) return last;
        }
        DrawCommand2D& c = commands_.emplace_back(state_);
        c.firstIndex = static_cast<std::uint32_t>(indices_.size());
        c.indexCount = 0;
        return c;
    }
    bool SameState(const DrawCommand2D& c) const {
        return c.texture == state_.texture && c.distanceField == state_.distanceField && c.clipped == state_.clipped &&
               (!c.clipped || c.clip == state_.clip);
    }

    std::vector<Vertex2D> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<DrawCommand2D> commands_;
    DrawCommand2D state_;
};

}  // namespace engine
