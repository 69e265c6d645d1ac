#pragma once
// The physics of one world: steps rigid bodies once per fixed step, then finds the trigger pairs
// that started or stopped touching and delivers their notices.
//
// Colliders are found through the broadphase from the ones that moved, so the cost of a step
// follows what moves, not how many colliders stand still.
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>

namespace engine {

namespace physics {
class Space;
}

class PhysicsSystem : public System {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    // Points Bullet's allocations at the engine's memory pool, once per process; the first physics
    // system does so before Bullet makes anything. A program with hooks of its own for Bullet calls
    // this first, then sets its own.
    static void UseMemoryPool();

    void OnPhysicsStep(float dt) override;
    void OnWorldEnd() override;

    Vec3 Gravity() const;
    void SetGravity(Vec3 gravity);
    // Layers outside 0 to 31 are reported and ignored. A change applies to solid contacts at
    // once and to trigger pairs when one of the two colliders next moves.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    int ColliderCount() const;
    int BodyCount() const;
    int TouchingPairCount() const;
    // Touching-pair entries and trigger listeners the trigger steps have looked at so far.
    std::uint64_t TriggerWork() const;
    // The deepest leaf of the broadphase trees.
    int BroadphaseDepth() const;

    physics::Space& GetSpace() { return *space_; }

private:
    std::unique_ptr<physics::Space> space_;
};

}  // namespace engine
