// The runners' drag-to-steer and jump arc, on plain numbers: a finger's world point in, the
// runner's sideways position and jump height out.
#include "framework/RunnerMotion.h"

#include <gtest/gtest.h>

namespace {

using engine::Vec3;
using framework::DragSteer;
using framework::JumpArc;

constexpr float kFrame = 1 / 60.f;  // closes 45/60 = 3/4 of the gap
constexpr float kLimit = 2.8f;

// The finger's world point whose scaled x lies scaledX from the drag's start at 0.
Vec3 Finger(float scaledX) { return {scaledX / DragSteer::DRAG_SCALE, 1, 7}; }

TEST(DragSteer, ANewTouchTakesTheRunnerWhereItStands) {
    DragSteer drag;
    EXPECT_FALSE(drag.Dragging());
    EXPECT_FLOAT_EQ(drag.Follow(Finger(3), {1, 0, 5}, kLimit, kFrame), 1);
    EXPECT_TRUE(drag.Dragging());
    EXPECT_FLOAT_EQ(drag.Aim(), 1);
}

TEST(DragSteer, TheRunnerClosesThreeQuartersOfTheGapToTheAmplifiedDragAtSixtyFps) {
    DragSteer drag;
    drag.Follow(Finger(0), {1, 0, 0}, kLimit, kFrame);
    // The finger's world x moves by 0.5: the aim moves by 2.2 times that.
    const float x = drag.Follow({0.5f, 1, 7}, {1, 0, 0}, kLimit, kFrame);
    EXPECT_FLOAT_EQ(drag.Aim(), 2.1f);
    EXPECT_FLOAT_EQ(x, 1 + 0.75f * 1.1f);
    EXPECT_FLOAT_EQ(drag.Follow({0.5f, 1, 7}, {x, 0, 0}, kLimit, 1 / 45.f), 2.1f);  // a factor of 1 or more snaps
}

TEST(DragSteer, TheAimStaysOnTheRoad) {
    DragSteer drag;
    drag.Follow(Finger(0), {1, 0, 0}, kLimit, kFrame);
    drag.Follow(Finger(2.2f), {1, 0, 0}, kLimit, kFrame);
    EXPECT_FLOAT_EQ(drag.Aim(), kLimit);  // 3.2 asked
    drag.Follow(Finger(-20), {1, 0, 0}, kLimit, kFrame);
    EXPECT_FLOAT_EQ(drag.Aim(), -kLimit);
}

TEST(DragSteer, AfterAReleaseTheNextDragStartsFromTheRunnersNewPlace) {
    DragSteer drag;
    drag.Follow(Finger(0), {0, 0, 0}, kLimit, kFrame);
    drag.Follow(Finger(1), {0, 0, 0}, kLimit, 1);
    drag.Release();
    EXPECT_FALSE(drag.Dragging());
    // Down again far to the left, with the runner at 1: it stays, and then follows from there.
    EXPECT_FLOAT_EQ(drag.Follow(Finger(-5), {1, 0, 0}, kLimit, kFrame), 1);
    drag.Follow(Finger(-4.5f), {1, 0, 0}, kLimit, kFrame);
    EXPECT_FLOAT_EQ(drag.Aim(), 1.5f);
}

TEST(JumpArc, BeforeAnyJumpTheRunnerIsOnTheGround) {
    JumpArc jump;
    EXPECT_FALSE(jump.Advance(kFrame));
    EXPECT_FALSE(jump.Jumping());
    EXPECT_FLOAT_EQ(jump.Time(), 0);
    EXPECT_FLOAT_EQ(jump.Height(5, 9.8f), 0);
}

// Up at 8 against 16: a peak of 8² / (2 × 16) = 2 at half a second, down again at 1 s.
TEST(JumpArc, TheParabolaPeaksHalfWayAndEndsOnTheGroundOnItsClock) {
    JumpArc jump;
    jump.Start(8, 16);
    EXPECT_TRUE(jump.Jumping());
    EXPECT_FLOAT_EQ(jump.TotalTime(), 1);
    EXPECT_FALSE(jump.Advance(0.5f));
    EXPECT_FLOAT_EQ(jump.Height(8, 16), 2);
    EXPECT_FALSE(jump.Advance(0.3f));
    EXPECT_TRUE(jump.Advance(0.3f));  // 1.1 s: over
    EXPECT_FALSE(jump.Jumping());
    EXPECT_FLOAT_EQ(jump.Time(), 1);
    EXPECT_FLOAT_EQ(jump.Height(8, 16), 0);
    EXPECT_FALSE(jump.Advance(0.3f));  // the clock stays at the end
    EXPECT_FLOAT_EQ(jump.Time(), 1);
}

// Frames of a quarter second reach the end of a 1 s jump exactly; the jump still ends.
TEST(JumpArc, AClockThatReachesTheEndExactlyEndsTheJumpOnTheNextFrame) {
    JumpArc jump;
    jump.Start(8, 16);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(jump.Advance(0.25f)) << i;
    EXPECT_FLOAT_EQ(jump.Time(), 1);
    EXPECT_TRUE(jump.Jumping());
    EXPECT_TRUE(jump.Advance(0.25f));
    EXPECT_FALSE(jump.Jumping());
    EXPECT_FLOAT_EQ(jump.Time(), 1);
}

TEST(JumpArc, WithoutSettlingTheClockKeepsItsOvershoot) {
    JumpArc jump;
    jump.Start(8, 16);
    EXPECT_FALSE(jump.Advance(0.6f, false));
    EXPECT_TRUE(jump.Advance(0.6f, false));
    EXPECT_FLOAT_EQ(jump.Time(), 1.2f);
    EXPECT_LT(jump.Height(8, 16), 0);
    EXPECT_FALSE(jump.Advance(0.6f, false));
    EXPECT_FLOAT_EQ(jump.Time(), 1.2f);
}

TEST(JumpArc, ANewJumpStartsFromTheGroundWithTheSettingsOfTheMoment) {
    JumpArc jump;
    jump.Start(8, 16);
    jump.Advance(0.5f);
    jump.Start(9, 18);
    EXPECT_FLOAT_EQ(jump.Time(), 0);
    EXPECT_FLOAT_EQ(jump.TotalTime(), 1);
    EXPECT_FLOAT_EQ(jump.Height(9, 18), 0);
}

}  // namespace
