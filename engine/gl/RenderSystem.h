#pragma once
// Draws every enabled camera's view of the world into the current GL context (or a camera's
// off-screen target), then the overlay passes other layers register (UI canvas, debug GUI).
#include "engine/core/World.h"

#include <functional>
#include <vector>

namespace engine::gl {

class RenderSystem : public System {
public:
    using OverlayPass = std::function<void(int width, int height)>;

    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    void OnRender() override;

    // Runs after the cameras each rendered frame, in the order added, on the default framebuffer.
    // The returned id removes it again.
    int AddOverlayPass(OverlayPass pass);
    void RemoveOverlayPass(int id);

private:
    struct Overlay {
        int id;
        OverlayPass pass;
    };
    void RunOverlays(int width, int height);

    World& world_;
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
};

}  // namespace engine::gl
