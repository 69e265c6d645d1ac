/*
 * Pins down which trigger notices a physics step raises, who hears them and in what order. A test
 * makes colliders, attaches recorders, moves or changes something and steps; a recorder then holds
 * "+Name" for an entry and "-Name" for an exit, named after the other object. Moving raises
 * nothing by itself: the notices come from the next Step, or from a fixed step inside
 * World::Frame. Parting by movement or size gives an exit, while switching off, deactivating or
 * turning solid ends a pair in silence. The later groups cover flat triggers, the cost of many
 * pairs and long rows.
 */
#include "PhysicsFixture.h"
#include "support/CaseNames.h"

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsTest {};

TEST_F(TriggerTest, EveryComponentOfBothObjectsHearsOneEnterAndOneExit) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    SphereCollider* ball = Sphere("Ball", {-3, 0, 0}, 0.25f, false);
    // Two recorders on one object, because a notice goes to each listening component and not once
    // per object.
    Recorder* gateFirst = Listen(gate);
    Recorder* gateSecond = Listen(gate);
    Recorder* ballRecorder = Listen(ball);
    Step();

    MoveTo(ball, {0, 0, 0});
    Step();
    MoveTo(ball, {0.1f, 0, 0});  // still inside: no second enter
    Step(3);
    MoveTo(ball, {3, 0, 0});
    // Two steps, so that a repeated exit would show up in the second.
    Step(2);

    EXPECT_EQ(gateFirst->notices, (Notices{"+Ball", "-Ball"}));
    EXPECT_EQ(gateSecond->notices, (Notices{"+Ball", "-Ball"}));
    EXPECT_EQ(ballRecorder->notices, (Notices{"+Gate", "-Gate"}));
}

