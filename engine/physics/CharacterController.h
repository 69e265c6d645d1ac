#pragma once
// The character capsule: an upright capsule moved by Move with collide-and-slide against solid
// colliders. It is a solid collider itself, so trigger colliders see it and rigid bodies hit it.
//
// A move goes sideways first, sliding along whatever it hits (a walkable slope lifts it), then
// vertically: it stops on walkable ground and slides down steeper surfaces. Colliders on the
// capsule's own object and its descendants are never in the way.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

class CharacterController : public Collider {
    TWINRUN_COMPONENT("CharacterController", Collider)
public:
    // "center", "radius", "height", "slopeLimit", "skinWidth"
    void Reflect(Reflector& r) override;

    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end, caps included.
    float Height() const { return height_; }
    void SetHeight(float height);
    // Degrees; ground steeper than this is a wall.
    float SlopeLimit() const { return slopeLimit_; }
    void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    // The gap kept between the capsule and what it touches.
    float SkinWidth() const { return skinWidth_; }
    void SetSkinWidth(float width) { skinWidth_ = width; }

    // Moves the object by motion (world units), stopped and deflected by solid colliders.
    CollisionFlags Move(Vec3 motion);
    // The last move ended on walkable ground.
    bool IsGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
    CollisionFlags LastCollisionFlags() const { return collisionFlags_; }

protected:
    ColliderShape DescribeShape(Vec3 scale) const override;

private:
    Vec3 Slide(Vec3 position, Vec3 motion, bool vertical, CollisionFlags& flags) const;
    CollisionFlags Classify(Vec3 normal) const;

    Vec3 center_{0};
    float radius_ = 0.5f;
    float height_ = 2.f;
    float slopeLimit_ = 45.f;
    float skinWidth_ = 0.01f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
};

}  // namespace engine
