// The character capsule's queries against a concave mesh test fewer triangles than Bullet's own
// mesh would; the answers must stay Bullet's, bit for bit.
#include "engine/physics/SweptTriangleMesh.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace physics_test {
namespace {

using engine::Vec3;
using engine::physics::ActivePushOut;
using engine::physics::ActiveSweep;
using engine::physics::SweptTriangleMesh;

// A bumpy hill of 16 x 16 cells, with steep steps here and there, and a world holding it.
struct Hill {
    // 16 cells a side take 17 x 17 vertices and make 512 triangles. At 0.5 a cell the hill spans
    // -4 to 4 in its own space.
    static constexpr int kCells = 16;
    // The vertex array made below points into these two vectors instead of copying them, so they
    // must be complete before it is built and must not grow afterwards.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::unique_ptr<btScaledBvhTriangleMeshShape> shape;
    btCollisionObject object;

    explicit Hill(bool swept) {
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x) {
                // Waves on a slope that climbs 0.25 a row towards +z. Where 7x + 3z divides by 5,
                // as at (0, 0) and (1, 1), the vertex is raised by 0.8, which makes the steep
                // steps.
                const float height = 0.6f * std::sin(0.9f * x) * std::cos(0.7f * z) + 0.25f * z +
                                     ((x * 7 + z * 3) % 5 == 0 ? 0.8f : 0.f);
                vertices.emplace_back(0.5f * x - 4, height, 0.5f * z - 4);
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                // a and b are neighbours in one row, c and d the same pair in the next. The
                // winding a, c, b and b, c, d turns both faces upwards.
                const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        // The vertex stride is that of a btVector3, which holds four floats, not three.
        triangles = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(vertices.size()), vertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
        bvh = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true, true);
        // The swept shape is itself a scaled mesh shape, so the plain side uses that type at scale
        // 1. The triangles and the tree are built alike on both sides.
        if (swept) shape = std::make_unique<SweptTriangleMesh>(bvh.get(), indices.size() / 3);
        else shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), btVector3(1, 1, 1));
        object.setCollisionShape(shape.get());
        // Turned and shifted, so that a query has to convert between world and mesh space; at the
        // origin a mistake there would go unnoticed.
        object.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f), btVector3(0.5f, -1, 2)));
        world.addCollisionObject(&object);
    }
};

// The nearest hit a sweep takes, as the character capsule's sweep keeps it.
struct Nearest : btCollisionWorld::ClosestConvexResultCallback {
    Nearest(const btVector3& from, const btVector3& to, const ActiveSweep& sweep)
        : ClosestConvexResultCallback(from, to), sweep_(sweep) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // A refused hit leaves the closest fraction as it was, so a farther hit that is taken can
        // still win.
        if (!sweep_.Takes(result.m_hitNormalLocal)) return 1;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const ActiveSweep& sweep_;
};

// Every penetrating contact point, in the order Bullet reports them.
struct Penetrations : btCollisionWorld::ContactResultCallback {
    std::vector<btVector3> points;
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // A negative distance is a depth. Multiplying it into the normal lets one vector carry
        // both, so comparing the lists checks direction and depth together. Points that are just
        // near are left out.
        if (point.getDistance() < 0) points.push_back(point.m_normalWorldOnB * point.getDistance());
        return 0;
    }
};

struct Motion {
    const char* name;
    btVector3 step;
};

