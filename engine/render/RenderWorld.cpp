/*
 * Keeps a world's lists of renderers and particle systems, which components join and leave, and
 * evaluates the fog of its render settings.
 */
#include "engine/render/RenderWorld.h"

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

RenderWorld::RenderWorld(World&) {
    cameras_.reserve(8);
    lights_.reserve(8);
}

const std::vector<Renderer*>& RenderWorld::Renderers() { return renderers_.Items(); }
const std::vector<ParticleSystem*>& RenderWorld::ParticleSystems() { return particleSystems_.Items(); }
void RenderWorld::Add(Renderer& r) { renderers_.Add(r); }
void RenderWorld::Remove(Renderer& r) { renderers_.Remove(r); }
void RenderWorld::Add(ParticleSystem& p) { particleSystems_.Add(p); }
void RenderWorld::Remove(ParticleSystem& p) { particleSystems_.Remove(p); }

float RenderSettings::FogFactor(float distance) const {
    if (!fog) return 1;
    switch (fogMode) {
        case FogMode::Linear:
            // An empty or reversed range becomes a hard edge at the start distance, which also
            // avoids dividing by zero.
            if (fogEndDistance <= fogStartDistance) return distance < fogStartDistance ? 1.f : 0.f;
            // From 100 to 300, a distance of 150 leaves 150 / 200 = 0.75.
            return std::clamp((fogEndDistance - distance) / (fogEndDistance - fogStartDistance), 0.f, 1.f);
        // Density 0.01 at distance 100 leaves exp(-1), about 0.37.
        case FogMode::Exponential: return std::clamp(std::exp(-fogDensity * distance), 0.f, 1.f);
        case FogMode::ExponentialSquared: {
            // Squaring thins the fog nearby: density 0.01 at 50 leaves about 0.78, against 0.61
            // unsquared.
            const float d = fogDensity * distance;
            return std::clamp(std::exp(-d * d), 0.f, 1.f);
        }
    }
    return 1;
}

RenderSettings& RenderSettings::Of(World& world) { return RenderWorld::Of(world).Settings(); }
RenderSettings& RenderSettings::Current() { return Of(World::Current()); }

}  // namespace engine
