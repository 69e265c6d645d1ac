/*
 * Asks colliders of several shapes for their point nearest to a query and compares it with values
 * worked by hand. A query outside lands on the surface, and one inside a solid shape comes back
 * unchanged. No test here steps the world, so the answers have to follow the collider's fields and
 * transform as they stand at the call.
 */
#include "PhysicsFixture.h"

namespace physics_test {
namespace {

struct PointCase {
    Vec3 query;
    Vec3 expected;
};

// The query is passed just for the message, since many cases share one loop and the coordinates
// alone wouldn't tell which one failed.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, Vec3 query) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "query " << query.x << "," << query.y << "," << query.z;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "query " << query.x << "," << query.y << "," << query.z;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "query " << query.x << "," << query.y << "," << query.z;
}

class ClosestPointTest : public PhysicsTest {};

TEST_F(ClosestPointTest, OnATurnedScaledOffsetBox) {
    // Object x (scaled 2) turns onto world -z: the box spans x 0.5..1.5, y 1.5..2.5, z 1..3.
    BoxCollider* box = Box("Box", {1, 2, 3}, Vec3(1), false);
    // The centre is given in object space: 0.5 scaled by 2 is 1, turned onto -z, so the middle of
    // the box moves from z 3 to z 2.
    box->SetCenter({0.5f, 0, 0});
    box->GetTransform().SetRotation(math::AngleAxis(90, math::kUp));
    box->GetTransform().SetLocalScale({2, 1, 1});
    // Each axis clamps on its own: (3, 5, 5) is past the box on all three and lands on the corner.
    // The last query is inside.
    const PointCase cases[] = {
        {{5, 2, 2}, {1.5f, 2, 2}}, {{0, 2, 2}, {0.5f, 2, 2}},    {{1, 10, 2}, {1, 2.5f, 2}},
        {{1, 2, -4}, {1, 2, 1}},   {{3, 5, 5}, {1.5f, 2.5f, 3}}, {{1.2f, 2.1f, 2.5f}, {1.2f, 2.1f, 2.5f}},
    };
    for (const PointCase& c : cases) ExpectNear(box->ClosestPoint(c.query), c.expected, 1e-5f, c.query);
}

TEST_F(ClosestPointTest, OnAStretchedCapsuleAlongZ) {
    // Height 3 stretched by 2 along z: caps centred at z = +-2.5, radius 0.5.
    auto* capsule = Make("Capsule", {0, 0, 0})->AddComponent<CapsuleCollider>();
    capsule->SetDirection(2);
    capsule->SetHeight(3);
    // The stretch applies to the whole height before the radius comes off: 3 * 2 / 2 - 0.5 = 2.5.
    // Stretching the distance between the caps instead would put them at 2.
    capsule->GetTransform().SetLocalScale({1, 1, 2});
    // The query (1, 0, 3.5) is 1 away from the cap's centre in both x and z, so its answer lies
    // 0.5 along that diagonal, about 0.354 on each axis.
    const float d = 0.5f / std::sqrt(2.f);
    const PointCase cases[] = {
        {{0, 0, 10}, {0, 0, 3}},          {{2, 0, 1}, {0.5f, 0, 1}},          {{0, -3, -2.5f}, {0, -0.5f, -2.5f}},
        {{1, 0, 3.5f}, {d, 0, 2.5f + d}}, {{0.1f, 0.1f, 2}, {0.1f, 0.1f, 2}},
    };
    for (const PointCase& c : cases) ExpectNear(capsule->ClosestPoint(c.query), c.expected, 1e-5f, c.query);
}

TEST_F(ClosestPointTest, OnTheCharacterCapsule) {
    // The cutter's question: the point of the runner's capsule nearest to the head.
    SceneObject* runner = Make("Runner", {2, 0, 0});
    auto* capsule = runner->AddComponent<CharacterController>();
    capsule->SetCenter({0, 1, 0});
    // The capsule stands on the turning axis, so this turn must change none of the answers.
    runner->GetTransform().SetRotation(math::AngleAxis(90, math::kUp));
    const PointCase cases[] = {
        {{2, 5, 0}, {2, 2, 0}}, {{5, 1, 0}, {2.5f, 1, 0}}, {{2, -3, 0}, {2, 0, 0}}, {{2.1f, 1, 0.2f}, {2.1f, 1, 0.2f}}};
    for (const PointCase& c : cases) ExpectNear(capsule->ClosestPoint(c.query), c.expected, 1e-5f, c.query);
}

TEST_F(ClosestPointTest, OnASphereScaledByItsLargestAxis) {
    SphereCollider* sphere = Sphere("Sphere", {0, 1, 0}, 0.5f, true);
    // The largest scale counts for the whole sphere, 0.5 * 3 = 1.5, even along x where the scale
    // is 1. The query 1 above the centre is therefore inside.
    sphere->GetTransform().SetLocalScale({1, 3, 2});
    EXPECT_FLOAT_EQ(sphere->Shape().radius, 1.5f);
    ExpectNear(sphere->ClosestPoint({4, 1, 0}), {1.5f, 1, 0}, 1e-5f, {4, 1, 0});
    ExpectNear(sphere->ClosestPoint({0, 2, 0}), {0, 2, 0}, 1e-5f, {0, 2, 0});
}

TEST_F(ClosestPointTest, OnMeshes) {
    auto* floor = Make("Floor", {0, 0, 0})->AddComponent<MeshCollider>();
    // Two triangles form an open square with no inside: a query above drops onto the plane, and
    // one past the edge clamps to the edge.
    floor->SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 2, 1, 0, 3, 2});
    ExpectNear(floor->ClosestPoint({0.5f, 3, 0.5f}), {0.5f, 0, 0.5f}, 1e-5f, {0.5f, 3, 0.5f});
    ExpectNear(floor->ClosestPoint({5, -1, 0}), {1, 0, 0}, 1e-5f, {5, -1, 0});

    auto* hull = Make("Hull", {0, 0, 10})->AddComponent<MeshCollider>();
    std::vector<Vec3> corners;
    // The three low bits of i choose the signs of x, y and z, which gives the eight corners of a
    // unit cube.
    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    hull->SetConvex(true);
    // The convex hull is made from the points alone, so no indices are passed. Unlike the floor it
    // has an inside.
    hull->SetMesh(corners, {});
    ExpectNear(hull->ClosestPoint({3, 0, 10}), {0.5f, 0, 10}, 1e-3f, {3, 0, 10});
    ExpectNear(hull->ClosestPoint({0.1f, 0, 10}), {0.1f, 0, 10}, 1e-5f, {0.1f, 0, 10});
}

}  // namespace
}  // namespace physics_test
