#pragma once
// Colliders: shapes attached to scene objects, sized by the object's scale and kept where the
// object is. A trigger collider lets things through and raises trigger notices instead.
//
// A pair of colliders touches when at least one of them is a trigger, both are enabled on active
// objects, their layers collide and their shapes overlap. Every component on each of the two
// objects gets OnTriggerEnter(other collider) once when a pair starts touching and
// OnTriggerExit(other collider) once when it stops, after the physics step. A collider that is
// disabled, deactivated or destroyed leaves its pairs silently: no exit notice; enabled again
// while it still overlaps, it enters again. Changing IsTrigger re-adds the collider the same way.
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

#include <cstdint>

class btCollisionShape;

namespace engine {

class Rigidbody;

namespace physics {
class Space;
struct ColliderEntry;
}  // namespace physics

// A collider's shape in world units: its kind and dimensions with the object's scale applied.
struct ColliderShape {
    enum class Kind : std::uint8_t { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0};         // offset from the object's origin along the object's axes, scaled
    Vec3 halfExtents{0};    // box
    float radius = 0;       // sphere, capsule
    float halfSegment = 0;  // capsule: half the distance between the centres of its two caps
    int axis = 1;           // capsule: 0 x, 1 y, 2 z
    bool upright = false;   // keeps the world's axes whatever the object's rotation
    friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component, public TransformWatcher {
    TWINRUN_COMPONENT_BASE()

    ~Collider() override;
    void Reflect(Reflector& r) override;  // "isTrigger"

    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);

    // The shape with the object's present scale.
    ColliderShape Shape() const;
    // Where the shape's centre is in the world, and its rotation.
    Vec3 ShapePosition() const;
    Quat ShapeRotation() const;
    // The point of the collider nearest to a world position; the position itself when inside.
    virtual Vec3 ClosestPoint(Vec3 position) const;
    // The rigid body on the same object, when there is one.
    Rigidbody* AttachedRigidbody() const;
    // Enabled on an active object, so it blocks and triggers.
    bool IsInPhysics() const { return entry_ != nullptr; }

    void OnLoaded() override;
    void OnActivate() override;
    void OnDeactivate() override;

protected:
    Collider() = default;
    // The shape for a given lossy scale of the object.
    virtual ColliderShape DescribeShape(Vec3 scale) const = 0;
    // Bullet's shape for Kind::Mesh, scaled; the collider keeps it.
    virtual btCollisionShape* MeshShape(Vec3 /*scale*/) { return nullptr; }
    // Settings that change the shape call this; the shape follows at the next physics step.
    void ShapeChanged();
    // Stores a shape setting; a changed value resizes the collider.
    template <class T>
    void ChangeShape(T& setting, T value) {
        if (setting == value) return;
        setting = value;
        ShapeChanged();
    }
    // A shape setting read or written through Reflect, resizing the collider when it changes.
    template <class T>
    void ReflectShape(Reflector& r, std::string_view name, T& setting) {
        T value = setting;
        r.Field(name, value);
        ChangeShape(setting, value);
    }
    // "radius", refused outside 0 to the farthest sane coordinate.
    void ReflectRadius(Reflector& r, float& radius) {
        float value = radius;
        r.Field("radius", value, Within(0.f, math::kMaxCoordinate), "must be 0 to 100000");
        ChangeShape(radius, value);
    }
    // For shapes whose old Bullet data is about to be freed: rebuilds the shape now.
    void RefreshShapeNow();
    // Leaves the physics early, for subclasses whose shape dies before the base destructor runs.
    void LeavePhysics();
    physics::ColliderEntry* Entry() const { return entry_; }

private:
    friend class physics::Space;
    void OnWorldPoseChanged() override;

    physics::ColliderEntry* entry_ = nullptr;  // while in physics
    physics::ColliderEntry* kept_ = nullptr;   // while off, its Bullet objects kept
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
    TWINRUN_COMPONENT("BoxCollider", Collider)
public:
    void Reflect(Reflector& r) override;  // "isTrigger", "center", "size"

    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

protected:
    ColliderShape DescribeShape(Vec3 scale) const override;

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

class SphereCollider : public Collider {
    TWINRUN_COMPONENT("SphereCollider", Collider)
public:
    void Reflect(Reflector& r) override;  // "isTrigger", "center", "radius"

    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    // The radius grows with the largest of the three scale factors.
    ColliderShape DescribeShape(Vec3 scale) const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
    TWINRUN_COMPONENT("CapsuleCollider", Collider)
public:
    void Reflect(Reflector& r) override;  // "isTrigger", "center", "radius", "height", "direction"

    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end, caps included.
    float Height() const { return height_; }
    void SetHeight(float height);
    // The axis the capsule lies along: 0 x, 1 y, 2 z.
    int Direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    // The height follows the scale along the axis; the radius the larger of the other two.
    ColliderShape DescribeShape(Vec3 scale) const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

namespace physics {
// An upright or axis capsule of the given unscaled size; shared by capsule colliders and the
// character capsule.
ColliderShape CapsuleShape(Vec3 center, float radius, float height, int axis, Vec3 scale);
}  // namespace physics

}  // namespace engine
