/*
 * Draws the world with OpenGL once per frame: each camera in turn, then the overlay passes on the
 * default framebuffer. For a camera, CollectDrawItems culls the renderers and sorts their
 * submeshes into opaque and transparent lists. These feed an optional depth texture, the opaque
 * pass, the transparent pass and finally the particles. Programs and the particle buffer belong to
 * one GL context generation and are built again when it changes. The passes share GL state, above
 * all the current program, the depth mask and face culling, so each step sets or restores what the
 * next one relies on.
 */
#include "engine/gl/RenderSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/gl/Context.h"
#include "engine/gl/Resources.h"
#include "engine/gl/Shader.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>

namespace engine::gl {

namespace {

// Used by both the surface and the depth program. Normals stay in world space, where u_toLight
// also is, while v_viewPosition is in camera space for fog distance and depth. The blend delta is
// added before the model matrix, so it is in the mesh's own space.
constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec3 a_blendDelta;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform mat3 u_normalMatrix;
uniform float u_blendWeight;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_viewPosition;
void main() {
    vec4 world = u_model * vec4(a_position + a_blendDelta * u_blendWeight, 1.0);
    vec4 view = u_view * world;
    v_viewPosition = view.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_uv = a_uv;
    gl_Position = u_projection * view;
}
)";

// Fog: 0 off, 1 linear (start, end), 2 exponential, 3 exponential squared (density).
constexpr const char* kFogFunction = R"(
uniform int u_fogMode;
uniform vec3 u_fogParams;
uniform vec3 u_fogColor;
float FogFactor(float d) {
    if (u_fogMode == 1) {
        if (u_fogParams.y <= u_fogParams.x) return d < u_fogParams.x ? 1.0 : 0.0;
        return clamp((u_fogParams.y - d) / (u_fogParams.y - u_fogParams.x), 0.0, 1.0);
    }
    if (u_fogMode == 2) return clamp(exp(-u_fogParams.z * d), 0.0, 1.0);
    if (u_fogMode == 3) { float k = u_fogParams.z * d; return clamp(exp(-k * k), 0.0, 1.0); }
    return 1.0;
}
)";

// Must be compiled behind kFogFunction, which declares u_fogColor and FogFactor. In the glyph mode
// the outline lies at 0.5 in the distance field: a sample of 0.5 gets half the alpha, and fwidth
// makes the soft edge follow the size on screen. Back faces flip the normal, so a double-sided
// surface is lit on whichever side is seen.
constexpr const char* kSurfaceFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_viewPosition;
uniform vec4 u_color;
uniform sampler2D u_texture;
uniform int u_textureMode;  // 0 none, 1 colour image, 2 glyph distance field
uniform int u_lit;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
    vec4 c = u_color;
    if (u_textureMode == 1) {
        c *= texture(u_texture, v_uv);
    } else if (u_textureMode == 2) {
        float d = texture(u_texture, v_uv).r;
        float w = max(fwidth(d), 0.01);
        c.a *= smoothstep(0.5 - w, 0.5 + w, d);
    }
    if (u_lit == 1) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        c.rgb *= u_ambient + u_lightColor * max(dot(n, u_toLight), 0.0);
    }
    c.rgb = mix(u_fogColor, c.rgb, FogFactor(length(v_viewPosition)));
    o_color = c;
}
)";

// Writes linear depth as grey, taking z as growing away from the camera: with u_far 100, a point
// at z 25 gives 0.25. Values outside the range are clamped.
constexpr const char* kDepthFragment = R"(
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_viewPosition;
uniform float u_far;
out vec4 o_color;
void main() {
    o_color = vec4(vec3(clamp(v_viewPosition.z / u_far, 0.0, 1.0)), 1.0);
}
)";

// Has no model matrix, because DrawParticles writes the corners in world space. The locations 0, 2
// and 4 must match the attributes set up in EnsurePrograms.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 4) in vec4 a_color;
uniform mat4 u_view;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_viewPosition;
void main() {
    vec4 view = u_view * vec4(a_position, 1.0);
    v_viewPosition = view.xyz;
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * view;
}
)";

