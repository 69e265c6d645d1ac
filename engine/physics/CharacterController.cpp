/*
 * Moves an upright capsule through the space by sweeping it and sliding along what it hits. Move
 * first pushes the capsule out of solids, then runs Slide for the horizontal part and again for
 * the vertical part from where that ended. Slide sorts each contact by its normal through Classify
 * and gathers the flags that IsGrounded later reads.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Space.h"

#include <cmath>

namespace engine {
namespace {

constexpr int kMaxSlides = 4;
constexpr float kMinMove = 1e-6f;

}  // namespace

void CharacterController::Reflect(Reflector& r) {
    ReflectShape(r, "center", center_);
    ReflectRadius(r, radius_);
    ReflectShape(r, "height", height_);
    r.Field("slopeLimit", slopeLimit_);
    r.Field("skinWidth", skinWidth_);
}

void CharacterController::SetCenter(Vec3 value) { ChangeShape(center_, value); }

void CharacterController::SetRadius(float value) { ChangeShape(radius_, value); }

void CharacterController::SetHeight(float value) { ChangeShape(height_, value); }

// Axis 1 is y, and the upright flag makes ShapeRotation ignore the object's rotation.
ColliderShape CharacterController::DescribeShape(Vec3 scale) const {
    ColliderShape shape = physics::CapsuleShape(center_, radius_, height_, 1, scale);
    shape.upright = true;
    return shape;
}

// At the default 45 degrees walkable is about 0.707: a normal with y 0.8 is Below, -0.8 is Above
// and 0.5 is Sides.
CollisionFlags CharacterController::Classify(Vec3 normal) const {
    const float walkable = std::cos(slopeLimit_ * math::kDeg2Rad);
    if (normal.y >= walkable) return CollisionFlags::Below;
    if (normal.y <= -walkable) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

CollisionFlags CharacterController::Move(Vec3 motion) {
    collisionFlags_ = CollisionFlags::None;
    if (!IsInPhysics()) {
        // The flags are already cleared here, so IsGrounded is false after a refused move.
        log::Warning("'{}': the character capsule can't move while it is inactive", Owner().Name());
        return collisionFlags_;
    }
    physics::Space& space = *Entry()->space;
    space.SyncPending();

    const Vec3 start = ShapePosition();
    Vec3 position = space.PushOutOfSolids(*Entry(), start);
    CollisionFlags flags = CollisionFlags::None;
    position = Slide(position, {motion.x, 0, motion.z}, false, flags);
    position = Slide(position, {0, motion.y, 0}, true, flags);

    Transform& t = GetTransform();
    // position is the shape's centre, not the object's origin, so the displacement is added rather
    // than the position assigned.
    t.SetPosition(t.Position() + (position - start));
    collisionFlags_ = flags;
    return flags;
}

// Collide and slide: moves until something is hit, then goes on along its surface with what is
// left of the motion. A vertical move stops on walkable ground instead of sliding down it.
Vec3 CharacterController::Slide(Vec3 position, Vec3 motion, bool vertical, CollisionFlags& flags) const {
    physics::Space& space = *Entry()->space;
    Vec3 remaining = motion;
    // Whatever motion is left after the last pass is dropped, which bounds the work in a tight
    // corner.
    for (int i = 0; i < kMaxSlides; ++i) {
        const float length = math::Magnitude(remaining);
        if (length <= kMinMove) break;
        const Vec3 direction = remaining / length;
        physics::SweepHit hit;
        if (!space.SweepSolid(*Entry(), position, position + remaining, direction, hit)) {
            position += remaining;
            break;
        }
        // Stops short by the skin: a hit at fraction 0.5 of a 2 unit move travels 0.99. The max
        // stops a capsule already inside the skin from moving backwards.
        const float travel = std::max(0.f, hit.fraction * length - skinWidth_);
        position += direction * travel;
        const CollisionFlags touched = Classify(hit.normal);
        flags = flags | touched;
        if (vertical && touched == CollisionFlags::Below && remaining.y < 0) break;
        // Sideways, anything too steep to walk on is a wall: it deflects but never lifts.
        Vec3 normal = hit.normal;
        if (!vertical && touched != CollisionFlags::Below) normal = math::Normalize({normal.x, 0, normal.z});
        const Vec3 rest = remaining - direction * travel;
        // Removes the part that points into the surface: rest (1, 0, 0) against normal (-0.6, 0,
        // 0.8) leaves (0.64, 0, 0.48).
        remaining = rest - normal * glm::dot(rest, normal);
        if (glm::dot(remaining, motion) <= 0) break;  // deflected backwards: stop rather than jitter
    }
    return position;
}

}  // namespace engine
