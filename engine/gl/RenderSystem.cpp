#include "engine/gl/RenderSystem.h"

#include "engine/gl/Context.h"

#include <algorithm>

namespace engine::gl {

RenderSystem::RenderSystem(World& world) : world_(world) {}
RenderSystem::~RenderSystem() = default;

void RenderSystem::OnRender() {
    if (!HasContext()) return;
    RunOverlays(ScreenWidth(), ScreenHeight());
}

int RenderSystem::AddOverlayPass(OverlayPass pass) {
    const int id = nextOverlayId_++;
    overlays_.push_back({id, std::move(pass)});
    return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
    std::erase_if(overlays_, [id](const Overlay& o) { return o.id == id; });
}

void RenderSystem::RunOverlays(int width, int height) {
    for (auto& o : overlays_) o.pass(width, height);
}

}  // namespace engine::gl
