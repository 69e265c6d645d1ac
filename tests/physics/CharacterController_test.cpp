/*
 * Drives the character capsule with direct Move calls, without physics steps, and checks where its
 * feet end up and whether it counts as grounded. The fixture gives each test a fresh floor and
 * runner; a test then adds a wall, ramp or mesh, or switches the floor off to see what else holds
 * the capsule. Most moves include a large downward part, so the capsule is pressed onto the ground
 * while it walks. Expected positions follow from the sum of the moves and from a capsule 2 high
 * with radius 0.5.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

#include <cmath>

namespace physics_test {
namespace {

constexpr float kGravityStep = -9.81f;  // what the stilt runner adds to every move

// A floor whose top is at y = 0 and a runner standing on it, capsule bottom at the origin.
class CapsuleTest : public PhysicsTest {
protected:
    // The centre is raised by 1, half the capsule's height, so that the object's position is also
    // the lowest point of the capsule. The start at 0.005 leaves a small gap above the floor.
    void SetUp() override {
        floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, false);
        SceneObject* runner = Make("Runner", {0, 0.005f, 0});
        capsule = runner->AddComponent<CharacterController>();
        capsule->SetCenter({0, 1, 0});
    }
    Vec3 Feet() const { return capsule->GetTransform().Position(); }

    BoxCollider* floor = nullptr;
    CharacterController* capsule = nullptr;
};

TEST_F(CapsuleTest, StaysOnTheFloorAndIsGrounded) {
    for (int i = 0; i < 60; ++i) capsule->Move({0, kGravityStep, 0});
    EXPECT_TRUE(capsule->IsGrounded());
    EXPECT_GE(Feet().y, -1e-3f) << "doesn't sink";
    EXPECT_LE(Feet().y, capsule->SkinWidth() + 5e-3f);
}

TEST_F(CapsuleTest, WalksAlongTheFloorWhilePressedOntoIt) {
    // Thirty moves of 0.1 must add up to 3: the blocked downward part may not use up the forward
    // part.
    for (int i = 0; i < 30; ++i) capsule->Move({0, kGravityStep, 0.1f});
    EXPECT_NEAR(Feet().z, 3.f, 1e-3f);
    EXPECT_GE(Feet().y, -1e-3f);
    EXPECT_TRUE(capsule->IsGrounded());
}

// The feet start at 0.005, so an unhindered move of -1 ends at -0.995.
TEST_F(CapsuleTest, FallsWithoutGroundAndIsNotGrounded) {
    floor->Owner().SetActive(false);
    capsule->Move({0, -1, 0});
    EXPECT_FALSE(capsule->IsGrounded());
    EXPECT_NEAR(Feet().y, -0.995f, 1e-4f);
}

// Twenty moves of 0.2 would reach x = 4, but the wall's face at 1 less the radius of 0.5 stops the
// centre near 0.5. Along z the full 20 * 0.1 = 2 remains.
TEST_F(CapsuleTest, SlidesAlongAWallKeepingTheParallelPart) {
    Box("Wall", {1.5f, 2, 0}, {1, 4, 40}, false);  // face at x = 1
    for (int i = 0; i < 20; ++i) capsule->Move({0.2f, kGravityStep, 0.1f});
    EXPECT_LE(Feet().x, 0.5f + 1e-3f) << "stopped by the wall";
    EXPECT_GE(Feet().x, 0.5f - 0.05f) << "pressed up against it";
    EXPECT_NEAR(Feet().z, 2.f, 0.02f) << "the motion along the wall is kept";
    EXPECT_TRUE(HasFlag(capsule->LastCollisionFlags(), CollisionFlags::Sides));
    EXPECT_TRUE(capsule->IsGrounded());
}

TEST_F(CapsuleTest, DisabledWallDoesNotBlock) {
    BoxCollider* wall = Box("Wall", {1.5f, 2, 0}, {1, 4, 40}, false);
    wall->SetEnabled(false);
    capsule->Move({2, kGravityStep, 0});
    EXPECT_NEAR(Feet().x, 2.f, 1e-4f);
}

TEST_F(CapsuleTest, TriggersDoNotBlock) {
    Box("Gate", {1.5f, 2, 0}, {1, 4, 40}, true);
    capsule->Move({3, kGravityStep, 0});
    EXPECT_NEAR(Feet().x, 3.f, 1e-4f);
}

// The sphere overlaps the capsule's upper part and lies ahead in the direction of travel, so it
// would block the move if children were counted as obstacles.
TEST_F(CapsuleTest, ItsOwnChildrenAreNeverInTheWay) {
    SceneObject* head = world.CreateObject("Head", &capsule->GetTransform());
    head->GetTransform().SetLocalPosition({0, 1.8f, 0.3f});
    head->AddComponent<SphereCollider>()->SetRadius(0.3f);
    capsule->Move({0, kGravityStep, 1});
    EXPECT_NEAR(Feet().z, 1.f, 1e-4f);
}

TEST_F(CapsuleTest, ClimbsAWalkableRampAndStopsAtASteepOne) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (const Case c : {Case{20, true}, Case{60, false}}) {
        // Ten long, rising towards +z from its low edge at z = 2.
        const float radians = c.degrees * math::kDeg2Rad;
        // The box's centre is half its length up the slope from the low edge. At 20 degrees that
        // is y = 1.71 and z = 6.70.
        SceneObject* ramp = Make("Ramp", {0, 5 * std::sin(radians), 2 + 5 * std::cos(radians)});
        // A positive turn about x pitches +z down, so the angle is negated to raise the far end.
        ramp->GetTransform().SetEulerAngles({-c.degrees, 0, 0});
        ramp->AddComponent<BoxCollider>()->SetSize({10, 0.2f, 10});
        // Both cases share one capsule, so it goes back to the start before each climb.
        capsule->GetTransform().SetPosition({0, 0.005f, 0});
        for (int i = 0; i < 40; ++i) capsule->Move({0, kGravityStep, 0.2f});
        if (c.climbs) {
            EXPECT_GT(Feet().y, 1.f) << c.degrees;
            EXPECT_GT(Feet().z, 5.f) << c.degrees;
        } else {
            EXPECT_LT(Feet().y, 0.6f) << c.degrees;
        }
        world.Destroy(ramp);
        // The frame after Destroy clears the old ramp away, so the steep case isn't tested with
        // the walkable ramp still there.
        world.Frame(0.f);
    }
}

TEST_F(CapsuleTest, StandsOnATriangleMesh) {
    floor->Owner().SetActive(false);
    SceneObject* ground = Make("Ground", {0, 0, 0});
    auto* mesh = ground->AddComponent<MeshCollider>();
    // Two triangles share the diagonal from corner 0 to corner 2, and both are wound so that their
    // normals point up.
    mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2});
    for (int i = 0; i < 10; ++i) capsule->Move({0, kGravityStep, 0.1f});
    EXPECT_TRUE(capsule->IsGrounded());
    EXPECT_GE(Feet().y, -1e-3f);
    EXPECT_NEAR(Feet().z, 1.f, 1e-3f);
}

TEST_F(CapsuleTest, FaultyMeshIsReportedAndLeftEmpty) {
    floor->Owner().SetActive(false);
    LogCapture log;
    auto* mesh = Make("Ground", {0, 0, 0})->AddComponent<MeshCollider>();
    // Three vertices allow indices 0 to 2, so 7 is out of range. With the floor off, a capsule
    // that isn't grounded shows that no part of the mesh was kept.
    mesh->SetMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}}, {0, 2, 7});
    EXPECT_TRUE(log.ContainsText("Mesh collider left empty"));
    capsule->Move({0, -1, 0});
    EXPECT_FALSE(capsule->IsGrounded());
}

TEST_F(CapsuleTest, HeightAndCentreChangesReshapeTheCapsule) {
    capsule->SetHeight(4);
    capsule->SetCenter({0, 2, 0});
    capsule->GetTransform().SetLocalScale({2, 0.5f, 1});
    const ColliderShape shape = capsule->Shape();
    EXPECT_FLOAT_EQ(shape.radius, 1.f);       // radius scaled by the larger of x and z
    EXPECT_FLOAT_EQ(shape.halfSegment, 0.f);  // height 4 * 0.5 = 2: all cap
    // The centre is scaled but is relative to the object: 2 * 0.5 = 1, without the 0.005 of its
    // position.
    EXPECT_EQ(shape.center, Vec3(0, 1, 0));
    EXPECT_TRUE(shape.upright);
    // At scale 1 the height of 4 and the centre at 2 again put the capsule's bottom at the origin,
    // so the floor must still hold it.
    capsule->GetTransform().SetLocalScale({1, 1, 1});
    for (int i = 0; i < 5; ++i) capsule->Move({0, kGravityStep, 0});
    EXPECT_GE(Feet().y, -1e-3f);
}

TEST_F(CapsuleTest, InactiveCapsuleDoesNotMove) {
    LogCapture log;
    capsule->SetEnabled(false);
    capsule->Move({1, 0, 0});
    EXPECT_EQ(Feet().x, 0.f);
    EXPECT_TRUE(log.ContainsText("can't move while it is inactive"));
}

}  // namespace
}  // namespace physics_test
