/*
 * Renders a list of 2D triangles with one shader program, one vertex array and one pair of
 * buffers, built on demand and kept between frames. Draw has Prepare build them if the current
 * context has none, sets the blend state, uploads the whole list once, then issues an indexed draw
 * per non-empty command. The generation number ties the object names to the context that made
 * them: Prepare rebuilds when it differs, and Release deletes only when it matches.
 */
#include "engine/gl/UiPass.h"

#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"
#include "engine/gl/Shader.h"
#include "engine/render/DrawList2D.h"

#include <epoxy/gl.h>

#include <cstdint>

namespace engine::gl {

namespace {

// Maps pixels to clip space: on a screen 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5. Y needs
// no flip, as both spaces point up.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0 multiplies the texture, mode 1 reads a glyph distance field (0.5 on the outline).
constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    if (uMode == 1) {
        float d = texel.r;
        float w = max(fwidth(d) * 0.7, 0.01);
        fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, d));
    } else {
        fragColor = texel * vColor;
    }
}
)";

// The pass leaves the GL state the 3D renderer's frames start from (every pass sets what it draws
// with itself). It asks the driver nothing: each question waits for the driver to finish what it
// was given, in a browser a round trip to its GPU process after the frame's 3D draws.
void LeaveState() {
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    // Depth clears obey the write mask, so leaving it off would make a later depth clear do
    // nothing.
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace

UiPass::~UiPass() { Release(); }

void UiPass::Release() {
    // Names from an earlier context are dropped without a GL call, since the same numbers may
    // belong to other objects in the current one.
    if (generation_ != 0 && HasContext() && generation_ == ContextGeneration()) {
        glDeleteProgram(program_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vertexBuffer_);
        glDeleteBuffers(1, &indexBuffer_);
        glDeleteTextures(1, &white_);
    }
    generation_ = 0;
    program_ = vao_ = vertexBuffer_ = indexBuffer_ = white_ = 0;
    vertexCapacity_ = indexCapacity_ = 0;
}

// A failed build leaves program_ at 0, so the next Draw tries again.
bool UiPass::Prepare() {
    if (generation_ == ContextGeneration() && program_) return true;
    generation_ = 0;  // the objects of an earlier context are gone with it
    program_ = BuildProgram("ui", kVertex, kFragment);
    if (!program_) return false;
    generation_ = ContextGeneration();
    screenLocation_ = glGetUniformLocation(program_, "uScreen");
    modeLocation_ = glGetUniformLocation(program_, "uMode");
    textureLocation_ = glGetUniformLocation(program_, "uTexture");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    // The vertex array records the element buffer and the attribute layout, so it has to be bound
    // before both are set.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    const GLsizei stride = sizeof(Vertex2D);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex2D, color)));
    // The new buffers have no storage yet; zero capacities make the next Upload allocate it.
    vertexCapacity_ = indexCapacity_ = 0;

    // Multiplying by white leaves the vertex colour unchanged, so untextured commands can use mode
    // 0 as well.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Binding the index buffer changes the bound vertex array, so Draw binds vao_ before calling this.
void UiPass::Upload(const DrawList2D& list) {
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    // Buffers grow to the largest frame and are then refilled in place.
    if (vertices.size() > vertexCapacity_) {
        // Takes the vector's capacity, not its size: 100 vertices in a vector with room for 128
        // get a buffer for 128, and later lists up to that size need no new storage.
        vertexCapacity_ = vertices.capacity();
        glBufferData(GL_ARRAY_BUFFER, vertexCapacity_ * sizeof(Vertex2D), nullptr, GL_STREAM_DRAW);
    }
    if (indices.size() > indexCapacity_) {
        indexCapacity_ = indices.capacity();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_ * sizeof(std::uint32_t), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertices.size() * sizeof(Vertex2D), vertices.data());
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indices.size() * sizeof(std::uint32_t), indices.data());
}

void UiPass::Draw(const DrawList2D& list, int width, int height) {
    if (!HasContext() || list.Empty() || width <= 0 || height <= 0) return;
    if (!Prepare()) return;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up: 0.5 over an opaque 1 gives 0.5 +
    // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLocation_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(textureLocation_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    Upload(list);

    for (const DrawCommand2D& c : list.Commands()) {
        if (c.indexCount == 0) continue;
        if (c.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // The corner is cut to whole pixels and the size rounded to the nearest: x 10.7
            // becomes 10, width 99.6 becomes 100.
            glScissor(static_cast<GLint>(c.clip.x), static_cast<GLint>(c.clip.y),
                      static_cast<GLsizei>(c.clip.width + 0.5f), static_cast<GLsizei>(c.clip.height + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        GLuint texture = white_;
        // A distance field takes precedence over a texture when a command has both.
        if (c.distanceField) texture = BitmapTextureId(*c.distanceField);
        else if (c.texture) texture = TextureId(*c.texture);
        glBindTexture(GL_TEXTURE_2D, texture ? texture : white_);
        glUniform1i(modeLocation_, c.distanceField ? 1 : 0);
        // With a buffer bound, the last argument is a byte offset: firstIndex 6 becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.firstIndex) * sizeof(std::uint32_t)));
    }
    LeaveState();
}

}  // namespace engine::gl
