#pragma once
// What a world has to draw: its active renderers, cameras, lights and particle systems (each
// registers itself while active and enabled) and its render settings.
#include "engine/core/World.h"
#include "engine/render/ActiveList.h"
#include "engine/render/RenderSettings.h"

#include <vector>

namespace engine {

class Renderer;
class Camera;
class Light;
class ParticleSystem;

class RenderWorld final : public System {
public:
    explicit RenderWorld(World& world);

    RenderSettings& Settings() { return settings_; }

    // In the order they became active. Renderers and particle systems, which come and go by the
    // thousand as levels load and unload, leave in constant time.
    const std::vector<Renderer*>& Renderers();
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Light*>& Lights() const { return lights_; }
    const std::vector<ParticleSystem*>& ParticleSystems();

    void Add(Renderer& r);
    void Remove(Renderer& r);
    void Add(Camera& c) { cameras_.push_back(&c); }
    void Remove(Camera& c) { std::erase(cameras_, &c); }
    void Add(Light& l) { lights_.push_back(&l); }
    void Remove(Light& l) { std::erase(lights_, &l); }
    void Add(ParticleSystem& p);
    void Remove(ParticleSystem& p);

    static RenderWorld& Of(World& world) { return world.GetSystem<RenderWorld>(); }

private:
    RenderSettings settings_;
    ActiveList<Renderer> renderers_{1024};
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    ActiveList<ParticleSystem> particleSystems_{64};
};

}  // namespace engine