// The ball starts well inside the wall, so it is the lack of a trigger that keeps the pair silent.
// Such a pair isn't counted as touching either.
TEST_F(TriggerTest, TwoSolidCollidersRaiseNothing) {
    BoxCollider* wall = Box("Wall", {0, 0, 0}, Vec3(1), false);
    SphereCollider* ball = Sphere("Ball", {0.2f, 0, 0}, 0.5f, false);
    Recorder* recorder = Listen(wall);
    Step();
    MoveTo(ball, {5, 0, 0});
    Step();
    EXPECT_TRUE(recorder->notices.empty());
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

// A trigger needs no solid partner. The centres are 0.5 apart and the radii add up to 1.
TEST_F(TriggerTest, TwoTriggersTouchEachOther) {
    Recorder* a = Listen(Sphere("A", {0, 0, 0}, 0.5f, true));
    Sphere("B", {0.5f, 0, 0}, 0.5f, true);
    Step();
    EXPECT_EQ(a->notices, (Notices{"+B"}));
}

TEST_F(TriggerTest, CollidersOnOneObjectNeverTouchEachOther) {
    BoxCollider* box = Box("Body", {0, 0, 0}, Vec3(1), true);
    // The sphere sits on the same object as the box and overlaps it fully, and both are triggers;
    // the shared owner is what keeps them silent.
    box->Owner().AddComponent<SphereCollider>()->SetIsTrigger(true);
    Recorder* recorder = Listen(box);
    Step();
    EXPECT_TRUE(recorder->notices.empty());
}

// A sphere crossing a row of trigger boxes, moved in each of the ways a game moves things.
enum class Mover { Transform, KinematicBody, WorldFrames };

class RowOfBoxes : public PhysicsTest, public ::testing::WithParamInterface<Mover> {};

// The boxes are 1 wide and stand 2 apart, so the ball, 0.6 across, fits into each gap. It leaves
// one box before it reaches the next, which is why the expected list strictly alternates.
TEST_P(RowOfBoxes, SphereEntersAndExitsEachBoxExactlyOnce) {
    std::vector<Recorder*> boxes;
    for (int i = 0; i < 6; ++i) boxes.push_back(Listen(Box("Box" + std::to_string(i), {2.f * i, 0, 0}, Vec3(1), true)));
    SphereCollider* ball = Sphere("Ball", {-2, 0, 0}, 0.3f, false);
    if (GetParam() == Mover::KinematicBody) ball->Owner().AddComponent<Rigidbody>()->SetIsKinematic(true);
    Recorder* ballRecorder = Listen(ball);

    // The ball goes from x -2 to 12 in steps of 0.1, far less than a box's width, so none is
    // jumped over. The last box ends at 10.5.
    for (int i = 0; i <= 140; ++i) {
        MoveTo(ball, {-2 + 0.1f * i, 0, 0});
        if (GetParam() == Mover::WorldFrames) world.Frame(0.02f);
        else Step();
    }

    for (Recorder* box : boxes) EXPECT_EQ(box->notices, (Notices{"+Ball", "-Ball"}));
    Notices expected;
    for (int i = 0; i < 6; ++i) {
        expected.push_back("+Box" + std::to_string(i));
        expected.push_back("-Box" + std::to_string(i));
    }
    EXPECT_EQ(ballRecorder->notices, expected);
}

// The names are looked up by the enum's value, so they must stay in the order of Mover.
std::string MoverName(const ::testing::TestParamInfo<Mover>& info) {
    static const char* const kNames[] = {"Transform", "KinematicBody", "WorldFrames"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Movers, RowOfBoxes,
                         ::testing::Values(Mover::Transform, Mover::KinematicBody, Mover::WorldFrames), MoverName);

TEST_F(TriggerTest, LayerCollisionMatrixDecidesWhichPairsTouch) {
    // Set as (8, 9) and read back as (9, 8): the matrix is symmetric, and switching off one pair
    // leaves the other pairs of layer 8 alone.
    Physics().SetLayerCollision(8, 9, false);
    EXPECT_FALSE(Physics().LayersCollide(9, 8));
    EXPECT_TRUE(Physics().LayersCollide(8, 8));
    EXPECT_TRUE(Physics().LayersCollide(8, 10));

    struct Case {
        int ballLayer, gateLayer;
        bool touches;
    };
    const Case cases[] = {{8, 9, false}, {9, 8, false}, {8, 10, true}, {8, 8, true}, {9, 9, true}};
    // Each case plays 10 further along z, because the colliders of the earlier cases stay in the
    // world.
    float z = 0;
    for (const Case& c : cases) {
        BoxCollider* gate = Box("Gate", {0, 0, z}, Vec3(1), true);
        gate->Owner().SetLayer(c.gateLayer);
        // The ball starts clear of the gate, so both layers are in place before the two can meet.
        SphereCollider* ball = Sphere("Ball", {0, 0, z + 3}, 0.25f, false);
        ball->Owner().SetLayer(c.ballLayer);
        Recorder* recorder = Listen(gate);
        Step();
        MoveTo(ball, {0, 0, z});
        Step();
        EXPECT_EQ(recorder->notices.size(), c.touches ? 1u : 0u) << c.ballLayer << " with " << c.gateLayer;
        z += 10;
    }
}

TEST_F(TriggerTest, LayerOutsideTheRangeIsReportedAndIgnored) {
    LogCapture log;
    // 32 is the first layer past the end. Wrapped round as LayerMask::Bit does, it would become 0
    // and switch off layers 3 and 0, which the last check would notice.
    Physics().SetLayerCollision(3, 32, false);
    EXPECT_TRUE(log.ContainsText("layers run from 0 to 31"));
    EXPECT_TRUE(Physics().LayersCollide(3, 0));
}

// The static calls and the fixture's Physics() must reach the same system, so a pair switched off
// through one reads as off through the other, in either order.
TEST_F(TriggerTest, FacadeWorksOnTheCurrentWorld) {
    EXPECT_EQ(engine::Physics::Gravity(), Vec3(0, -9.81f, 0));
    engine::Physics::SetLayerCollision(4, 5, false);
    EXPECT_FALSE(engine::Physics::GetLayerCollision(5, 4));
    EXPECT_FALSE(Physics().LayersCollide(4, 5));
}

TEST(LayerMask, BitsAndMembership) {
    EXPECT_EQ(LayerMask::Bit(0), 1u);
    EXPECT_EQ(LayerMask::Bit(9), 512u);
    EXPECT_EQ(LayerMask::Bit(33), 2u);  // layer mod 32
    // Layers 3 and 9 give 8 + 512. With and Without return a new mask and leave the one they are
    // called on as it was.
    const LayerMask mask = LayerMask::Of(3).With(9);
    EXPECT_EQ(mask.value, 8 + 512);
    EXPECT_TRUE(mask.Contains(9));
    EXPECT_FALSE(mask.Contains(4));
    EXPECT_FALSE(mask.Without(9).Contains(9));
    EXPECT_TRUE(LayerMask::Everything().Contains(31));
    EXPECT_FALSE(LayerMask{}.Contains(0));
}

// Tag-filtering items act only on colliders whose object carries their tag.
class TagCounter : public Component {
    TWINRUN_COMPONENT("Test.TagCounter")
public:
    int players = 0;
    // The comparison adds 1 or 0, so a collider with another tag still arrives here but doesn't
    // count.
    void OnTriggerEnter(Collider& other) override { players += other.Owner().CompareTag("Player"); }
};

TEST_F(TriggerTest, TheOtherCollidersTagIsThereToFilterOn) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(2), true);
    auto* counter = gate->Owner().AddComponent<TagCounter>();
    SphereCollider* runner = Sphere("Runner", {0, 0, 5}, 0.25f, false);
    runner->Owner().SetTag("Player");
    SphereCollider* rock = Sphere("Rock", {0, 0, -5}, 0.25f, false);
    Step();
    // The runner and the rock enter in the same step, so a count of 1 shows that the tag told them
    // apart.
    MoveTo(runner, {0.5f, 0, 0});
    MoveTo(rock, {-0.5f, 0, 0});
    Step();
    EXPECT_EQ(counter->players, 1);
}