constexpr const char* kParticleFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_viewPosition;
out vec4 o_color;
void main() {
    float r = length(v_uv - vec2(0.5)) * 2.0;
    vec4 c = v_color;
    c.a *= 1.0 - smoothstep(0.6, 1.0, r);
    c.rgb = mix(u_fogColor, c.rgb, FogFactor(length(v_viewPosition)));
    o_color = c;
}
)";

// 3 + 2 + 4 floats. The attribute offsets in EnsurePrograms and the values DrawParticles inserts
// must keep to this layout.
constexpr int kParticleFloats = 9;  // position, uv, colour

// One set of locations serves all three programs. A uniform that a program doesn't have gets
// location -1, which glUniform calls silently ignore.
struct SurfaceUniforms {
    GLint model, view, projection, normalMatrix, blendWeight;
    GLint color, texture, textureMode, lit, toLight, lightColor, ambient;
    GLint fogMode, fogParams, fogColor, far;
};

SurfaceUniforms Locate(GLuint program) {
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    // Filled by position, so the names must stay in the order in which the fields are declared.
    return {at("u_model"),       at("u_view"),      at("u_projection"), at("u_normalMatrix"),
            at("u_blendWeight"), at("u_color"),     at("u_texture"),    at("u_textureMode"),
            at("u_lit"),         at("u_toLight"),   at("u_lightColor"), at("u_ambient"),
            at("u_fogMode"),     at("u_fogParams"), at("u_fogColor"),   at("u_far")};
}

// The six planes bounding what a camera sees, as (normal, offset) with the inside positive.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // glm stores matrices by column, so a row is gathered across the four columns.
    const auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // A point is inside when its clip x, y and z lie between -w and w. The left side, x >= -w,
    // becomes a dot product with row 3 + row 0 that isn't negative; the other five follow in the
    // same way.
    std::array<Vec4, 6> planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                  row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    // Dividing by the normal's length turns the plane's result into a distance in world units,
    // which SphereVisible needs to compare it with a radius.
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
    return planes;
}

// Rejects a sphere only when it lies wholly behind one plane: with radius 2, a distance of -1.5 is
// kept and -2.5 is dropped. A sphere just outside a corner of the view may pass, which costs a
// draw but loses nothing visible.
bool SphereVisible(const std::array<Vec4, 6>& planes, Vec3 centre, float radius) {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

}  // namespace

// GL names for one context. They mean nothing in another context, so the destructor deletes them
// only while the generation they were made in is still the current one.
struct RenderSystem::Programs {
    unsigned generation = 0;
    GLuint surface = 0, depth = 0, particles = 0;
    SurfaceUniforms surfaceAt{}, depthAt{}, particleAt{};
    GLuint particleVao = 0, particleBuffer = 0;
    std::size_t particleCapacity = 0;  // floats the buffer holds

    ~Programs() {
        if (!HasContext() || generation != ContextGeneration()) return;
        glDeleteProgram(surface);
        glDeleteProgram(depth);
        glDeleteProgram(particles);
        glDeleteVertexArrays(1, &particleVao);
        glDeleteBuffers(1, &particleBuffer);
    }
};

RenderSystem::RenderSystem(World& world) : world_(world) {
    cameras_.reserve(8);
    opaque_.reserve(1024);
    transparent_.reserve(256);
    // Room for 512 particles of six vertices, 27648 floats, before the vector has to grow.
    particleVertices_.reserve(512 * 6 * kParticleFloats);
}

// Defined here because Programs is a complete type only in this source, and destroying the pointer
// to it needs that.
RenderSystem::~RenderSystem() = default;

