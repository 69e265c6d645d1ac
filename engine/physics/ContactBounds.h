#pragma once
// Distances and lower bounds on times of impact, for leaving out of a query the shapes that
// can't change its answer. Times are fractions of a motion; a bound is never later than the time
// Bullet's conservative advancement would report, which stops within a millimetre of contact.
#include "engine/math/Math.h"

namespace engine::physics {

// How far short of every true distance a bound stays (rounding in ours and in Bullet's, and
// the millimetre at which Bullet calls shapes touching).
inline constexpr float kBoundSlack = 2e-3f;

// The nearest point of triangle abc to p.
Vec3 NearestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
// The shortest distance between segment pq and triangle abc.
float SegmentTriangleDistance(Vec3 p, Vec3 q, Vec3 a, Vec3 b, Vec3 c);

// The earliest time at which a gap closing at the given speed (the gap's share of the whole
// motion) comes within the slack of nothing: 0 for a gap already that small, never (infinity)
// for one that doesn't close.
float ReachTime(float gap, float speed);
// The same for a capsule (segment pq, reach its radius plus the other shape's margin) moving by
// motion towards the plane through a with the unit normal: nothing can be touched behind the plane
// before the capsule, wholly in front of it, comes within reach of it. 0 when pq isn't wholly in
// front.
float PlaneReachTime(Vec3 p, Vec3 q, Vec3 motion, Vec3 a, Vec3 normal, float reach);
// PlaneReachTime for triangle abc's plane, from whichever side the capsule is on.
float TrianglePlaneReachTime(Vec3 p, Vec3 q, Vec3 motion, Vec3 a, Vec3 b, Vec3 c, float reach);

}  // namespace engine::physics