TEST_F(TriggerTest, DisabledColliderNeitherTriggersNorLeavesWithAnExit) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    SphereCollider* ball = Sphere("Ball", {0, 0, 3}, 0.25f, false);
    Recorder* recorder = Listen(gate);
    ball->SetEnabled(false);
    Step();
    MoveTo(ball, {0, 0, 0});
    Step();
    EXPECT_TRUE(recorder->notices.empty()) << "a disabled collider doesn't trigger";

    // The ball stays inside the gate from here on, so these changes come from the switch alone. A
    // listener that pairs entries with exits has to allow for two entries in a row.
    ball->SetEnabled(true);
    Step();
    ball->SetEnabled(false);
    Step();
    ball->SetEnabled(true);
    Step();
    EXPECT_EQ(recorder->notices, (Notices{"+Ball", "+Ball"})) << "disabling raises no exit; enabling enters again";
}

TEST_F(TriggerTest, DeactivatedObjectLeavesSilentlyAndEntersAgainWhenActive) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.25f, false);
    Recorder* ballRecorder = Listen(ball);
    Step();
    // The ball doesn't move until the gate is back. The second "+Gate" therefore comes from the
    // reactivation, and the one exit from the final move.
    gate->Owner().SetActive(false);
    Step();
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
    gate->Owner().SetActive(true);
    Step();
    MoveTo(ball, {0, 0, 4});
    Step();
    EXPECT_EQ(ballRecorder->notices, (Notices{"+Gate", "+Gate", "-Gate"}));
}