int RenderSystem::AddOverlayPass(OverlayPass pass) {
    // Ids only count up, so removing with an id whose pass is already gone matches nothing.
    const int id = nextOverlayId_++;
    overlays_.push_back({id, std::move(pass)});
    return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::RunOverlays(int width, int height) {
    // Run in the order they were added, so a later pass draws over an earlier one.
    for (std::size_t i = 0; i < overlays_.size(); ++i) overlays_[i].pass(width, height);
}

bool RenderSystem::EnsurePrograms() {
    // A build that failed in this context is remembered by surface being 0, so it isn't tried
    // again for every camera and frame; a new context generation gives it another chance.
    if (programs_ && programs_->generation == ContextGeneration()) return programs_->surface != 0;
    programs_ = std::make_unique<Programs>();
    Programs& p = *programs_;
    p.generation = ContextGeneration();
    const std::string fog = kFogFunction;
    p.surface = BuildProgram("surface", kSurfaceVertex, fog + kSurfaceFragment);
    p.depth = BuildProgram("depth", kSurfaceVertex, kDepthFragment);
    p.particles = BuildProgram("particles", kParticleVertex, fog + kParticleFragment);
    if (!p.surface || !p.depth || !p.particles) {
        // Zero in surface is the mark of failure that the test at the top reads, even if it was
        // another program that didn't build.
        p.surface = 0;
        return false;
    }
    p.surfaceAt = Locate(p.surface);
    p.depthAt = Locate(p.depth);
    p.particleAt = Locate(p.particles);

    glGenVertexArrays(1, &p.particleVao);
    glGenBuffers(1, &p.particleBuffer);
    // Both are bound before the pointers are set: the vertex array records each attribute together
    // with the buffer bound at that moment.
    glBindVertexArray(p.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, p.particleBuffer);
    const GLsizei stride = kParticleFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    // In each vertex, floats 0 to 2 are the position, 3 and 4 the uv and 5 to 8 the colour, hence
    // the offsets of 3 and 5 floats.
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void RenderSystem::OnRender() {
    drawCalls_ = 0;
    // The scene's programs are built by the first camera that draws, not by a frame with none.
    if (!drawing_ || !HasContext()) return;

    BindTarget(nullptr);
    // glClear obeys the depth mask, so depth writes must be on or the depth buffer would keep its
    // old contents.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Clears the whole screen first, so cameras that clear only depth or nothing still start each
    // frame from black.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    Camera::AllCameras(world_, cameras_);
    for (Camera* camera : cameras_) RenderCamera(*camera);

    // The last camera may have left its own render target bound, and overlays belong on the
    // screen.
    BindTarget(nullptr);
    RunOverlays(Screen::Width(), Screen::Height());
}

void RenderSystem::RenderCamera(Camera& camera) {
    if (!HasContext() || !EnsurePrograms()) return;
    const Mat4 view = camera.ViewMatrix();
    const Mat4 projection = camera.ProjectionMatrix();
    // Comes before everything else, since the depth texture is drawn from the opaque list
    // collected here.
    CollectDrawItems(camera, projection * view, view);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // Done before the camera's target is bound and the surface program chosen, because it binds
    // its own target and program.
    if (camera.DepthTextureEnabled()) DrawDepthTexture(camera, view, projection);

    const RenderTarget* target = camera.TargetTexture().get();
    BindTarget(target);
    glDepthMask(GL_TRUE);
    switch (camera.ClearFlags()) {
        case ClearFlags::SolidColor: {
            const Color c = camera.BackgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case ClearFlags::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case ClearFlags::Nothing: break;
    }

    glUseProgram(programs_->surface);
    // glUniform calls write to the program in use, so the surface program has to be current before
    // this.
    SetFrameUniforms(camera, view, projection);
    glDisable(GL_BLEND);
    DrawItems(opaque_);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that a target collects coverage: a surface of alpha 0.5 over an
    // empty target leaves 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces and particles are still hidden by opaque ones but write no depth, so
    // they don't cut out others drawn after them.
    glDepthMask(GL_FALSE);
    DrawItems(transparent_);
    DrawParticles(camera, view, projection);
    // Back on for the next pass or camera.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void RenderSystem::CollectDrawItems(Camera& camera, const Mat4& viewProjection, const Mat4& view) {
    opaque_.clear();
    transparent_.clear();
    const auto planes = FrustumPlanes(viewProjection);
    for (Renderer* r : RenderWorld::Of(world_).Renderers()) {
        if (!camera.Draws(r->Owner().Layer())) continue;
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->VertexCount() == 0) continue;
        const Bounds bounds = r->WorldBounds();
        // The length of the extents is half the box's diagonal, so the sphere encloses the box:
        // extents of 3, 4 and 0 give a radius of 5.
        if (!SphereVisible(planes, bounds.center, glm::length(bounds.extents))) continue;
        const GpuMesh* gpu = PrepareMesh(*mesh);
        if (!gpu) continue;
        // Measured at the centre of the bounds, once per renderer, so all its submeshes share one
        // depth.
        const float depth = (view * Vec4(bounds.center, 1)).z;
        const auto& materials = r->SharedMaterials();
        for (int s = 0; s < static_cast<int>(gpu->subMeshes.size()); ++s) {
            if (gpu->subMeshes[static_cast<std::size_t>(s)].count == 0) continue;
            // Submesh i takes material i; a renderer without materials draws with the default one.
            const Material* m = nullptr;
            if (materials.empty()) m = materials::Default().get();
            else if (s < static_cast<int>(materials.size()))
                m = materials[static_cast<std::size_t>(s)] ? materials[static_cast<std::size_t>(s)].get()
                                                           : materials::Default().get();
            if (!m) continue;
            auto& list = m->IsTransparent() ? transparent_ : opaque_;
            // The position in the list is stored to settle equal depths, as std::sort doesn't keep
            // the order of equal items.
            list.push_back({r, gpu, m, s, depth, static_cast<int>(list.size())});
        }
    }
    // Grouped by material, with the address as key, and nearest first within a group, so the depth
    // test can discard more of what lies behind.
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.material != b.material ? a.material < b.material : a.depth < b.depth;
    });
    // Farthest first; equal depths keep the order they were listed in.
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
}

