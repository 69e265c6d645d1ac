/*
 * Turns textures, bitmaps, render targets and meshes into GL objects on demand and hands back
 * names or pointers ready for drawing. Textures, targets and meshes keep their GL objects in the
 * owner's slot, while bitmaps are tracked in a list inside this module. An entry point first
 * checks for a context, then finds or makes the resource, and uploads when it is new or its stored
 * version differs from the source's. Context generations tell live GL names from those of a lost
 * context. Uploads change the current GL bindings, so callers bind what they need afterwards.
 */
#include "engine/gl/Resources.h"

#include "engine/core/Log.h"
#include "engine/gl/Context.h"
#include "engine/render/Screen.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine::gl {

namespace {

// GL names mean something just in the context that made them. After a context change the same
// number may belong to another object, so destructors delete nothing unless the generation still
// matches.
bool Live(unsigned generation) { return HasContext() && generation == ContextGeneration(); }

struct GpuTexture final : GpuResource {
    unsigned generation = 0;
    std::uint64_t version = 0;
    GLuint id = 0;
    ~GpuTexture() override {
        if (Live(generation)) glDeleteTextures(1, &id);
    }
};

struct GpuTarget final : GpuResource {
    unsigned generation = 0;
    std::uint64_t version = 0;
    GLuint framebuffer = 0, color = 0, depth = 0;
    ~GpuTarget() override {
        if (!Live(generation)) return;
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
};

// The slot's resource of type T when it belongs to the live context, else a fresh one.
template <class T>
T& SlotResource(GpuSlot& slot, bool& fresh) {
    // The cast is unchecked, so a slot must hold the same resource type throughout. Callers check
    // for a context first; a generation mismatch then counts as no resource, and its old names are
    // abandoned rather than deleted.
    auto* r = static_cast<T*>(slot.Get());
    fresh = !r || r->generation != ContextGeneration();
    if (fresh) {
        auto made = std::make_unique<T>();
        made->generation = ContextGeneration();
        r = made.get();
        slot.Set(std::move(made));
    }
    return *r;
}

// Applies to whatever texture is bound to GL_TEXTURE_2D, so bind first. The minifying filter must
// be set: GL's default expects mipmaps, and with just level 0 uploaded a larger texture would be
// incomplete.
void SetSampling(TextureWrap wrap, TextureFilter filter) {
    const GLint w = wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint f = filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

// Keyed by the bitmap's address, since these textures are kept here and not in a slot.
struct BitmapEntry {
    const Bitmap* bitmap;
    unsigned generation;
    std::uint32_t version;
    GLuint id;
};
std::vector<BitmapEntry>& Bitmaps() {
    static std::vector<BitmapEntry> entries;
    return entries;
}

// Guards the GPU from reading past the vertex buffer. With 4 vertices, indices 0 to 3 pass and 4
// fails; a mesh without triangles passes.
bool IndicesInRange(const Mesh& mesh) {
    const auto n = static_cast<std::uint32_t>(mesh.VertexCount());
    for (int s = 0; s < mesh.SubMeshCount(); ++s)
        for (std::uint32_t i : mesh.GetTriangles(s))
            if (i >= n) return false;
    return true;
}

}  // namespace

unsigned TextureId(const Texture& texture) {
    if (!HasContext()) return 0;
    bool fresh = false;
    auto& gpu = SlotResource<GpuTexture>(texture.Gpu(), fresh);
    if (fresh) glGenTextures(1, &gpu.id);
    // The fresh test is needed as well as the version: a new resource starts at version 0, which
    // could equal the texture's own and skip the first upload.
    if (fresh || gpu.version != texture.Version()) {
        gpu.version = texture.Version();
        const Image& image = texture.GetImage();
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // An image without pixels becomes one opaque white texel, so multiplying by it leaves a
        // colour unchanged.
        if (image.Empty()) {
            const std::uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        } else {
            // Bottom row first: v = 0 at the bottom of the picture.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Rows go up one at a time to flip the picture: with height 3, source row 0 lands in
            // GL row 2 and source row 2 in GL row 0.
            const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
            for (int y = 0; y < image.height; ++y)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, image.height - 1 - y, image.width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                image.rgba.data() + rowBytes * static_cast<std::size_t>(y));
        }
        SetSampling(texture.Wrap(), texture.Filter());
    }
    return gpu.id;
}

unsigned BitmapTextureId(const Bitmap& bitmap) {
    if (!HasContext()) return 0;
    auto& entries = Bitmaps();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const BitmapEntry& e) { return e.bitmap == &bitmap; });
    // The old name went with its context, so the entry is dropped without a delete and made anew
    // below.
    if (it != entries.end() && it->generation != ContextGeneration()) {
        entries.erase(it);
        it = entries.end();
    }
    bool upload = false;
    if (it == entries.end()) {
        BitmapEntry e{&bitmap, ContextGeneration(), 0, 0};
        glGenTextures(1, &e.id);
        entries.push_back(e);
        // Adding may have moved the storage, so the iterator is taken again.
        it = entries.end() - 1;
        upload = true;
    }
    if (upload || it->version != bitmap.version) {
        it->version = bitmap.version;
        glBindTexture(GL_TEXTURE_2D, it->id);
        // Rows are tightly packed. At GL's default alignment of 4, a one-channel row 5 pixels wide
        // would be read as 8 bytes and skew the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool single = bitmap.channels == 1;
        const bool empty = bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.empty();
        const std::uint8_t blank[4] = {0, 0, 0, 0};
        // One-channel bitmaps arrive in red alone, so a shader reads the value from there. An
        // empty bitmap becomes a single zero texel.
        glTexImage2D(GL_TEXTURE_2D, 0, single ? GL_R8 : GL_RGBA8, empty ? 1 : bitmap.width, empty ? 1 : bitmap.height,
                     0, single ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, empty ? blank : bitmap.pixels.data());
        SetSampling(TextureWrap::Clamp, TextureFilter::Linear);
    }
    return it->id;
}

