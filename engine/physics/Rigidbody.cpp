/*
 * Holds a rigid body's settings and passes them to its Bullet body while it has one. entry_
 * decides which applies: when it is null, setters only store values and forces are dropped; when
 * set, changes go through the entry's Space or straight to its body. OnActivate asks the Space to
 * add the body, and OnDeactivate or the destructor asks it to remove it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Space.h"

namespace engine {

using physics::ToBt;
using physics::ToVec3;

Rigidbody::~Rigidbody() {
    if (entry_) entry_->space->RemoveBody(*this);
}

// Each value goes through its setter, which returns early when nothing changed, so merely writing
// the settings out doesn't touch the Bullet body.
void Rigidbody::Reflect(Reflector& r) {
    float mass = mass_;
    r.Field("mass", mass);
    SetMass(mass);
    float drag = drag_;
    r.Field("drag", drag);
    SetDrag(drag);
    float angularDrag = angularDrag_;
    r.Field("angularDrag", angularDrag);
    SetAngularDrag(angularDrag);
    bool useGravity = useGravity_;
    r.Field("useGravity", useGravity);
    SetUseGravity(useGravity);
    bool kinematic = isKinematic_;
    r.Field("isKinematic", kinematic);
    SetIsKinematic(kinematic);
}

void Rigidbody::SetMass(float mass) {
    if (mass == mass_) return;
    mass_ = mass;
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    if (drag == drag_) return;
    drag_ = drag;
    SettingsChanged();
}

void Rigidbody::SetAngularDrag(float drag) {
    if (drag == angularDrag_) return;
    angularDrag_ = drag;
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    SettingsChanged();
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    SettingsChanged();
}

void Rigidbody::SettingsChanged() {
    if (entry_) entry_->space->ApplyBodySettings(*entry_);
}

Vec3 Rigidbody::Velocity() const { return entry_ ? ToVec3(entry_->body->getLinearVelocity()) : velocity_; }

// The value is stored in any case, but a kinematic body's Bullet velocity is left alone, so
// Velocity() won't return it while that body is in physics.
void Rigidbody::SetVelocity(Vec3 velocity) {
    velocity_ = velocity;
    if (entry_ && entry_->dynamic) entry_->body->setLinearVelocity(ToBt(velocity));
}

// Bullet and angularVelocity_ both use radians; only the public functions use degrees. A stored pi
// reads back as 180.
Vec3 Rigidbody::AngularVelocity() const {
    const Vec3 radians = entry_ ? ToVec3(entry_->body->getAngularVelocity()) : angularVelocity_;
    return radians * math::kRad2Deg;
}

void Rigidbody::SetAngularVelocity(Vec3 degreesPerSecond) {
    angularVelocity_ = degreesPerSecond * math::kDeg2Rad;
    if (entry_ && entry_->dynamic) entry_->body->setAngularVelocity(ToBt(angularVelocity_));
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (!entry_ || !entry_->dynamic) return;
    btRigidBody& body = *entry_->body;
    const btVector3 f = ToBt(force);
    // Bullet gives bodies that forces can't move an inverse mass of 0. The dynamic test above has
    // to come before this division.
    const btScalar mass = 1 / body.getInvMass();
    switch (mode) {
        case ForceMode::Force: body.applyCentralForce(f); break;
        case ForceMode::Acceleration: body.applyCentralForce(f * mass); break;
        case ForceMode::Impulse: body.applyCentralImpulse(f); break;
        // Bullet divides an impulse by the mass, so multiplying first cancels it. With mass 2 and
        // a change of 3, the impulse is 6 and the velocity grows by 3.
        case ForceMode::VelocityChange: body.applyCentralImpulse(f * mass); break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    if (!entry_ || !entry_->dynamic) return;
    btRigidBody& body = *entry_->body;
    const btVector3 f = ToBt(force);
    // Bullet wants the offset from the centre of mass along world axes, not a world position. A
    // zero offset pushes without turning.
    const btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    const btScalar mass = 1 / body.getInvMass();
    switch (mode) {
        case ForceMode::Force: body.applyForce(f, arm); break;
        case ForceMode::Acceleration: body.applyForce(f * mass, arm); break;
        case ForceMode::Impulse: body.applyImpulse(f, arm); break;
        // The mass cancels only for the straight motion; the turn still depends on the body's
        // inertia.
        case ForceMode::VelocityChange: body.applyImpulse(f * mass, arm); break;
    }
}

void Rigidbody::OnLoaded() {
    if (!entry_) Owner().GetWorld().GetSystem<PhysicsSystem>().GetSpace().KeepBody();
}

void Rigidbody::OnActivate() { Owner().GetWorld().GetSystem<PhysicsSystem>().GetSpace().AddBody(*this); }

void Rigidbody::OnDeactivate() {
    if (entry_) entry_->space->RemoveBody(*this);
}

void Rigidbody::OnWorldPoseChanged() {
    // The step's own write to the transform also lands here. Without the IsWritingBack test, each
    // simulated pose would be marked as a move made from outside.
    if (entry_ && !entry_->space->IsWritingBack(*entry_)) entry_->space->MarkBodyMoved(*entry_);
}

}  // namespace engine
