#pragma once
// A rigid body: moves its object under gravity, forces and collisions with solid colliders.
//
// The body is made of the solid colliders on its own object (a body without one still falls, but
// hits nothing). After each physics step a moving body writes its pose to the object's transform;
// a kinematic body follows the transform instead and pushes moving bodies aside.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace physics {
class Space;
struct BodyEntry;
}  // namespace physics

class Rigidbody : public Component, public TransformWatcher {
    TWINRUN_COMPONENT("Rigidbody")
public:
    ~Rigidbody() override;
    // "mass", "drag", "angularDrag", "useGravity", "isKinematic"
    void Reflect(Reflector& r) override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Fractions of the velocity lost per second.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);

    // Metres per second.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    // Degrees per second about each world axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 degreesPerSecond);

    // Forces do nothing to a kinematic body or one that is not in physics.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Applied at a world position: pushes and turns the body.
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);

    bool IsInPhysics() const { return entry_ != nullptr; }

    void OnLoaded() override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class physics::Space;
    void OnWorldPoseChanged() override;
    void SettingsChanged();

    physics::BodyEntry* entry_ = nullptr;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    Vec3 velocity_{0};         // kept while out of physics
    Vec3 angularVelocity_{0};  // radians per second, kept while out of physics
};

}  // namespace engine