namespace {
GpuTarget* PrepareTarget(const RenderTarget& target) {
    if (!HasContext()) return nullptr;
    bool fresh = false;
    auto& gpu = SlotResource<GpuTarget>(target.Gpu(), fresh);
    if (fresh) {
        glGenFramebuffers(1, &gpu.framebuffer);
        glGenTextures(1, &gpu.color);
        glGenRenderbuffers(1, &gpu.depth);
    }
    // A new version reallocates storage under the same names, so the colour texture's name
    // survives a resize within one context. The contents are undefined until something is drawn or
    // cleared.
    if (fresh || gpu.version != target.Version()) {
        gpu.version = target.Version();
        glBindTexture(GL_TEXTURE_2D, gpu.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, target.Width(), target.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        SetSampling(TextureWrap::Clamp, TextureFilter::Linear);
        glBindRenderbuffer(GL_RENDERBUFFER, gpu.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target.Width(), target.Height());
        glBindFramebuffer(GL_FRAMEBUFFER, gpu.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gpu.depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            log::Error("Render target {} x {} is incomplete", target.Width(), target.Height());
    }
    return &gpu;
}
}  // namespace

unsigned TargetColorTextureId(const RenderTarget& target) {
    GpuTarget* gpu = PrepareTarget(target);
    return gpu ? gpu->color : 0;
}

void BindTarget(const RenderTarget* target) {
    if (!HasContext()) return;
    if (GpuTarget* gpu = target ? PrepareTarget(*target) : nullptr) {
        // Bound here even after a rebuild, because an up-to-date target returns from PrepareTarget
        // without binding anything. The viewport isn't framebuffer state, so it is set on both
        // paths.
        glBindFramebuffer(GL_FRAMEBUFFER, gpu->framebuffer);
        glViewport(0, 0, target->Width(), target->Height());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::Width(), Screen::Height());
    }
}

// Names still at zero, as in a mesh rejected before its buffers were made, are ignored by GL's
// delete calls.
GpuMesh::~GpuMesh() {
    if (!Live(generation)) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &blendBuffer);
    glDeleteBuffers(1, &indexBuffer);
}

// The result belongs to the mesh's slot; callers must not delete it.
const GpuMesh* PrepareMesh(const Mesh& mesh) {
    if (!HasContext()) return nullptr;
    bool fresh = false;
    auto& gpu = SlotResource<GpuMesh>(mesh.Gpu(), fresh);
    if (!fresh && gpu.version == mesh.Version()) return gpu.valid ? &gpu : nullptr;
    // Stored before the check, so a broken mesh takes the early return above on later calls
    // instead of being scanned and logged again.
    gpu.version = mesh.Version();
    gpu.valid = IndicesInRange(mesh);
    if (!gpu.valid) {
        log::Error("Mesh '{}' has triangle indices beyond its {} vertices; it isn't drawn", mesh.Name(),
                   mesh.VertexCount());
        return nullptr;
    }
    if (fresh) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.blendBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }

    // Interleaved position, normal, uv; missing normals or uvs read as zero.
    static std::vector<float> vertices;
    const auto n = static_cast<std::size_t>(mesh.VertexCount());
    // Eight floats per vertex. The buffer is static to reuse its capacity between meshes, and
    // assign clears the previous mesh's values.
    vertices.assign(n * 8, 0.f);
    for (std::size_t i = 0; i < n; ++i) {
        float* v = &vertices[i * 8];
        const Vec3 p = mesh.Vertices()[i];
        v[0] = p.x, v[1] = p.y, v[2] = p.z;
        if (i < mesh.Normals().size())
            v[3] = mesh.Normals()[i].x, v[4] = mesh.Normals()[i].y, v[5] = mesh.Normals()[i].z;
        if (i < mesh.Uv().size()) v[6] = mesh.Uv()[i].x, v[7] = mesh.Uv()[i].y;
    }
    static std::vector<std::uint32_t> indices;
    indices.clear();
    gpu.subMeshes.clear();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& list = mesh.GetTriangles(s);
        // The offset is taken before the list is appended. Submeshes of 6 and 3 indices get byte
        // offsets 0 and 24.
        gpu.subMeshes.push_back({static_cast<int>(list.size()), indices.size() * sizeof(std::uint32_t)});
        indices.insert(indices.end(), list.begin(), list.end());
    }

    // The vertex array records the attribute setup that follows, with each pointer call capturing
    // the array buffer bound at that moment. The stride is 32 bytes, with normals at byte 12 and
    // uvs at 24.
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));

    // Needs one delta per vertex; a shorter list would let the attribute read past its buffer.
    gpu.hasBlendShape = mesh.BlendShapeCount() > 0 && mesh.GetBlendShape(0).deltas.size() == n;
    if (gpu.hasBlendShape) {
        const auto& deltas = mesh.GetBlendShape(0).deltas;
        glBindBuffer(GL_ARRAY_BUFFER, gpu.blendBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(deltas.size() * sizeof(Vec3)), deltas.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    } else {
        // The vertex array remembers enabled attributes, so one left on by an earlier version must
        // be turned off. The shader then reads the constant zero offset, which is context state
        // and not part of the vertex array.
        glDisableVertexAttribArray(3);
        glVertexAttrib3f(3, 0, 0, 0);
    }
    // The index buffer binding is stored in the vertex array, so it must be bound before the
    // vertex array is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return &gpu;
}

}  // namespace engine::gl