// A collider switched off keeps its place in Bullet: it must meet nothing there, and switched on
// it must stand where its object is now, at its present size.
TEST_F(TriggerTest, ColliderKeptWhileOffMeetsNothingAndReturnsWhereAndAsItIsNow) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    gate->Owner().SetActive(false);
    gate->OnLoaded();  // built hidden: registered, off
    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.25f, false);
    Recorder* ballRecorder = Listen(ball);
    Step();
    MoveTo(ball, {0.1f, 0, 0});
    Step();
    EXPECT_TRUE(ballRecorder->notices.empty()) << "a kept collider is no trigger while off";
    // A collider that is off keeps its place in Bullet but isn't counted, so the ball alone makes
    // up this 1.
    EXPECT_EQ(Physics().ColliderCount(), 1);

    // Moved and resized while off: at z 10 with size 4 the box reaches from 8 to 12 and holds the
    // ball at 8.5. With its old size it would start at 9.5, and at its old place it would end at
    // 0.5, so a stale value of either kind gives no entry.
    MoveTo(gate, {0, 0, 10});
    gate->SetSize(Vec3(4));
    MoveTo(ball, {0, 0, 8.5f});  // inside the grown box only
    Step();
    gate->Owner().SetActive(true);
    Step();
    EXPECT_EQ(ballRecorder->notices, (Notices{"+Gate"}));
    EXPECT_EQ(Physics().ColliderCount(), 2);

    gate->Owner().SetActive(false);
    MoveTo(ball, {0, 0, 10});
    Step();
    EXPECT_EQ(ballRecorder->notices, (Notices{"+Gate"})) << "no exit or enter while it is off";
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

// Hides its own object at the first entry, as pickups do.
class HideOnEnter : public Component {
    TWINRUN_COMPONENT("Test.HideOnEnter")
public:
    int entries = 0;
    void OnTriggerEnter(Collider&) override {
        // Deactivates the object in the middle of the delivery, so the remaining notices of that
        // step have to be held back.
        ++entries;
        Owner().SetActive(false);
    }
};

