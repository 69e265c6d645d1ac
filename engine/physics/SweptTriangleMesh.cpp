#include "engine/physics/SweptTriangleMesh.h"

#include "engine/physics/ContactBounds.h"

#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

namespace engine::physics {
namespace {

// Hands on the triangles that may come within reach of the capsule: a triangle further away
// than the capsule's radius and its own margin can't press into it.
struct WithinReach : btTriangleCallback {
    WithinReach(btTriangleCallback& next, const ActivePushOut& push, const btTransform& pose, float margin)
        : next_(next), push_(push), pose_(pose), reach_(push.radius + margin) {}
    void processTriangle(btVector3* triangle, int part, int index) override {
        const Vec3 a = ToVec3(pose_ * triangle[0]), b = ToVec3(pose_ * triangle[1]), c = ToVec3(pose_ * triangle[2]);
        // The plane first: a capsule clear of it on one side is clear of the triangle.
        if (TrianglePlaneReachTime(push_.bottom, push_.top, Vec3(0), a, b, c, reach_) > 0) return;
        if (SegmentTriangleDistance(push_.bottom, push_.top, a, b, c) - reach_ <= kBoundSlack)
            next_.processTriangle(triangle, part, index);
    }
    btTriangleCallback& next_;
    const ActivePushOut& push_;
    btTransform pose_;
    float reach_;
};

template <class Candidate>
struct Collector : btTriangleCallback {
    explicit Collector(std::vector<Candidate>& out) : out_(out) {}
    void processTriangle(btVector3* triangle, int part, int index) override {
        Candidate& c = out_.emplace_back();
        c.corners[0] = triangle[0];
        c.corners[1] = triangle[1];
        c.corners[2] = triangle[2];
        c.part = part;
        c.index = index;
    }
    std::vector<Candidate>& out_;
};

}  // namespace

SweptTriangleMesh::SweptTriangleMesh(btBvhTriangleMeshShape* mesh, std::size_t triangles)
    : btScaledBvhTriangleMeshShape(mesh, btVector3(1, 1, 1)) {
    candidates_.reserve(triangles);
    order_.reserve(triangles);
}

void SweptTriangleMesh::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const {
    if (auto* cast = Sweeping(callback)) {
        Collect(aabbMin, aabbMax);
        Bound(*cast);
        TestNearestFirst(*cast, *ActiveSweep::current);
        Report(*cast);
    } else if (const ActivePushOut* push = PushingOut(callback)) {
        WithinReach near(*callback, *push, push->testing->getWorldTransform(), getMargin());
        btScaledBvhTriangleMeshShape::processAllTriangles(&near, aabbMin, aabbMax);
    } else {
        btScaledBvhTriangleMeshShape::processAllTriangles(callback, aabbMin, aabbMax);
    }
}

btTriangleConvexcastCallback* SweptTriangleMesh::Sweeping(btTriangleCallback* callback) {
    if (!ActiveSweep::current) return nullptr;
    auto* cast = dynamic_cast<btTriangleConvexcastCallback*>(callback);
    return cast && cast->m_convexShape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE ? cast : nullptr;
}

const ActivePushOut* SweptTriangleMesh::PushingOut(btTriangleCallback* callback) const {
    const ActivePushOut* push = ActivePushOut::current;
    if (!push || push->radius < 0 || !push->testing || push->testing->getCollisionShape() != this) return nullptr;
    return dynamic_cast<btConvexTriangleCallback*>(callback) ? push : nullptr;
}

void SweptTriangleMesh::Collect(const btVector3& aabbMin, const btVector3& aabbMax) const {
    candidates_.clear();
    Collector<Candidate> collector(candidates_);
    btScaledBvhTriangleMeshShape::processAllTriangles(&collector, aabbMin, aabbMax);
}

void SweptTriangleMesh::Bound(const btTriangleConvexcastCallback& cast) const {
    const auto& capsule = *static_cast<const btCapsuleShape*>(cast.m_convexShape);
    const btTransform& from = cast.m_convexShapeFrom;
    const btVector3 axis = from.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
    const Vec3 p = ToVec3(from.getOrigin() - axis), q = ToVec3(from.getOrigin() + axis);
    const float length = (cast.m_convexShapeTo.getOrigin() - from.getOrigin()).length();
    const Vec3 motion = ToVec3(cast.m_convexShapeTo.getOrigin() - from.getOrigin());
    const float reach = capsule.getMargin() + cast.m_triangleCollisionMargin - cast.m_allowedPenetration;
    for (Candidate& c : candidates_) {
        const auto corner = [&](int k) { return ToVec3(cast.m_triangleToWorld * c.corners[k]); };
        const Vec3 a = corner(0), b = corner(1), d = corner(2);
        // The plane first: it often rules the triangle out on its own.
        c.bound = TrianglePlaneReachTime(p, q, motion, a, b, d, reach);
        if (c.bound <= cast.m_hitFraction)
            c.bound = std::max(c.bound, ReachTime(SegmentTriangleDistance(p, q, a, b, d) - reach, length));
    }
}

void SweptTriangleMesh::TestNearestFirst(const btTriangleConvexcastCallback& cast, const ActiveSweep& sweep) const {
    // By bound, by insertion (few triangles; std::stable_sort would take a buffer from the heap).
    order_.clear();
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        order_.push_back(i);
        for (std::size_t k = order_.size() - 1; k > 0 && candidates_[order_[k - 1]].bound > candidates_[i].bound; --k)
            std::swap(order_[k - 1], order_[k]);
    }
    float nearest = cast.m_hitFraction;
    for (std::size_t i : order_) {
        Candidate& c = candidates_[i];
        if (c.bound > nearest) break;
        Test(cast, c);
        if (!Reportable(cast, c)) continue;
        btVector3 normal = c.result.m_normal;
        if (sweep.Takes(normal.normalize())) nearest = std::min(nearest, c.result.m_fraction);
    }
}

// As btTriangleConvexcastCallback::processTriangle finds the time of impact.
void SweptTriangleMesh::Test(const btTriangleConvexcastCallback& cast, Candidate& c) {
    btTriangleShape triangle(c.corners[0], c.corners[1], c.corners[2]);
    triangle.setMargin(cast.m_triangleCollisionMargin);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btContinuousConvexCollision caster(cast.m_convexShape, &triangle, &simplex, &penetration);
    c.result.m_fraction = 1;
    c.result.m_allowedPenetration = cast.m_allowedPenetration;
    c.hit = caster.calcTimeOfImpact(cast.m_convexShapeFrom, cast.m_convexShapeTo, cast.m_triangleToWorld,
                                    cast.m_triangleToWorld, c.result);
    c.tested = true;
}

bool SweptTriangleMesh::Reportable(const btTriangleConvexcastCallback& cast, const Candidate& c) {
    return c.tested && c.hit && c.result.m_normal.length2() > btScalar(0.0001) &&
           c.result.m_fraction < cast.m_hitFraction;
}

// As processTriangle hands a hit on, in the order Bullet met the triangles.
void SweptTriangleMesh::Report(btTriangleConvexcastCallback& cast) const {
    for (Candidate& c : candidates_) {
        if (!Reportable(cast, c)) continue;
        c.result.m_normal.normalize();
        cast.reportHit(c.result.m_normal, c.result.m_hitPoint, c.result.m_fraction, c.part, c.index);
    }
}

}  // namespace engine::physics
