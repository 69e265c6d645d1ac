/*
 * Tests steering, jumping and the follow camera. Input tests queue pointer or key events, step
 * frames so that the events take effect, and compare the head's local x or height with values
 * worked out from the frame time. Drags are given as world distances and converted to screen
 * points through the run's own camera. The camera tests call Chase directly, after one frame has
 * given the smoothed frame time a value.
 */
#include "Fixture.h"
#include "support/CaseNames.h"

#include "engine/render/Screen.h"

namespace jmtest {
namespace {

// The screen size makes kCentre the exact middle, 270 being half of 540 and 480 half of 960.
// Unlike the fixture for the figure, this one does not call Play.
struct CharacterTest : BlobFixture {
    CharacterTest() {
        Screen::SetSize(540, 960);
        NoFinishLine();
        Build(MakeLevelTemplate({{1000, 10}}));
    }
    // Only queues the event; nothing reacts until the test steps a frame.
    void Send(InputEvent::Kind kind, Vec2 position = {0, 0}) {
        InputEvent e;
        e.kind = kind;
        e.position = position;
        Input::State().Enqueue(e);
    }
    void SendKey(InputEvent::Kind kind, Key key) {
        InputEvent e;
        e.kind = kind;
        e.key = key;
        Input::State().Enqueue(e);
    }
    // The screen point whose world point at the drag depth lies dx to the side of the centre's.
    Vec2 Beside(float dx) const {
        // Goes from screen to world, shifts by dx and projects back, using the camera's pose at
        // the moment of the call. Both points must be taken at the depth that the drag code uses,
        // or dx would not match the distance it measures.
        const Vec3 centre = mainCamera->ScreenToWorldPoint({kCentre.x, kCentre.y, framework::DragSteer::TOUCH_DEPTH});
        const Vec3 p = mainCamera->WorldToScreenPoint(centre + Vec3(dx, 0, 0));
        return {p.x, p.y};
    }
    float HeadX() const { return character->Head()->LocalPosition().x; }