void RenderSystem::SetFrameUniforms(Camera& camera, const Mat4& view, const Mat4& projection) {
    const SurfaceUniforms& u = programs_->surfaceAt;
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
    // Texture unit 0, the one Draw makes active before it binds.
    glUniform1i(u.texture, 0);

    const RenderSettings& settings = RenderSettings::Of(world_);
    glUniform3f(u.ambient, settings.ambientLight.r, settings.ambientLight.g, settings.ambientLight.b);
    if (const Light* light = Light::Main(world_)) {
        // The shader wants the direction towards the light, the reverse of the way the light
        // shines.
        const Vec3 toLight = -light->Direction();
        const Color c = light->Color();
        const float k = light->Intensity();
        glUniform3f(u.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(u.lightColor, c.r * k, c.g * k, c.b * k);
    } else {
        glUniform3f(u.toLight, 0, 1, 0);
        // Without a main light the black colour cancels the diffuse term, so lit surfaces show
        // ambient light only and the direction above has no effect.
        glUniform3f(u.lightColor, 0, 0, 0);
    }

    // The same fog for surfaces and particles.
    const int fogMode = settings.fog ? static_cast<int>(settings.fogMode) + 1 : 0;
    for (auto [program, at] : {std::pair{programs_->surface, &programs_->surfaceAt},
                               std::pair{programs_->particles, &programs_->particleAt}}) {
        glUseProgram(program);
        glUniform1i(at->fogMode, fogMode);
        glUniform3f(at->fogParams, settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);
        glUniform3f(at->fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    }
    // The loop leaves the particle program in use, and the uniforms Draw sets next are meant for
    // the surface program.
    glUseProgram(programs_->surface);
    (void)camera;
}

void RenderSystem::DrawItems(const std::vector<DrawItem>& items) {
    for (const DrawItem& item : items) Draw(item);
}

void RenderSystem::Draw(const DrawItem& item) {
    const SurfaceUniforms& u = programs_->surfaceAt;
    const Mat4& model = item.renderer->GetTransform().LocalToWorld();
    // The inverse transpose keeps normals at right angles to a surface scaled unevenly: a scale of
    // 2 along x turns the normal (1, 1, 0) into (0.5, 1, 0). The shader normalizes the result.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    const auto weights = item.renderer->BlendShapeWeights();
    // Weights are percentages, so 50 becomes 0.5. Only the first one is used, and a mesh without a
    // blend shape gets 0, which cancels the delta in the shader.
    glUniform1f(u.blendWeight, item.mesh->hasBlendShape && !weights.empty() ? weights[0] / 100.f : 0.f);

    const Material& m = *item.material;
    const Color tint = item.renderer->Tint();
    const Color c = m.Color();
    glUniform4f(u.color, c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    glUniform1i(u.lit, m.Unlit() ? 0 : 1);
    int textureMode = 0;
    // A glyph atlas takes the place of the material's own texture; the two are not combined.
    if (const Bitmap* atlas = item.renderer->DistanceFieldAtlas()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, BitmapTextureId(*atlas));
        textureMode = 2;
    } else if (const auto& texture = m.MainTexture()) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureId(*texture));
        textureMode = 1;
    }
    glUniform1i(u.textureMode, textureMode);
    // Set for each item, because culling keeps the state of the previous draw, and DrawParticles
    // turns it off for the next camera.
    if (m.DoubleSided()) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);

    const GpuMesh::Range& range = item.mesh->subMeshes[static_cast<std::size_t>(item.subMesh)];
    glBindVertexArray(item.mesh->vao);
    // The last argument is a byte offset into the index buffer tied to the vertex array, not an
    // address in memory.
    glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(range.byteOffset));
    ++drawCalls_;
}

