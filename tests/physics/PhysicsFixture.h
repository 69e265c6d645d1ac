/*
 * Physics moves forward only when a test calls Step, which keeps results repeatable and
 * independent of real time. The placing helpers create a parentless object and hand back its
 * collider, through which a test reaches the owner and the transform. Trigger notices gather in a
 * recorder on one of the two objects and name the other.
 */
#pragma once
// A world with helpers to place colliders and run physics steps.
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_test {

using namespace engine;

// Writes "+Name" on enter and "-Name" on exit of the other collider's object.
class Recorder : public Component {
    TWINRUN_COMPONENT("Test.Recorder")
public:
    // Notices stay in order of arrival and are never cleared here, so tests compare the whole
    // history.
    std::vector<std::string> notices;
    void OnTriggerEnter(Collider& other) override { notices.push_back("+" + other.Owner().Name()); }
    void OnTriggerExit(Collider& other) override { notices.push_back("-" + other.Owner().Name()); }
};

using Notices = std::vector<std::string>;

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsSystem& Physics() { return world.GetSystem<PhysicsSystem>(); }
    // A step lasts 0.02 seconds, so 50 steps make one second. World::Frame isn't called; tests
    // that destroy objects call it themselves.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Physics().OnPhysicsStep(0.02f);
    }

    SceneObject* Make(const std::string& name, Vec3 position) {
        SceneObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, bool trigger) {
        auto* box = Make(name, position)->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return box;
    }
    SphereCollider* Sphere(const std::string& name, Vec3 position, float radius, bool trigger) {
        auto* sphere = Make(name, position)->AddComponent<SphereCollider>();
        sphere->SetRadius(radius);
        sphere->SetIsTrigger(trigger);
        return sphere;
    }
    static Recorder* Listen(Collider* collider) { return collider->Owner().AddComponent<Recorder>(); }
    static void MoveTo(Collider* collider, Vec3 position) { collider->GetTransform().SetPosition(position); }

    World world;
};

}  // namespace physics_test
