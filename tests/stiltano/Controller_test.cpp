#include "Fixture.h"

namespace sttest {
namespace {

struct ControllerTest : StiltFixture {
    ControllerTest() {
        BuildRunner();
        controller->startRunEvent.listeners.Subscribe([this] { ++runs; });
        controller->startIdleEvent.listeners.Subscribe([this] { ++idles; });
        controller->startJumpEvent.listeners.Subscribe([this] { ++jumps; });
        Frames(10);  // settle on the ground
    }
    // The drag's scaled world x of a screen point, as the controller sees it.
    float ScaledX(Vec2 screen) const { return camera->ScreenToWorldPoint({screen.x, screen.y, 5.5f}).x * 2.2f; }
    Vec3 Local() const { return runner->GetTransform().LocalPosition(); }

    int runs = 0, idles = 0, jumps = 0;
    const Vec2 centre{270, 300};
};

TEST_F(ControllerTest, TheRunnerCoversThreeQuartersOfTheGapToTheFingerEachFrameAtSixtyFps) {
    Press(centre);
    Frame();
    EXPECT_EQ(runs, 1);
    const Vec2 right{centre.x + 60, centre.y};
    const float num = Local().x + (ScaledX(right) - ScaledX(centre));
    ASSERT_GT(num, 0.5f);
    ASSERT_LT(num, 4.f);
    MoveTo(right);
    for (int i = 0; i < 4; ++i) {
        const float before = Local().x;
        Frame();
        EXPECT_NEAR(controller->XPosition(), before + (num - before) * 0.75f, 1e-4f) << i;
        EXPECT_NEAR(Local().x, controller->XPosition(), 1e-3f);
    }
    EXPECT_NEAR(Local().x, num, 0.01f);
}

TEST_F(ControllerTest, TheDragIsRelativeAndNeverAsksForMoreThanTheRoadAllows) {
    Press(centre);
    Frame();
    MoveTo({centre.x + 2000, centre.y});
    Frames(20);
    EXPECT_NEAR(Local().x, 4, 1e-3f);  // roadWidth 5 − radius 1
    MoveTo({centre.x - 4000, centre.y});
    Frames(20);
    EXPECT_NEAR(Local().x, -4, 1e-3f);
    // A new drag starts from where the runner is: pressing again far right keeps it in place.
    Release();
    Frame();
    Press({500, 300});
    Frame();
    EXPECT_NEAR(Local().x, -4, 1e-3f);
}

TEST_F(ControllerTest, ForwardMotionStopsTheMomentTheFingerLifts) {
    Press(centre);
    Frames(30);
    const float walked = Local().z;
    EXPECT_NEAR(walked, 30 * controller->speed / 60.f, 0.05f);
    Release();
    Frame();
    EXPECT_EQ(idles, 1);
    const float stopped = Local().z;
    Frames(20);
    EXPECT_FLOAT_EQ(Local().z, stopped);
    EXPECT_FLOAT_EQ(controller->Speed(), 5);
}

TEST_F(ControllerTest, AJumpFollowsItsParabolaForwardAndEndsExactlyOnItsClock) {
    controller->jumpVelocity = 8;
    controller->jumpGravity = 16;
    float volume = 0;
    Press(centre);  // the run starts with the first touch
    Frame();
    Release();
    Frame();
    runs = idles = 0;
    PressKey(Key::Space);
    Frame();
    ReleaseKey(Key::Space);
    EXPECT_TRUE(controller->Jumping());
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(Plays("jump-02", &volume), 1);
    EXPECT_FLOAT_EQ(volume, 0.6f);
    EXPECT_FLOAT_EQ(controller->JumpTotalTime(), 1.f);

    // A second jump during the first is ignored, and the finger raises no run or idle notice.
    controller->Jump();
    Press(centre);
    Frames(10);
    Release();
    Frames(5);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(Plays("jump-02"), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(idles, 0);

    const float z0 = Local().z;
    float highest = 0;
    while (controller->Jumping()) {
        const float t = controller->JumpTime();
        EXPECT_NEAR(controller->YPosition(), t * t * 16 * -0.5f + 8 * t, 1e-4f);
        highest = std::max(highest, runner->GetTransform().Position().y);
        Frame();
    }
    EXPECT_NEAR(highest, 4, 0.15f);  // twice the parabola's peak of 2
    EXPECT_GT(Local().z - z0, 5);    // jumpSpeed 10 while standing
    EXPECT_FLOAT_EQ(controller->JumpTime(), controller->JumpTotalTime());
    EXPECT_NEAR(controller->YPosition(), 0, 1e-5f);
    EXPECT_EQ(idles, 1);  // the finger was up when the jump ended
    Frames(3);
    EXPECT_FLOAT_EQ(controller->JumpTime(), controller->JumpTotalTime());
}

// Quarter-second frames reach the end of a 1 s jump exactly: the jump ends on the next frame.
TEST_F(ControllerTest, AJumpWhoseClockLandsOnItsEndStillEnds) {
    controller->jumpVelocity = 8;
    controller->jumpGravity = 16;
    controller->Jump();
    Frames(4, 0.25f);
    EXPECT_TRUE(controller->Jumping());
    Frame(0.25f);
    EXPECT_FALSE(controller->Jumping());
    EXPECT_EQ(idles, 1);
}

// A jump of the game's runner (up at 9, down at 18) lasts 1 s; its animation lasts as long.
TEST_F(ControllerTest, TheJumpPoseLastsTheWholeJump) {
    controller->jumpVelocity = 9;
    controller->jumpGravity = 18;
    controller->startJumpEvent.listeners.Subscribe([this] { loader->Jump(); });
    controller->startIdleEvent.listeners.Subscribe([this] { loader->Idle(); });
    controller->Jump();
    int airborneFrames = 0;
    while (controller->Jumping()) {
        Frame();
        ++airborneFrames;
        if (controller->Jumping()) {
            EXPECT_EQ(AnimatorState(), "jump") << "at " << controller->JumpTime() << " s";
        }
    }
    EXPECT_NEAR(airborneFrames, 60, 1);
    EXPECT_EQ(AnimatorState(), "idle");
}

// Neither the space key nor a jump pad lifts a dead body, nor one whose run is over.
TEST_F(ControllerTest, ADeadBodyDoesNotJump) {
    body->CalculateWeight("-20");
    for (int i = 0; i < 2; ++i) {
        PressKey(Key::Space);
        Frame();
        ReleaseKey(Key::Space);
        controller->Jump();
        Frames(30);
        EXPECT_FALSE(controller->Jumping());
        EXPECT_EQ(jumps, 0);
        EXPECT_EQ(Plays("jump-02"), 0);
    }
}

// The arrow keys walk and steer the runner as a finger does, within the road.
TEST_F(ControllerTest, ArrowKeysWalkAndSteerTheRunnerWithinTheRoad) {
    const Vec3 before = Local();
    PressKey(Key::Right);
    Frames(30);
    EXPECT_NEAR(Local().x, before.x + 4, 0.2f);     // 8 a second for half a second, no further than 4
    EXPECT_NEAR(Local().z - before.z, 2.5f, 0.2f);  // walking at speed 5
    Frames(30);
    EXPECT_NEAR(Local().x, 4, 1e-3f);
    EXPECT_EQ(runs, 1);
    ReleaseKey(Key::Right);
    Frame();
    EXPECT_EQ(idles, 1);
    const Vec3 stopped = Local();
    Frames(10);
    EXPECT_NEAR(Local().z, stopped.z, 1e-3f);
    PressKey(Key::Left);
    Frames(15);
    ReleaseKey(Key::Left);
    Frame();
    EXPECT_NEAR(Local().x, 4 - 2.1f, 0.2f);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(idles, 2);
    // No walking once swiping is off.
    PlayerController::CanSwipe = false;
    const Vec3 held = Local();
    PressKey(Key::Left);
    Frames(10);
    EXPECT_NEAR(Local().x, held.x, 1e-3f);
    EXPECT_NEAR(Local().z, held.z, 1e-3f);
}

// Before the first touch or key the runner waits: the space key starts nothing.
TEST_F(ControllerTest, SpaceStartsNothingBeforeTheRunStarts) {
    const Vec3 before = Local();
    PressKey(Key::Space);
    Frame();
    ReleaseKey(Key::Space);
    Frames(30);
    EXPECT_FALSE(controller->Jumping());
    EXPECT_EQ(jumps, 0);
    EXPECT_EQ(Plays("jump-02"), 0);
    EXPECT_NEAR(Local().z, before.z, 1e-3f);
    Press(centre);
    Frame();
    Release();
    Frame();
    PressKey(Key::Space);
    Frame();
    EXPECT_TRUE(controller->Jumping());
    EXPECT_EQ(jumps, 1);
}

TEST_F(ControllerTest, WithoutSwipingAPressStillRaisesRunButTheRunnerStays) {
    PlayerController::CanSwipe = false;
    const Vec3 before = Local();
    Press(centre);
    Frame();
    MoveTo({centre.x + 100, centre.y});
    Frames(10);
    EXPECT_EQ(runs, 1);
    EXPECT_NEAR(Local().x, before.x, 1e-4f);
    EXPECT_NEAR(Local().z, before.z, 1e-4f);
    // A controller becoming active allows swiping again.
    controller->Owner().SetActive(false);
    controller->Owner().SetActive(true);
    EXPECT_TRUE(PlayerController::CanSwipe);
}

TEST_F(ControllerTest, TheRunnerTurnsSmoothlyTowardItsWayOfTravel) {
    Press(centre);
    Frame();
    MoveTo({centre.x + 100, centre.y});
    Frame();
    const float first = controller->Angle();
    EXPECT_GT(first, 0);
    Frames(3);
    EXPECT_GT(controller->Angle(), first);
    EXPECT_LT(controller->Angle(), 90);
    EXPECT_NEAR(runner->GetTransform().EulerAngles().y, controller->Angle(), 1e-3f);
}

TEST_F(ControllerTest, TheCameraFollowsHeightAndDepthButNeverSideways) {
    const Vec3 offset = follow->GetTransform().Position() - runner->GetTransform().Position();
    EXPECT_NEAR(offset.z, -10, 0.05f);
    Press(centre);
    MoveTo({centre.x + 200, centre.y});
    Frames(30);
    const Vec3 cam = follow->GetTransform().Position();
    const Vec3 r = runner->GetTransform().Position();
    EXPECT_FLOAT_EQ(cam.x, 0);
    EXPECT_NEAR(cam.y - r.y, offset.y, 1e-4f);
    EXPECT_NEAR(cam.z - r.z, offset.z, 1e-4f);

    SceneObject* other = Child(*level, "Other");
    other->GetTransform().SetPosition({3, 1, 40});
    follow->SetTarget(other);
    const Vec3 kept = follow->GetTransform().Position() - other->GetTransform().Position();
    other->GetTransform().SetPosition({-5, 2, 60});
    Frame();
    EXPECT_NEAR(follow->GetTransform().Position().y, 2 + kept.y, 1e-4f);
    EXPECT_NEAR(follow->GetTransform().Position().z, 60 + kept.z, 1e-4f);
    EXPECT_FLOAT_EQ(follow->GetTransform().Position().x, cam.x);
    EXPECT_EQ(CameraController::Instance(), follow);
}

}  // namespace
}  // namespace sttest
