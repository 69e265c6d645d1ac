/*
 * Adds each concrete physics component type to the shared component registry; the abstract
 * Collider base is left out because it cannot be instantiated.
 */
#include "engine/physics/Register.h"

#include "engine/core/Registry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Add<BoxCollider>();
    registry.Add<SphereCollider>();
    registry.Add<CapsuleCollider>();
    registry.Add<MeshCollider>();
    registry.Add<CharacterController>();
    registry.Add<Rigidbody>();
}

}  // namespace engine