// Both balls arrive in one step. The first notice hides the coin, after which neither the coin's
// second listener nor the other ball may hear anything. The test doesn't fix which ball comes
// first, so it adds up the two recorders.
TEST_F(TriggerTest, ObjectDeactivatedInsideANoticeGetsNoMoreNotices) {
    BoxCollider* coin = Box("Coin", {0, 0, 0}, Vec3(1), true);
    auto* hide = coin->Owner().AddComponent<HideOnEnter>();
    Recorder* after = Listen(coin);
    SphereCollider* left = Sphere("Left", {-4, 0, 0}, 0.3f, false);
    SphereCollider* right = Sphere("Right", {4, 0, 0}, 0.3f, false);
    Recorder* leftRecorder = Listen(left);
    Recorder* rightRecorder = Listen(right);
    Step();
    MoveTo(left, {-0.2f, 0, 0});
    MoveTo(right, {0.2f, 0, 0});
    Step();
    EXPECT_EQ(hide->entries, 1);
    EXPECT_TRUE(after->notices.empty());
    EXPECT_EQ(leftRecorder->notices.size() + rightRecorder->notices.size(), 1u)
        << "only the first toucher hears of the coin";
    Step();
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

class DestroyOtherOnEnter : public Component {
    TWINRUN_COMPONENT("Test.DestroyOtherOnEnter")
public:
    void OnTriggerEnter(Collider& other) override { Owner().GetWorld().Destroy(&other.Owner()); }
};

TEST_F(TriggerTest, ObjectDestroyedInsideANoticeIsSkippedAndGoesSafely) {
    BoxCollider* hazard = Box("Hazard", {0, 0, 0}, Vec3(1), true);
    hazard->Owner().AddComponent<DestroyOtherOnEnter>();
    SphereCollider* ball = Sphere("Ball", {0, 0, 3}, 0.25f, false);
    Recorder* ballRecorder = Listen(ball);
    // The reference turns false once the object is gone. The plain pointers to the ball and its
    // recorder don't, so they must not be used after the frame.
    Ref<SceneObject> ballObject(&ball->Owner());
    Step();
    MoveTo(ball, {0, 0, 0});
    world.Frame(0.02f);  // the step runs inside; destruction at the end of the frame
    EXPECT_FALSE(ballObject);
    (void)ballRecorder;
    // One more step after the removal shows that the pair went with the ball: the hazard alone is
    // left, and it touches nothing.
    Step();
    EXPECT_EQ(Physics().ColliderCount(), 1);
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

TEST_F(TriggerTest, ColliderFollowsItsObjectAsItMovesAndScales) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    // The ball covers x 1.25 to 1.75. The unit box ends at 0.5, so it is reached at scale 3, lost
    // again at scale 1, and reached once more when the parent moves to 1.5.
    Sphere("Ball", {1.5f, 0, 0}, 0.25f, false);
    Recorder* recorder = Listen(gate);
    Step();
    EXPECT_TRUE(recorder->notices.empty());

    gate->GetTransform().SetLocalScale({3, 1, 1});  // reaches x = 1.5
    Step();
    EXPECT_EQ(gate->Shape().halfExtents, Vec3(1.5f, 0.5f, 0.5f));
    gate->GetTransform().SetLocalScale({1, 1, 1});
    Step();

    SceneObject* parent = Make("Parent", {0, 0, 0});
    gate->GetTransform().SetParent(&parent->GetTransform());
    parent->GetTransform().SetPosition({1.5f, 0, 0});  // the child moves with its parent
    Step();
    EXPECT_EQ(recorder->notices, (Notices{"+Ball", "-Ball", "+Ball"}));
}

TEST_F(TriggerTest, ResizingAColliderUpdatesItsTouches) {
    SphereCollider* zone = Sphere("Zone", {0, 0, 0}, 0.5f, true);
    Box("Crate", {2, 0, 0}, Vec3(1), false);
    Recorder* recorder = Listen(zone);
    Step();
    // Radius 2 reaches past the crate's near face at x 1.5 and gives the entry. With the centre at
    // -3 the sphere ends at -1, which gives the exit. The object itself never moves.
    zone->SetRadius(2);
    Step();
    zone->SetCenter({-3, 0, 0});
    Step();
    EXPECT_EQ(recorder->notices, (Notices{"+Crate", "-Crate"}));
}

TEST_F(TriggerTest, CharacterCapsuleTriggersLikeAnyCollider) {
    BoxCollider* gate = Box("Gate", {0, 1, 2}, Vec3(2), true);
    Recorder* gateRecorder = Listen(gate);
    SceneObject* runner = Make("Runner", {0, 0, 0});
    auto* capsule = runner->AddComponent<CharacterController>();
    // The gate covers z 1 to 3. The first move puts the capsule at z 2, inside it, and the second
    // at z 6, well past it.
    capsule->SetCenter({0, 1, 0});
    Recorder* runnerRecorder = runner->AddComponent<Recorder>();
    Step();
    capsule->Move({0, 0, 2});
    Step();
    capsule->Move({0, 0, 4});
    Step();
    EXPECT_EQ(gateRecorder->notices, (Notices{"+Runner", "-Runner"}));
    EXPECT_EQ(runnerRecorder->notices, (Notices{"+Gate", "-Gate"}));
}

TEST_F(TriggerTest, TurningATriggerSolidEndsItsPairsSilently) {
    BoxCollider* barrier = Box("Barrier", {0, 0, 0}, Vec3(1), true);
    SphereCollider* ball = Sphere("Ball", {0, 0, 0}, 0.25f, false);
    Recorder* recorder = Listen(ball);
    Step();
    // With neither collider a trigger any more the pair ends, although the two still overlap, and
    // the ball hears no exit.
    barrier->SetIsTrigger(false);
    Step();
    EXPECT_EQ(recorder->notices, (Notices{"+Barrier"}));
    EXPECT_EQ(Physics().TouchingPairCount(), 0);
}

// Runs through World::Frame instead of stepping physics directly, so the notices must come from
// the frame's own fixed steps. However many of those run in the three frames, there is one entry.
TEST_F(TriggerTest, NoticesArriveDuringTheFramesFixedSteps) {
    BoxCollider* gate = Box("Gate", {0, 0, 0}, Vec3(1), true);
    SphereCollider* ball = Sphere("Ball", {0, 0, 3}, 0.25f, false);
    Recorder* recorder = Listen(gate);
    world.Frame(1 / 60.f);
    MoveTo(ball, {0, 0, 0});
    for (int i = 0; i < 3; ++i) world.Frame(1 / 60.f);  // 0.05 s: at least one fixed step
    EXPECT_EQ(recorder->notices, (Notices{"+Ball"}));
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Finish lines and gates are often flat: a box with no thickness or a single quad of triangles.
class FlatTriggerTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FlatTriggerTest, CapsuleAndSphereCrossingAFlatTriggerEnterAndExitOnce) {
    // The parameter picks the shape: true gives a quad of two triangles, false a box of zero
    // depth. Both cover x -3 to 3 and y 0 to 3 at z 5, so one expected list serves both.
    Collider* line;
    if (GetParam()) {
        auto* mesh = Make("Line", {0, 0, 5})->AddComponent<MeshCollider>();
        mesh->SetMesh({{-3, 0, 0}, {3, 0, 0}, {3, 3, 0}, {-3, 3, 0}}, {0, 1, 2, 0, 2, 3});
        line = mesh;
    } else {
        line = Box("Line", {0, 1.5f, 5}, {6, 3, 0}, false);
    }
    line->SetIsTrigger(true);
    Recorder* recorder = Listen(line);
    SceneObject* runner = Make("Runner", {0, 0, 0});
    auto* capsule = runner->AddComponent<CharacterController>();
    capsule->SetCenter({0, 1, 0});
    // At x 1 the ball stays clear of the capsule, since 0.5 + 0.3 is less than 1, so neither gets
    // in the other's way.
    SphereCollider* ball = Sphere("Ball", {1, 1, 0}, 0.3f, false);
    // Both go to z 10 in steps of 0.1. The capsule touches the line from about z 4.5 to 5.5 and
    // the ball from about 4.7 to 5.3, so the ball's two notices fall between the capsule's.
    for (int i = 0; i < 100; ++i) {
        capsule->Move({0, 0, 0.1f});
        MoveTo(ball, {1, 1, 0.1f * static_cast<float>(i + 1)});
        Step();
    }
    EXPECT_EQ(recorder->notices, (Notices{"+Runner", "+Ball", "-Ball", "-Runner"}));  // the wider capsule is in longer
}

INSTANTIATE_TEST_SUITE_P(BoxAndMesh, FlatTriggerTest, ::testing::Bool());

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A component that hears no trigger notices.
class Idle : public Component {
    TWINRUN_COMPONENT("Test.Idle")
};

// Two piles of n trigger spheres each, the first also carrying n components that hear nothing and
// the second one listener: they touch in n * n pairs. The work of finding the pairs and delivering
// their notices follows the pairs and the listeners, whatever else the objects carry.
class PileWork : public PhysicsTest {
protected:
    // The work is the growth of the system's own counter and not a time, so the result doesn't
    // depend on the machine.
    struct Result {
        std::uint64_t work = 0;
        std::size_t enters = 0;
    };
    // The z keeps one meeting away from the piles of an earlier one, which stay in the world.
    Result Meet(int n, float z) {
        SceneObject* left = Make("Left", {0, 0, z});
        SceneObject* right = Make("Right", {5, 0, z});
        for (int i = 0; i < n; ++i) {
            for (SceneObject* pile : {left, right}) {
                auto* sphere = pile->AddComponent<SphereCollider>();
                sphere->SetRadius(0.5f);
                sphere->SetIsTrigger(true);
            }
            left->AddComponent<Idle>();
        }
        Recorder* recorder = right->AddComponent<Recorder>();
        Step();
        // Read after the first step, so the cost of taking in the new spheres isn't counted; the
        // meeting and a step of staying in touch are.
        const std::uint64_t before = Physics().TriggerWork();
        right->GetTransform().SetPosition({0.2f, 0, z});
        Step();
        right->GetTransform().SetPosition({0.3f, 0, z});  // still touching: no notices
        Step();
        // The piles never part again, so the number of notices is the number of entries.
        return {Physics().TriggerWork() - before, recorder->notices.size()};
    }
};

// Doubling n turns 8 * 8 = 64 pairs into 16 * 16 = 256, so work that follows the pairs grows about
// fourfold, and 4.5 leaves a little room. If each pair also walked the n idle components, the work
// would grow about eightfold.
TEST_F(PileWork, GrowsWithThePairsNotFaster) {
    const Result small = Meet(8, 0);
    const Result big = Meet(16, 20);  // four times the pairs
    EXPECT_EQ(small.enters, 64u);
    EXPECT_EQ(big.enters, 256u);
    ASSERT_GT(small.work, 0u);
    EXPECT_LT(static_cast<double>(big.work) / static_cast<double>(small.work), 4.5)
        << small.work << " then " << big.work;
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Levels lay their colliders out in a row along the road, in order. The broadphase trees stay
// about as deep as the logarithm of their size, however many colliders the row holds.
class RowTree : public PhysicsTest {
protected:
    void Row(int n, float x, bool trigger) {
        // Boxes 1 deep at every 2 units don't touch their neighbours, so the row itself makes no
        // pairs.
        for (int i = 0; i < n; ++i) Box("Row", {x, 0, 2.f * static_cast<float>(i)}, Vec3(1), trigger);
    }
};

TEST_F(RowTree, StaysShallowWhenALongRowIsAdded) {
    Row(2000, 0, true);
    Row(2000, 10, false);
    Step();
    // A balanced tree of 4,000 leaves is about 12 deep, so 30 leaves slack without letting a chain
    // through.
    EXPECT_LE(Physics().BroadphaseDepth(), 30);  // 4,000 sensors: a chain would be 4,000 deep

    Row(300, -10, true);  // a second load into the same space
    Step();
    EXPECT_LE(Physics().BroadphaseDepth(), 30);
}

// A collider entering several triggers in one step hears them in the order they were made (and
// leaving, the other way round), whether they sit alone in the space or at the end of a long row
// that reshaped the tree.
TEST_F(RowTree, NoticesComeInTheOrderTheTriggersWereMade) {
    for (const int rowLength : {0, 500}) {
        SCOPED_TRACE(rowLength);
        // A row of 500 ends near z 998 and the boxes stand at 1050, so the ball, which stays
        // within 5 of them, never meets the row.
        const float z = 2.f * static_cast<float>(rowLength) + 50;
        Row(rowLength, 0, true);
        // All five boxes share one place, so the ball meets them in the same step and the order of
        // its notices can't come from their positions.
        for (const char* name : {"A", "B", "C", "D", "E"}) Box(name, {0, 0, z}, Vec3(1), true);
        SphereCollider* ball = Sphere("Ball", {0, 0, z - 5}, 0.25f, false);
        Recorder* heard = Listen(ball);
        Step();
        MoveTo(ball, {0, 0, z});
        Step();
        MoveTo(ball, {0, 0, z + 5});
        Step();
        EXPECT_EQ(heard->notices, (Notices{"+A", "+B", "+C", "+D", "+E", "-E", "-D", "-C", "-B", "-A"}));
    }
}

}  // namespace
}  // namespace physics_test
