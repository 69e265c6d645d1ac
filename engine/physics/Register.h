#pragma once

namespace engine {

// Registers the physics layer's component types: colliders, the character capsule, rigid bodies.
void RegisterPhysicsComponents();

}  // namespace engine
