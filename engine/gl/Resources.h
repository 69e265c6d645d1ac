#pragma once
// GPU copies of render data, made on first use and made again when the data's version moves on
// (or after the context changed). Each lives in its owner's GpuSlot and goes with it.
//
// Texture coordinates: a Texture's image is uploaded bottom row first, so v = 0 is the bottom
// of the picture, as are render targets' colour images (drawn with y up). A Bitmap (the font's
// glyph atlas) is uploaded as stored: v = 0 is its row 0, matching the atlas coordinates the
// font hands out.
#include "engine/render/Font.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::gl {

// GL texture names (0 when there is no context).
unsigned TextureId(const Texture& texture);
unsigned BitmapTextureId(const Bitmap& bitmap);  // bitmaps that live for the run, like the atlas
unsigned TargetColorTextureId(const RenderTarget& target);

// Draws into the target (nothing: the default framebuffer) over its whole size.
void BindTarget(const RenderTarget* target);

struct GpuMesh final : GpuResource {
    struct Range {
        int count = 0;
        std::size_t byteOffset = 0;
    };
    unsigned generation = 0;
    std::uint64_t version = 0;
    unsigned vao = 0, vertexBuffer = 0, blendBuffer = 0, indexBuffer = 0;
    bool hasBlendShape = false;
    bool valid = false;  // false: the mesh's data is broken (logged once per version)
    std::vector<Range> subMeshes;
    ~GpuMesh() override;
};

// The mesh ready to draw: its vertex array holds position (0), normal (1), uv (2) and blend
// shape 0's offsets (3). Nothing when the mesh can't be drawn.
const GpuMesh* PrepareMesh(const Mesh& mesh);

}  // namespace engine::gl
