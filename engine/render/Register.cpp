/*
 * Adds the eight component types of the render layer to the one shared ComponentRegistry. Renderer
 * is not among them, being abstract: only the concrete types that derive from it are added.
 */
#include "engine/render/Register.h"

#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

void RegisterRenderComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Add<MeshFilter>();
    registry.Add<MeshRenderer>();
    registry.Add<SkinnedMeshRenderer>();
    registry.Add<TextMesh>();
    registry.Add<Camera>();
    registry.Add<Light>();
    registry.Add<ParticleSystem>();
    registry.Add<Animator>();
}

}  // namespace engine
