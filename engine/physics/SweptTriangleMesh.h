#pragma once
// The scaled triangle mesh Bullet sees for a concave mesh collider. It answers Bullet's own
// queries exactly as Bullet's mesh does, and the character capsule's two queries with less work:
//
// - a sweep (while an ActiveSweep runs): Bullet would find the time of impact with every
//   triangle the sweep's bounds touch and keep the nearest hit the sweep takes. Here each
//   triangle first gets a lower bound on that time (from its distance and its plane's), triangles
//   are tested in the order of their bounds until the next bound lies past the nearest hit taken,
//   and the hits found are handed on in Bullet's own order. The triangles left out could only hit
//   further away than the hit that wins, so the answer is Bullet's, bit for bit.
// - a push out of the solids (while an ActivePushOut runs): only penetration counts there, so
//   only the triangles within reach of the capsule are handed on.
#include "engine/physics/Space.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btConvexCast.h>

#include <cstddef>
#include <vector>

class btTriangleConvexcastCallback;

namespace engine::physics {

class SweptTriangleMesh : public btScaledBvhTriangleMeshShape {
public:
    // triangles: how many the mesh holds (what a query may meet, kept room for).
    SweptTriangleMesh(btBvhTriangleMeshShape* mesh, std::size_t triangles);

    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

private:
    struct Candidate {
        btVector3 corners[3];
        int part = 0;
        int index = 0;
        float bound = 0;
        bool tested = false;
        bool hit = false;
        btConvexCast::CastResult result;
    };

    static btTriangleConvexcastCallback* Sweeping(btTriangleCallback* callback);
    const ActivePushOut* PushingOut(btTriangleCallback* callback) const;
    void Collect(const btVector3& aabbMin, const btVector3& aabbMax) const;
    void Bound(const btTriangleConvexcastCallback& cast) const;
    void TestNearestFirst(const btTriangleConvexcastCallback& cast, const ActiveSweep& sweep) const;
    static void Test(const btTriangleConvexcastCallback& cast, Candidate& c);
    static bool Reportable(const btTriangleConvexcastCallback& cast, const Candidate& c);
    void Report(btTriangleConvexcastCallback& cast) const;

    mutable std::vector<Candidate> candidates_;
    mutable std::vector<std::size_t> order_;
};

}  // namespace engine::physics
