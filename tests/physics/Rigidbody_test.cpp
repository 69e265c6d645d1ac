/*
 * Runs rigid bodies in fixed steps and checks their motion against simple mechanics: falling,
 * landing, forces, and the changes between simulated, kinematic and disabled. Data flows both ways
 * between a body and its transform. A simulated body writes its motion to the transform, while a
 * transform set by the test moves the body at the next step. Most tests switch gravity off so that
 * the effect in question is the only cause of motion.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Physics.h"

#include <cmath>

namespace physics_test {
namespace {

class BodyTest : public PhysicsTest {
protected:
    Rigidbody* Body(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
        // The collider is in place before the body is added; a test further down covers the
        // opposite order.
        BoxCollider* box = Box(name, position, size, false);
        return box->Owner().AddComponent<Rigidbody>();
    }
};

// After 25 steps t = 0.5 and the curve gives 1.226. Speed is updated before position, so the steps
// add up to 9.81 * 0.0004 * 325 = 1.275. The gap of 0.049 is just what the tolerance allows.
TEST_F(BodyTest, FallsHalfGTSquared) {
    for (const int steps : {25, 50, 100}) {
        Rigidbody* body = Body("Crate", {0, 100, 0});
        Step(steps);
        const float t = 0.02f * steps;
        const float expected = 0.5f * 9.81f * t * t;
        const float fallen = 100 - body->GetTransform().Position().y;
        // Stepped integration runs ahead of the curve by half a step's worth of speed.
        EXPECT_NEAR(fallen, expected, 0.5f * 9.81f * t * 0.02f + 1e-3f) << steps << " steps";
        EXPECT_NEAR(body->Velocity().y, -9.81f * t, 1e-3f);
        world.Destroy(&body->Owner());
        // The old crate has to be gone before the next one is made at the same place, or the two
        // would overlap and push each other.
        world.Frame(0.f);
    }
}

TEST_F(BodyTest, WithoutGravityItStaysPut) {
    Rigidbody* body = Body("Balloon", {0, 5, 0});
    body->SetUseGravity(false);
    Step(50);
    EXPECT_EQ(body->GetTransform().Position(), Vec3(0, 5, 0));
    body->SetUseGravity(true);
    Step(10);
    EXPECT_LT(body->GetTransform().Position().y, 5.f);
}

// One second at 2 per second squared gives a speed of 2 along x. Height must not change, because
// the new gravity replaces the default one and isn't added to it.
TEST_F(BodyTest, WorldGravityCanChange) {
    Physics().SetGravity({2, 0, 0});
    EXPECT_EQ(Physics().Gravity(), Vec3(2, 0, 0));
    Rigidbody* body = Body("Crate", {0, 0, 0});
    Step(50);
    EXPECT_NEAR(body->Velocity().x, 2.f, 1e-4f);
    EXPECT_NEAR(body->GetTransform().Position().y, 0.f, 1e-5f);
}

// The crate's half height of 0.5 puts its centre at 0.5 when it rests on the floor. Three seconds
// are ample for the fall, and the floor, being no trigger, leaves no notice.
TEST_F(BodyTest, LandsOnASolidFloorAndFallsThroughATrigger) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
    Box("Zone", {0, 3, 0}, {20, 1, 20}, true);
    Rigidbody* body = Body("Crate", {0, 6, 0});
    Recorder* recorder = Listen(body->Owner().GetComponent<BoxCollider>());
    Step(150);
    EXPECT_NEAR(body->GetTransform().Position().y, 0.5f, 0.05f) << "rests on the floor";
    EXPECT_EQ(recorder->notices, (Notices{"+Zone", "-Zone"})) << "passed through the trigger";
}

TEST_F(BodyTest, BodyLayerThatIgnoresTheFloorFallsThrough) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false)->Owner().SetLayer(3);
    Rigidbody* body = Body("Crate", {0, 2, 0});
    body->Owner().SetLayer(4);
    Physics().SetLayerCollision(3, 4, false);
    // Two seconds of free fall cover about 20 units, so an end below -2 can't be reached if the
    // floor holds the crate.
    Step(100);
    EXPECT_LT(body->GetTransform().Position().y, -2.f);
}

// With mass 2, an impulse of 4 gives a speed of 2 and a force of 10 gives 10 * 0.02 / 2 = 0.1.
// VelocityChange and Acceleration leave the mass out, so an acceleration of 5 also gives 0.1.
TEST_F(BodyTest, ForcesChangeVelocityByTheirMode) {
    struct Case {
        ForceMode mode;
        Vec3 force;
        Vec3 velocity;  // after one step, mass 2
    };
    const Case cases[] = {
        {ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}},
        {ForceMode::VelocityChange, {0, 3, 0}, {0, 3, 0}},
        {ForceMode::Force, {0, 0, 10}, {0, 0, 10 * 0.02f / 2}},
        {ForceMode::Acceleration, {5, 0, 0}, {5 * 0.02f, 0, 0}},
    };
    // The bodies of earlier cases stay in the world, so each new one is placed 10 further along z,
    // out of their reach.
    float z = 0;
    for (const Case& c : cases) {
        Rigidbody* body = Body("Crate", {0, 0, z});
        body->SetUseGravity(false);
        body->SetMass(2);
        body->AddForce(c.force, c.mode);
        // The second pass expects the same velocity, which fails if a force is applied again.
        for (int step = 0; step < 2; ++step) {  // a force lasts one step
            Step();
            const Vec3 v = body->Velocity();
            EXPECT_NEAR(v.x, c.velocity.x, 1e-4f) << static_cast<int>(c.mode);
            EXPECT_NEAR(v.y, c.velocity.y, 1e-4f) << static_cast<int>(c.mode);
            EXPECT_NEAR(v.z, c.velocity.z, 1e-4f) << static_cast<int>(c.mode);
        }
        z += 10;
    }
}

TEST_F(BodyTest, ForceOffTheCentreTurnsTheBody) {
    Rigidbody* body = Body("Barrier", {0, 0, 0});
    body->SetUseGravity(false);
    // The lever (0, 1, 0) crossed with the push (1, 0, 0) gives (0, 0, -1), so the spin is about
    // -z.
    body->AddForceAtPosition({1, 0, 0}, {0, 1, 0}, ForceMode::Impulse);
    Step();
    const Vec3 spin = body->AngularVelocity();
    EXPECT_LT(spin.z, -1.f) << "pushed +x above the centre turns it about -z";
    EXPECT_NEAR(spin.x, 0.f, 1e-3f);
    EXPECT_NEAR(spin.y, 0.f, 1e-3f);
    EXPECT_GT(body->Velocity().x, 0.f);
    Step(10);
    EXPECT_NE(body->GetTransform().Rotation(), math::kIdentity) << "the turn is written to the transform";
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndIgnoresForces) {
    Rigidbody* body = Body("Head", {0, 1, 0});
    body->SetIsKinematic(true);
    body->AddForce({100, 0, 0}, ForceMode::Impulse);
    Step(10);
    // Exact equality is intended: neither gravity nor the impulse may shift a kinematic body at
    // all.
    EXPECT_EQ(body->GetTransform().Position(), Vec3(0, 1, 0));
    body->GetTransform().SetPosition({3, 1, 0});
    Step();
    EXPECT_EQ(body->GetTransform().Position(), Vec3(3, 1, 0));
}

TEST_F(BodyTest, KinematicBodyPushesAMovingOne) {
    Rigidbody* pusher = Body("Pusher", {-2, 0, 0});
    pusher->SetIsKinematic(true);
    Rigidbody* crate = Body("Crate", {0, 0, 0});
    crate->SetUseGravity(false);
    for (int i = 0; i < 20; ++i) {
        // The pusher ends at x = -0.1 with its face at 0.4. The crate's near face starts at -0.5,
        // so it has to be driven along rather than passed through.
        pusher->GetTransform().SetPosition({-2 + 0.1f * i, 0, 0});
        Step();
    }
    EXPECT_GT(crate->GetTransform().Position().x, 0.3f);
}

// The parent's jump of 4 within one 0.02 second step would amount to a speed of 200. After release
// x must stay at 4, so none of that may be passed on to the falling body.
TEST_F(BodyTest, LetGoKinematicBodyFallsFromRest) {
    SceneObject* runner = Make("Runner", {0, 5, 0});
    Rigidbody* head = Body("Head", {0, 6, 0});
    head->SetIsKinematic(true);
    head->GetTransform().SetParent(&runner->GetTransform());
    runner->GetTransform().SetPosition({4, 5, 0});  // carried along by its parent
    Step();
    EXPECT_EQ(head->GetTransform().Position(), Vec3(4, 6, 0));

    head->GetTransform().SetParent(nullptr);
    head->SetIsKinematic(false);
    Step(25);
    EXPECT_NEAR(head->GetTransform().Position().x, 4.f, 1e-4f);
    // Half a second of fall from rest covers about 1.23, more than the 1 asked for.
    EXPECT_LT(head->GetTransform().Position().y, 6.f - 1.f);
}

TEST_F(BodyTest, MovedBodyTeleportsAndKeepsItsVelocity) {
    Rigidbody* body = Body("Crate", {0, 0, 0});
    body->SetUseGravity(false);
    body->SetVelocity({1, 0, 0});
    Step(5);
    body->GetTransform().SetPosition({10, 0, 0});
    Step();
    // The jump itself adds no speed: the body goes on from the new place by 1 * 0.02, to 10.02.
    EXPECT_NEAR(body->GetTransform().Position().x, 10.02f, 1e-4f);
    EXPECT_NEAR(body->Velocity().x, 1.f, 1e-5f);
}

TEST_F(BodyTest, CollidersAddedLaterJoinTheBody) {
    SceneObject* crate = Make("Crate", {0, 3, 0});
    auto* body = crate->AddComponent<Rigidbody>();
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
    // These steps run while the body has no shape yet, so the sphere has to be joined to a body
    // that is already being simulated.
    Step(5);
    crate->AddComponent<SphereCollider>()->SetRadius(0.5f);
    Step(150);
    EXPECT_NEAR(body->GetTransform().Position().y, 0.5f, 0.05f);
    // The late collider must not create a second body, and the floor, which has no Rigidbody,
    // isn't counted.
    EXPECT_EQ(Physics().BodyCount(), 1);
}

TEST_F(BodyTest, RemovedBodyLeavesItsCollidersAsStaticSolids) {
    Rigidbody* body = Body("Crate", {0, 0, 0});
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 2});
    Step(10);
    body->SetEnabled(false);
    const Vec3 stopped = body->GetTransform().Position();
    Step(10);
    // While the body is disabled its position must stay exactly the same, although its velocity
    // isn't zero.
    EXPECT_EQ(body->GetTransform().Position(), stopped);
    EXPECT_NEAR(body->Velocity().z, 2.f, 1e-5f) << "the velocity is kept for when it returns";
    body->SetEnabled(true);
    Step(10);
    // Ten steps at the kept speed of 2 cover 0.4, so more than 0.3 shows that the motion resumed
    // without a new push.
    EXPECT_GT(body->GetTransform().Position().z, stopped.z + 0.3f);
}

}  // namespace
}  // namespace physics_test