// Two equal hills, one with Bullet's own shape and one with the swept shape, get the same queries
// from many places. The plain hill supplies the starting points and the expected answers; the
// swept one has to match them exactly.
TEST(SweptTriangleMeshTest, SweepsAndPushOutsGiveBulletsOwnAnswersBitForBit) {
    Hill plain(false), swept(true);
    // Bullet takes the length between the cap centres, so this capsule is 1.8 + 2 * 0.5 = 2.8 high
    // in all and its axis ends 0.9 from the centre.
    btCapsuleShape capsule(0.5f, 1.8f);
    const Motion motions[] = {
        {"the runner's fall", {0, -9.81f, 0}}, {"a walk uphill", {0, 0, 0.15f}}, {"a walk downhill", {0, 0, -0.15f}},
        {"a step aside", {0.12f, 0, 0.03f}},   {"a long dash", {1.5f, 0, 2.5f}}, {"a jump", {0, 0.8f, 0.1f}},
        {"a slanted fall", {0.3f, -3, 0.4f}},
    };
    int hits = 0, sweeps = 0, pressed = 0;
    for (const Motion& motion : motions) {
        // Steps of 0.37 and 0.41 don't fit the 0.5 grid, so the capsule comes down at ever
        // different spots of a cell.
        for (float x = -3.5f; x <= 3.5f; x += 0.37f)
            for (float z = -2.f; z <= 6.f; z += 0.41f)
                for (const float lift : {0.005f, 0.6f, 1.4f}) {
                    // Starts at the hill's surface (the first sweep from high above finds it).
                    const btVector3 above(x, 20, z);
                    // Given to the callback alone, to decide which hits count.
                    // ActiveSweep::current isn't set here because the plain hill answers.
                    ActiveSweep down{btVector3(0, -1, 0)};
                    Nearest ground(above, above - btVector3(0, 40, 0), down);
                    const btTransform high(btQuaternion::getIdentity(), above);
                    const btTransform low(btQuaternion::getIdentity(), above - btVector3(0, 40, 0));
                    plain.world.convexSweepTest(&capsule, high, low, ground);
                    if (!ground.hasHit()) continue;
                    // The hit fraction gives the capsule's centre at first touch: 0.5 of the 40
                    // down from y 20 would be y 0. The lift then leaves it almost resting or well
                    // clear of the ground.
                    const btVector3 from =
                        above.lerp(above - btVector3(0, 40, 0), ground.m_closestHitFraction) + btVector3(0, lift, 0);
                    const btVector3 to = from + motion.step;
                    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);

                    // Both callbacks filter through this one sweep, so a difference between them
                    // can come from the shapes alone.
                    ActiveSweep sweep{motion.step.normalized()};
                    Nearest expected(from, to, sweep), found(from, to, sweep);
                    plain.world.convexSweepTest(&capsule, start, end, expected);
                    // The pointer refers to a local of this pass, so it is set for just this call
                    // and cleared right after; left set, it would dangle once the pass ends.
                    ActiveSweep::current = &sweep;
                    swept.world.convexSweepTest(&capsule, start, end, found);
                    ActiveSweep::current = nullptr;
                    ++sweeps;
                    // Misses have to agree as well. After a miss there is no fraction or normal to
                    // compare, and the push-out check is skipped too.
                    ASSERT_EQ(found.hasHit(), expected.hasHit()) << motion.name << " from " << x << ", " << z;
                    if (!expected.hasHit()) continue;
                    ++hits;
                    // Compared without a tolerance, since even a small difference would mean that
                    // another triangle or another calculation gave the answer.
                    EXPECT_EQ(found.m_closestHitFraction, expected.m_closestHitFraction) << motion.name;
                    EXPECT_EQ(found.m_hitNormalWorld, expected.m_hitNormalWorld) << motion.name;
                    EXPECT_EQ(found.m_hitPointWorld, expected.m_hitPointWorld) << motion.name;

                    // Pushed into the hill by the motion's vertical part (or not at all).
                    btCollisionObject body;
                    body.setCollisionShape(&capsule);
                    // A twentieth of a downward motion: the fall of 9.81 sinks the capsule by
                    // about 0.49, which at the lift of 0.005 presses it into the ground. Level and
                    // upward motions add nothing.
                    const btVector3 at = from + btVector3(0, std::min(0.f, motion.step.y() * 0.05f), 0);
                    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
                    Penetrations plainPoints, sweptPoints;
                    plain.world.contactTest(&body, plainPoints);
                    ActivePushOut push;
                    // Bottom and top are the ends of the axis, half of 1.8 from the centre, and
                    // not the capsule's lowest and highest points. The radius is read from the
                    // margin, which for a Bullet capsule is the radius.
                    push.bottom = Vec3(at.x(), at.y() - 0.9f, at.z());
                    push.top = Vec3(at.x(), at.y() + 0.9f, at.z());
                    push.radius = capsule.getMargin();
                    push.testing = &swept.object;
                    ActivePushOut::current = &push;
                    swept.world.contactTest(&body, sweptPoints);
                    ActivePushOut::current = nullptr;
                    // Comparing the vectors checks the number and the order of the points too, so
                    // skipping a triangle that gives a contact, or visiting them in another order,
                    // fails here.
                    EXPECT_EQ(sweptPoints.points, plainPoints.points) << motion.name;
                    pressed += plainPoints.points.empty() ? 0 : 1;
                }
    }
    // The table must exercise hits, misses and penetrations, not only one of them.
    EXPECT_GT(hits, sweeps / 4);
    EXPECT_LT(hits, sweeps);
    EXPECT_GT(pressed, 10);
}

}  // namespace
}  // namespace physics_test
