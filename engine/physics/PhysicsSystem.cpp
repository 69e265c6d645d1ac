/*
 * Connects a world's step and end events, and the static Physics settings, to the Space that does
 * the work. PhysicsSystem owns one Space and forwards to it; the Physics functions look up the
 * current world's system on each call, so they follow a change of world.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/MemoryPool.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Space.h"

#include <LinearMath/btAlignedAllocator.h>

namespace engine {

// The static's initializer runs once per process, even with several threads. The hooks must be set
// before Bullet allocates, or a block could be released by a different allocator than the one that
// made it.
void PhysicsSystem::UseMemoryPool() {
    static const bool installed = [] {
        pool::Reserve(4096, 8);  // a few blocks of each size up to 4 KB wait for the first world
        btAlignedAllocSetCustom(pool::Allocate, pool::Release);
        return true;
    }();
    (void)installed;
}

// The comma operator runs UseMemoryPool before the Space, and any Bullet object in it, is made.
PhysicsSystem::PhysicsSystem(World&) : space_((UseMemoryPool(), std::make_unique<physics::Space>())) {}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::OnPhysicsStep(float dt) { space_->Step(dt); }

void PhysicsSystem::OnWorldEnd() { space_->Dissolve(); }

Vec3 PhysicsSystem::Gravity() const { return space_->Gravity(); }
void PhysicsSystem::SetGravity(Vec3 gravity) { space_->SetGravity(gravity); }
void PhysicsSystem::SetLayerCollision(int a, int b, bool collide) { space_->SetLayerCollision(a, b, collide); }

bool PhysicsSystem::LayersCollide(int a, int b) const {
    // The range is tested first, so layer 32 gives false here, whereas LayerMask would wrap it to
    // layer 0.
    return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount && space_->LayersCollide(a, b);
}

int PhysicsSystem::ColliderCount() const { return space_->ColliderCount(); }
int PhysicsSystem::BodyCount() const { return space_->BodyCount(); }
int PhysicsSystem::TouchingPairCount() const { return space_->TouchingPairCount(); }
std::uint64_t PhysicsSystem::TriggerWork() const { return space_->TriggerWork(); }
int PhysicsSystem::BroadphaseDepth() const { return space_->BroadphaseDepth(); }

// ---- the current world's settings ----

namespace {
PhysicsSystem& Current() { return World::Current().GetSystem<PhysicsSystem>(); }
}  // namespace

Vec3 Physics::Gravity() { return Current().Gravity(); }
void Physics::SetGravity(Vec3 gravity) { Current().SetGravity(gravity); }
void Physics::SetLayerCollision(int a, int b, bool collide) { Current().SetLayerCollision(a, b, collide); }
bool Physics::GetLayerCollision(int a, int b) { return Current().LayersCollide(a, b); }

}  // namespace engine
