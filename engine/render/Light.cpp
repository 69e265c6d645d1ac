/*
 * An active light registers itself with its world's RenderWorld and leaves on deactivation; Main
 * reads the front of that list, so it returns null when no light is active.
 */
#include "engine/render/Light.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void Light::Reflect(Reflector& r) {
    r.Field("color", color_);
    r.Field("intensity", intensity_);
}

void Light::OnActivate() { RenderWorld::Of(Owner().GetWorld()).Add(*this); }
void Light::OnDeactivate() { RenderWorld::Of(Owner().GetWorld()).Remove(*this); }

Vec3 Light::Direction() const { return GetTransform().Forward(); }

Light* Light::Main(World& world) {
    const auto& lights = RenderWorld::Of(world).Lights();
    return lights.empty() ? nullptr : lights.front();
}

// Checks for a current world first, so a call without one gives null.
Light* Light::Main() { return World::HasCurrent() ? Main(World::Current()) : nullptr; }

}  // namespace engine