// Draws only the opaque list, so transparent surfaces and particles leave no trace in the depth
// texture. The target follows the camera's pixel size and is resized here when the two differ.
void RenderSystem::DrawDepthTexture(Camera& camera, const Mat4& view, const Mat4& projection) {
    const auto& target = camera.DepthTexture();
    if (!target) return;
    if (target->Width() != camera.PixelWidth() || target->Height() != camera.PixelHeight())
        target->SetSize(camera.PixelWidth(), camera.PixelHeight());
    BindTarget(target.get());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // White equals the value the shader gives at the far plane, so pixels that nothing covers read
    // as farthest away.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const SurfaceUniforms& u = programs_->depthAt;
    glUseProgram(programs_->depth);
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1f(u.far, camera.FarClipPlane());
    for (const auto& item : opaque_) {
        const Mat4& model = item.renderer->GetTransform().LocalToWorld();
        glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(model));
        const auto weights = item.renderer->BlendShapeWeights();
        // The same weight as in Draw, so the depth matches the deformed shape that is seen.
        glUniform1f(u.blendWeight, item.mesh->hasBlendShape && !weights.empty() ? weights[0] / 100.f : 0.f);
        if (item.material->DoubleSided()) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        const GpuMesh::Range& range = item.mesh->subMeshes[static_cast<std::size_t>(item.subMesh)];
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(range.byteOffset));
        ++drawCalls_;
    }
}

// Turns the particles of all systems the camera draws into quads facing it, and sends them in one
// draw call. Their order is that of the systems and their lists; they are not sorted by depth.
void RenderSystem::DrawParticles(Camera& camera, const Mat4& view, const Mat4& projection) {
    particleVertices_.clear();
    const Vec3 right = camera.GetTransform().Right();
    const Vec3 up = camera.GetTransform().Up();
    // Two triangles that share the diagonal from (0, 0) to (1, 1). The corners serve as texture
    // coordinates too.
    static constexpr Vec2 kCorners[6] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (ParticleSystem* system : RenderWorld::Of(world_).ParticleSystems()) {
        if (!camera.Draws(system->Owner().Layer())) continue;
        for (const Particle& p : system->Particles()) {
            for (const Vec2& corner : kCorners) {
                // Centres the quad on the particle: for size 2, corner (1, 0) lies 1 to the right
                // and 1 down along the camera's axes.
                const Vec3 v = p.position + (right * (corner.x - 0.5f) + up * (corner.y - 0.5f)) * p.size;
                particleVertices_.insert(particleVertices_.end(), {v.x, v.y, v.z, corner.x, corner.y, p.color.r,
                                                                   p.color.g, p.color.b, p.color.a});
            }
        }
    }
    if (particleVertices_.empty()) return;

    Programs& p = *programs_;
    glUseProgram(p.particles);
    glUniformMatrix4fv(p.particleAt.view, 1, GL_FALSE, glm::value_ptr(view));
    glUniformMatrix4fv(p.particleAt.projection, 1, GL_FALSE, glm::value_ptr(projection));
    // Quads are seen whichever way their corners wind.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(p.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, p.particleBuffer);
    const auto bytes = static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(float));
    if (particleVertices_.size() > p.particleCapacity) {
        // Takes the vector's capacity rather than its size, so the GPU buffer is made anew only
        // after the vector itself has grown, not each time a few more particles appear.
        p.particleCapacity = particleVertices_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(p.particleCapacity * sizeof(float)), nullptr,
                     GL_STREAM_DRAW);
    }
    // Replaces only the part in use; the buffer may be larger, and the draw below counts just the
    // vertices written this time.
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, particleVertices_.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVertices_.size() / kParticleFloats));
    ++drawCalls_;
    glUseProgram(p.surface);
}

}  // namespace engine::gl