    static constexpr Vec2 kCentre{270, 480};
};

// A finger travel of 1 is worth 2.2, so the head starting at 1 aims at 3.2. The limit applies to
// the aim before easing: one frame covers 0.75 of the way to 2.8 and gives 2.35, whereas easing
// towards 3.2 would give 2.65.
TEST_F(CharacterTest, ADragAddsTwiceAndAFifthTheFingersTravelAndIsClampedToTheRoad) {
    EXPECT_FLOAT_EQ(character->RoadLimit(), 2.8f);
    character->Head()->SetLocalPosition({1, 0, 0});
    Send(InputEvent::Kind::PointerDown, kCentre);
    Frame();
    EXPECT_FLOAT_EQ(HeadX(), 1);  // a new touch never moves the head sideways
    Send(InputEvent::Kind::PointerMove, Beside(1));
    Frame();
    EXPECT_NEAR(HeadX(), 1 + 0.75f * (2.8f - 1), 1e-3f);  // aims at 3.2, clamped to 2.8
    Frames(30);
    EXPECT_NEAR(HeadX(), 2.8f, 1e-4f);
}

// Half a unit of travel moves the head by 1.1. The second touch lands 1.5 units away from where
// the first ended, and that jump must not count. Only the travel after it does: -0.5 × 2.2 = -1.1,
// which brings the head back to 0.
TEST_F(CharacterTest, ReleasingLeavesTheHeadAndTheNextDragStartsFromThere) {
    Send(InputEvent::Kind::PointerDown, kCentre);
    Frame();
    Send(InputEvent::Kind::PointerMove, Beside(0.5f));
    Frames(30);
    EXPECT_NEAR(HeadX(), 1.1f, 1e-3f);
    Send(InputEvent::Kind::PointerUp);
    Frames(5);
    EXPECT_NEAR(HeadX(), 1.1f, 1e-3f);
    EXPECT_FALSE(character->IsTouchDown());
    Send(InputEvent::Kind::PointerDown, Beside(-1));
    Frame();
    EXPECT_NEAR(HeadX(), 1.1f, 1e-3f);
    Send(InputEvent::Kind::PointerMove, Beside(-1.5f));
    Frames(30);
    EXPECT_NEAR(HeadX(), 0, 1e-3f);
}

struct FollowCase {
    float frameTime;
    float share;  // of the gap closed in one frame
};
struct FollowTest : CharacterTest, ::testing::WithParamInterface<FollowCase> {};

// The head starts at 0 and aims at 0.5 × 2.2 = 1.1, so its position after one frame shows the
// share directly. At 1/60 s the share is 45/60 = 0.75.
TEST_P(FollowTest, TheHeadClosesFortyFiveFrameTimesOfTheGap) {
    const FollowCase c = GetParam();
    Send(InputEvent::Kind::PointerDown, kCentre);
    Frame(c.frameTime);
    Send(InputEvent::Kind::PointerMove, Beside(0.5f));
    Frame(c.frameTime);
    EXPECT_NEAR(HeadX(), 1.1f * c.share, 1e-3f);
}
// At 1/45 s the share is exactly 1. At 1/30 s it would be 1.5 and carry the head past its aim to
// 1.65, so it has to be capped at 1.
INSTANTIATE_TEST_SUITE_P(FrameTimes, FollowTest,
                         ::testing::Values(FollowCase{1 / 60.f, 0.75f}, FollowCase{1 / 45.f, 1},
                                           FollowCase{1 / 30.f, 1}),
                         CaseIndex());

// Ten units a second, stopping at the road's edge like the drag: beside the road the figure would
// miss the finish and leave the camera on an empty track.
TEST_F(CharacterTest, ArrowKeysSteerTenUnitsASecondUpToTheRoadEdge) {
    // One KeyDown is enough, because the key counts as held until its KeyUp.
    SendKey(InputEvent::Kind::KeyDown, Key::Right);
    Seconds(0.1f);
    EXPECT_NEAR(HeadX(), 1, 1e-3f);
    // Without the limit the head would reach 5 by now.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(HeadX(), 2.8f);
    // The release and the opposite press are queued together, so the same frame sees both. Two
    // tenths of a second to the left then take the head from 2.8 to 0.8.
    SendKey(InputEvent::Kind::KeyUp, Key::Right);
    SendKey(InputEvent::Kind::KeyDown, Key::Left);
    Seconds(0.2f);
    EXPECT_NEAR(HeadX(), 0.8f, 1e-3f);
    Seconds(1);
    EXPECT_FLOAT_EQ(HeadX(), -2.8f);
}

// The key press starts the jump within a single frame. The second Jump must be ignored, which the
// sound count of 1 confirms. The figure is still in the air 30 frames later and has landed after
// another 32.
TEST_F(CharacterTest, SpaceJumpsOnceAlongTheArc) {
    SendKey(InputEvent::Kind::KeyDown, Key::Space);
    Frame();
    SendKey(InputEvent::Kind::KeyUp, Key::Space);
    EXPECT_TRUE(character->Jumping());
    character->Jump();  // ignored mid-air
    EXPECT_EQ(Plays("DM-CGS-47"), 1);
    Frames(30);  // 0.5 s into the jump
    EXPECT_NEAR(character->HeadY(), 1.275f, 0.01f);
    Frames(32);
    EXPECT_FALSE(character->Jumping());
    EXPECT_NEAR(character->HeadY(), 0, 1e-4f);
    // One more frame passes before the head's own transform is compared with the landed height.
    Frame();
    EXPECT_NEAR(character->Head()->LocalPosition().y, 0, 1e-4f);
}

TEST_F(CharacterTest, TheCameraEasesOnlyWhileChasingIsOn) {
    Frame();  // the camera eases by the smoothed frame time
    SceneObject* target = world.CreateObject("Target");
    target->GetTransform().SetPose({0, 0, 20}, math::Euler({0, 30, 0}));
    // An offset that points straight up is unaffected by the target's turn about the vertical
    // axis, so the goal is (0, 2, 20) whatever the yaw.
    camera->offset = {0, 2, 0};
    const Vec3 before = camera->GetTransform().Position();
    camera->ChaseEnable = false;
    camera->Chase(&target->GetTransform());
    EXPECT_EQ(camera->GetTransform().Position(), before);
    camera->ChaseEnable = true;
    camera->velocity = 30;  // 30 × 1/60: half the way
    camera->Chase(&target->GetTransform());
    const Vec3 halfway = before + (Vec3(0, 2, 20) - before) * 0.5f;
    EXPECT_NEAR(math::Distance(camera->GetTransform().Position(), halfway), 0, 1e-3f);
    // The immediate variant skips the easing and takes over position and rotation in one call.
    camera->ChaseImmediate(&target->GetTransform());
    EXPECT_NEAR(math::Distance(camera->GetTransform().Position(), {0, 2, 20}), 0, 1e-4f);
    EXPECT_NEAR(math::Angle(camera->GetTransform().Rotation(), math::Euler({0, 30, 0})), 0, 1e-2f);
}

// The rotation follows the target by smoothRotate × the smoothed frame time: 30 × 1/60, half the turn.
TEST_F(CharacterTest, TheCameraTurnsPartWayTowardsTheTarget) {
    Frame();
    SceneObject* target = world.CreateObject("Target");
    // With the target placed at the camera and no offset there is no distance to cover, which
    // leaves the rotation as the only thing that changes.
    target->GetTransform().SetPose(camera->GetTransform().Position(), math::Euler({0, 40, 0}));
    camera->offset = {0, 0, 0};
    camera->smoothRotate = 30;
    const Quat before = camera->GetTransform().Rotation();
    camera->Chase(&target->GetTransform());
    const Quat expected = math::Slerp(before, target->GetTransform().Rotation(), 0.5f);
    EXPECT_NEAR(math::Angle(camera->GetTransform().Rotation(), expected), 0, 0.05f);
    // Guards against a camera that snaps straight to the target instead of easing.
    EXPECT_GT(math::Angle(camera->GetTransform().Rotation(), target->GetTransform().Rotation()), 5);
    // 120 × 1/60 would be 2, twice the remaining turn.
    camera->smoothRotate = 120;  // the factor is clamped to 1
    camera->Chase(&target->GetTransform());
    EXPECT_NEAR(math::Angle(camera->GetTransform().Rotation(), target->GetTransform().Rotation()), 0, 0.05f);
}

TEST_F(CharacterTest, AJumpPlaysItsSoundAtSixTenths) {
    character->Jump();
    EXPECT_EQ(Volumes("DM-CGS-47"), std::vector<float>{0.6f});
}

}  // namespace
}  // namespace jmtest
