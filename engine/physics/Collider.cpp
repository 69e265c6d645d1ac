/*
 * Turns collider components into shapes for the physics space and ties their membership there to
 * the component's life. Concrete colliders override DescribeShape to return dimensions with scale
 * already applied; Shape passes in the transform's LossyScale, and the pose and closest-point
 * queries build on the result. entry_ and kept_ link a collider to its space: loading calls Keep,
 * activation Add, deactivation Remove and destruction Release. Pose and shape notifications do
 * nothing while entry_ is null, so fields can be set before the collider is active.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Space.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// The nearest point of a shape to a point, both in the shape's own frame (centre at the origin).
Vec3 NearestOnShape(const ColliderShape& shape, Vec3 p) {
    switch (shape.kind) {
        case ColliderShape::Kind::Box: return glm::clamp(p, -shape.halfExtents, shape.halfExtents);
        case ColliderShape::Kind::Sphere: {
            const float d = glm::length(p);
            // Points inside come back unchanged, which also keeps the centre, where d is 0, out of
            // the division.
            return d <= shape.radius ? p : p * (shape.radius / d);
        }
        case ColliderShape::Kind::Capsule: {
            Vec3 axis(0);
            axis[shape.axis] = 1;
            // The nearest point on the capsule's inner segment; from there the capsule acts as a
            // sphere. With axis y, halfSegment 0.5 and radius 0.5, the point (3, 4.5, 0) has spine
            // (0, 0.5, 0) and d = 5, giving (0.3, 0.9, 0).
            const Vec3 spine = axis * std::clamp(glm::dot(p, axis), -shape.halfSegment, shape.halfSegment);
            const Vec3 away = p - spine;
            const float d = glm::length(away);
            return d <= shape.radius ? p : spine + away * (shape.radius / d);
        }
        // No surface search is done for a mesh: the point itself is returned, so ClosestPoint
        // gives back its argument.
        case ColliderShape::Kind::Mesh: break;
    }
    return p;
}

}  // namespace

namespace physics {

ColliderShape CapsuleShape(Vec3 center, float radius, float height, int axis, Vec3 scale) {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.axis = axis;
    shape.center = center * scale;
    // The two axes across the capsule share one radius, so the larger scale wins; for axis 1 these
    // are z and x.
    shape.radius = std::abs(radius) * MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    const float half = 0.5f * std::abs(height * scale[axis]);
    // height includes the caps: height 2 and radius 0.5 leave a half segment of 0.5. If the scaled
    // radius exceeds half the height, the segment is 0 and the shape is a sphere.
    shape.halfSegment = std::max(0.f, half - shape.radius);
    return shape;
}

}  // namespace physics

// ---- Collider ----

Collider::~Collider() { LeavePhysics(); }

void Collider::Reflect(Reflector& r) {
    // Goes through a local and the setter, so a changed value also re-registers the collider.
    bool trigger = isTrigger_;
    r.Field("isTrigger", trigger);
    SetIsTrigger(trigger);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    if (kept_) kept_->space->Release(*this);
    if (!entry_) {
        isTrigger_ = trigger;
        return;
    }
    physics::Space& space = *entry_->space;
    // The collider leaves while isTrigger_ still has the old value and is added again with the new
    // one, so the flag never changes under a live entry.
    space.Release(*this);
    isTrigger_ = trigger;
    space.Add(*this);
}

ColliderShape Collider::Shape() const { return DescribeShape(GetTransform().LossyScale()); }

Vec3 Collider::ShapePosition() const {
    const Transform& t = GetTransform();
    // The shape's centre is already scaled, so only rotation and translation remain.
    return t.Position() + t.Rotation() * Shape().center;
}

// Upright affects only the shape's own axes; its centre offset still turns with the object in
// ShapePosition.
Quat Collider::ShapeRotation() const { return Shape().upright ? math::kIdentity : GetTransform().Rotation(); }

Vec3 Collider::ClosestPoint(Vec3 position) const {
    const ColliderShape shape = Shape();
    const Transform& t = GetTransform();
    const Vec3 center = t.Position() + t.Rotation() * shape.center;
    const Quat rotation = shape.upright ? math::kIdentity : t.Rotation();
    // Into the shape's frame, where the centre is the origin and the box faces line up with the
    // axes.
    const Vec3 local = glm::inverse(rotation) * (position - center);
    const Vec3 nearest = NearestOnShape(shape, local);
    // Returns the caller's exact point when it is inside, without the rounding of a trip through
    // the local frame.
    if (nearest == local) return position;
    return center + rotation * nearest;
}

Rigidbody* Collider::AttachedRigidbody() const { return Owner().GetComponent<Rigidbody>(); }

void Collider::OnLoaded() {
    // A collider that is already active or kept must not be registered a second time.
    if (!entry_ && !kept_) Owner().GetWorld().GetSystem<PhysicsSystem>().GetSpace().Keep(*this);
}

void Collider::OnActivate() { Owner().GetWorld().GetSystem<PhysicsSystem>().GetSpace().Add(*this); }

void Collider::OnDeactivate() {
    if (entry_) entry_->space->Remove(*this);
}

void Collider::OnWorldPoseChanged() {
    if (entry_) entry_->space->MarkMoved(*entry_);
}

void Collider::ShapeChanged() {
    if (entry_) entry_->space->MarkShapeChanged(*entry_);
}

void Collider::RefreshShapeNow() {
    if (entry_) entry_->space->RefreshShape(*entry_);
}

void Collider::LeavePhysics() {
    if (entry_) entry_->space->Release(*this);
    else if (kept_) kept_->space->Release(*this);
}

// ---- BoxCollider ----

void BoxCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    ReflectShape(r, "center", center_);
    ReflectShape(r, "size", size_);
}

void BoxCollider::SetCenter(Vec3 value) { ChangeShape(center_, value); }

void BoxCollider::SetSize(Vec3 value) { ChangeShape(size_, value); }

ColliderShape BoxCollider::DescribeShape(Vec3 scale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Box;
    shape.center = center_ * scale;
    // A negative scale mirrors the box, but half extents must stay positive for the clamp in
    // NearestOnShape: size (2, 2, 2) at scale (-1, 3, 1) gives (1, 3, 1).
    shape.halfExtents = glm::abs(size_ * scale) * 0.5f;
    return shape;
}

// ---- SphereCollider ----

void SphereCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    ReflectShape(r, "center", center_);
    ReflectRadius(r, radius_);
}

void SphereCollider::SetCenter(Vec3 value) { ChangeShape(center_, value); }

void SphereCollider::SetRadius(float value) { ChangeShape(radius_, value); }

ColliderShape SphereCollider::DescribeShape(Vec3 scale) const {
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Sphere;
    shape.center = center_ * scale;
    // A sphere can't stretch, so the largest scale applies on every axis: radius 0.5 at scale (1,
    // -4, 2) becomes 2.
    shape.radius = std::abs(radius_) * std::max(std::abs(scale.x), MaxAbs(scale.y, scale.z));
    return shape;
}

// ---- CapsuleCollider ----

void CapsuleCollider::Reflect(Reflector& r) {
    Collider::Reflect(r);
    ReflectShape(r, "center", center_);
    ReflectRadius(r, radius_);
    ReflectShape(r, "height", height_);
    // Read into a local so that SetDirection can reject a bad value and leave the current axis in
    // place.
    int direction = direction_;
    r.Field("direction", direction);
    SetDirection(direction);
}

void CapsuleCollider::SetCenter(Vec3 value) { ChangeShape(center_, value); }

void CapsuleCollider::SetRadius(float value) { ChangeShape(radius_, value); }

void CapsuleCollider::SetHeight(float value) { ChangeShape(height_, value); }

void CapsuleCollider::SetDirection(int axis) {
    // The axis later indexes vector components, so anything outside 0 to 2 must be stopped here.
    if (axis < 0 || axis > 2) {
        log::Error("Capsule direction {} ignored: 0 is x, 1 is y, 2 is z", axis);
        return;
    }
    ChangeShape(direction_, axis);
}

ColliderShape CapsuleCollider::DescribeShape(Vec3 scale) const {
    return physics::CapsuleShape(center_, radius_, height_, direction_, scale);
}

}  // namespace engine
