#pragma once
// Draws every enabled camera's view of the world into the current GL context (or a camera's
// off-screen target), in camera depth order: lit opaque surfaces, then blended ones back to
// front, then particles; fog throughout. Then the overlay passes other layers register (UI
// canvas, debug GUI) run on the default framebuffer. Without a GL context it does nothing.
//
//   auto& renderer = world.GetSystem<gl::RenderSystem>();
//   renderer.AddOverlayPass([](int width, int height) { DrawCanvas(width, height); });
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Renderer;
class Material;
}  // namespace engine

namespace engine::gl {

struct GpuMesh;

class RenderSystem : public System {
public:
    using OverlayPass = std::function<void(int width, int height)>;

    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    void OnRender() override;

    // While off, frames draw nothing (a back end running several frames for each one it shows).
    void SetDrawing(bool on) { drawing_ = on; }
    bool Drawing() const { return drawing_; }

    // Runs after the cameras each rendered frame, in the order added, on the default framebuffer
    // with its full size; each pass sets the GL state it needs. The id removes it again.
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int id);

    // Draws one camera's view now (OnRender draws them all).
    void RenderCamera(Camera& camera);

    // Draw calls of the last OnRender, for tests and measurements.
    int DrawCalls() const { return drawCalls_; }

private:
    struct Programs;
    struct DrawItem {
        Renderer* renderer;
        const GpuMesh* mesh;
        const Material* material;
        int subMesh;
        float depth;  // along the camera's forward axis
        int order;    // position in its list before sorting
    };
    struct Overlay {
        int id;
        OverlayPass pass;
    };

    bool EnsurePrograms();
    void CollectDrawItems(Camera& camera, const Mat4& viewProjection, const Mat4& view);
    void DrawDepthTexture(Camera& camera, const Mat4& view, const Mat4& projection);
    void DrawItems(const std::vector<DrawItem>& items);
    void Draw(const DrawItem& item);
    void DrawParticles(Camera& camera, const Mat4& view, const Mat4& projection);
    void SetFrameUniforms(Camera& camera, const Mat4& view, const Mat4& projection);
    void RunOverlays(int width, int height);

    World& world_;
    std::unique_ptr<Programs> programs_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    std::vector<Camera*> cameras_;
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> transparent_;
    std::vector<float> particleVertices_;
    const Material* boundMaterial_ = nullptr;
    int drawCalls_ = 0;
    bool drawing_ = true;
};

}  // namespace engine::gl
