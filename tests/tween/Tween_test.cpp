/*
 * Tests single tweens from creation to completion, kill or loss of their target, along with their
 * loops, delays, clocks, value types, rotation and jump modes and use from coroutines. A test
 * creates a tween through a free function, which returns a handle for chaining options, then runs
 * 1/60 s frames and compares the value reached with one worked out by hand. Nothing moves until a
 * frame runs, apart from From and a completing kill, which write at once. Many lambdas capture
 * test locals by reference, so those locals have to outlive the frames that call them.
 */
#include "TweenFixture.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace engine::tween {
namespace {

using TweenBasics = TweenFixture;

TEST_F(TweenBasics, DefaultEaseIsOutQuadAndTheEndIsExact) {
    Transform& t = NewTransform();
    t.SetPosition({2, 0, 0});
    const Tween move = Move(t, {6, 0, 0}, 1.f);
    RunTo(0.5);
    // OutQuad at half time is 1 - 0.5^2 = 0.75 of the way, so x = 2 + 4 * 0.75 = 5.
    EXPECT_NEAR(t.Position().x, 2.f + 4.f * 0.75f, 1e-4f);
    EXPECT_TRUE(move.IsActive());
    RunTo(1.0);
    // Compared exactly: the last update has to write the end value itself, not an interpolation
    // close to it.
    EXPECT_EQ(t.Position(), Vec3(6, 0, 0));
    EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenBasics, StartsOnTheNextFrameAndTakesItsStartWhenTheDelayEnds) {
    Transform& t = NewTransform();
    Move(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    RunTo(0.25);
    t.SetPosition({4, 0, 0});  // moved by someone else during the delay
    RunTo(1.0);
    // The start was read at 0.5 s, after the outside move to 4. Half of the 1 s move has passed by
    // now, so x = 4 + 6 * 0.5 = 7; a start taken at creation would give 5.
    EXPECT_NEAR(t.Position().x, 4.f + 6.f * 0.5f, 1e-4f);
}

TEST_F(TweenBasics, KillWithoutCompletingLeavesTheValueAndSkipsTheCompletion) {
    Transform& t = NewTransform();
    int completed = 0;
    Tween move = Move(t, {1, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    RunTo(0.5);
    move.Kill();
    const float stopped = t.Position().x;
    RunTo(2.0);
    EXPECT_NEAR(stopped, 0.5f, 1e-4f);
    EXPECT_EQ(t.Position().x, stopped);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenBasics, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
    Transform& t = NewTransform();
    int completed = 0;
    float valueSeen = 0;
    Tween move = Move(t, {1, 0, 0}, 1.f).OnComplete([&] {
        // Records the value inside the callback to show that the end value is written before
        // completion is reported.
        ++completed;
        valueSeen = t.Position().x;
    });
    RunTo(0.25);
    move.Kill(true);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(valueSeen, 1.f);
    // The handle is already finished, so a second completing kill does nothing.
    move.Kill(true);
    RunTo(2.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenBasics, KillingAnEndlessLoopWithCompleteEndsItsCurrentCycle) {
    Transform& t = NewTransform();
    int completed = 0;
    Tween loop = MoveLocalX(t, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++completed; });
    RunTo(2.5);
    // An endless loop has no last cycle to jump to, so completing it means the end of the cycle in
    // progress, here the third.
    loop.Kill(true);
    EXPECT_EQ(t.LocalPosition().x, 1.f);
    EXPECT_EQ(completed, 1);
}

// One loop setup and the x it should show at the given number of seconds after creation.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float delay;
    double at;
    float expected;
};

// All cases move x from 0 to 1 in 1 s linear cycles. With a 0.5 s delay, 1.75 s is 1.25 s of play,
// a quarter into the second cycle, so 0.25. A yoyo at 1.25 s is a quarter of the way back, so
// 0.75.
TEST_F(TweenBasics, LoopsAndDelay) {
    const LoopCase cases[] = {
        {"restart jumps back to the start", 3, LoopType::Restart, 0, 1.5, 0.5f},
        {"restart ends at the end", 3, LoopType::Restart, 0, 3.0, 1.f},
        {"yoyo runs back", 2, LoopType::Yoyo, 0, 1.25, 0.75f},
        {"yoyo of two ends at the start", 2, LoopType::Yoyo, 0, 2.0, 0.f},
        {"delay comes before the first cycle only", 2, LoopType::Restart, 0.5f, 1.75, 0.25f},
        {"nothing moves during the delay", 2, LoopType::Restart, 0.5f, 0.25, 0.f},
        {"endless keeps cycling", -1, LoopType::Restart, 0, 7.25, 0.25f},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per case starts the clock at zero, so the sample times don't add up across
        // cases.
        World local;
        Transform& t = local.CreateObject("looper")->GetTransform();
        MoveLocalX(t, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).SetDelay(c.delay);
        while (local.GetClock().realTime + 1e-6 < c.at) local.Frame(kFrame);
        EXPECT_NEAR(t.LocalPosition().x, c.expected, 1e-4f);
    }
}

TEST_F(TweenBasics, CompletionRunsOnceAfterEveryCycleWithTheFinalValue) {
    Transform& t = NewTransform();
    std::vector<float> completions;
    int steps = 0;
    MoveLocalX(t, 2.f, 0.5f).SetLoops(3).SetDelay(0.25f).OnStep([&] { ++steps; }).OnComplete([&] {
        completions.push_back(t.LocalPosition().x);
    });
    RunTo(0.2);
    EXPECT_EQ(steps, 0);  // still in the delay
    RunTo(3.0);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], 2.f);
    // The frames at both ends count: 0.25 s is frame 15 and 1.75 s is frame 105, so 105 - 15 + 1 =
    // 91. A cycle boundary adds no extra step.
    EXPECT_EQ(steps, 91);  // every frame from 0.25 s to 1.75 s
}

TEST_F(TweenBasics, TweensCreatedInACallbackStartOnTheNextFrame) {
    Transform& t = NewTransform();
    Tween second;
    int gameSteps = 0, realSteps = 0;
    // Completion fires during the game-time pass at 0.5 s. Neither new tween may advance in that
    // same frame, even though the pass that handles the second one is still to come.
    Move(t, {1, 0, 0}, 0.5f).OnComplete([&] {
        second = Value(0, 1, 1.f, [&](float) { ++gameSteps; });
        Value(0, 1, 1.f, [&](float) { ++realSteps; }).SetRealTime();  // the real-time pass comes later
    });
    RunTo(0.5);
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(gameSteps, 0);
    EXPECT_EQ(realSteps, 0);
    Frames(1);
    EXPECT_EQ(gameSteps, 1);
    EXPECT_EQ(realSteps, 1);
}

// Starts a half-second count from its first frame and notes what the tween shows after each frame.
class Starter : public Component {
    TWINRUN_COMPONENT("TweenStarter")
public:
    // Lies outside the tween's 0..1 range, so a frame without an update can be told apart from one
    // that wrote 0.
    float value = -1;
    std::vector<float> seen;
    void OnStart() override {
        Value(0, 1, 0.5f, [this](float v) { value = v; }).SetEase(Ease::Linear);
    }
    // Runs after the tweens have advanced in the frame, so each entry holds that frame's value.
    void OnLateFrame() override { seen.push_back(value); }
};

TEST_F(TweenBasics, ATweenCreatedDuringAFrameCountsFromThatFramesTime) {
    auto* starter = world.CreateObject("starter")->AddComponent<Starter>();
    Frames(31);
    ASSERT_EQ(starter->seen.size(), 31u);
    EXPECT_EQ(starter->seen[0], -1.f);  // not advanced in the frame that made it
    // Entry n is n frames after the creating frame, so 15 frames of 30 give 0.5. Counting from the
    // next frame instead would leave this one frame short.
    EXPECT_NEAR(starter->seen[15], 0.5f, 1e-4f);
    EXPECT_EQ(starter->seen[30], 1.f);  // half a second after the creating frame
}

TEST_F(TweenBasics, ADestroyedTargetDropsItsTweensSilently) {
    SceneObject* o = world.CreateObject("doomed");
    Transform& t = o->GetTransform();
    bool completed = false;
    int steps = 0;
    Tween move = Move(t, {1, 0, 0}, 1.f).OnStep([&] { ++steps; }).OnComplete([&] { completed = true; });
    // The sequence has just one step on the target, yet losing it drops the whole sequence,
    // including the callback that has no target.
    Tween seq = Sequence().Append(Scale(t, 2.f, 1.f)).AppendCallback([&] { completed = true; });
    RunTo(0.5);
    world.Destroy(o);
    Frames(1);  // destroyed at the end of this frame
    // Sampled after the destroying frame, because the move may still step once before the object
    // goes.
    const int stepsAtDeath = steps;
    RunTo(2.0);
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, stepsAtDeath);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(seq.IsActive());
    // Checks the system's own count as well as the handles, so no record is left behind.
    EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST_F(TweenBasics, ValueTweensDieWithTheTargetTheyAreGiven) {
    SceneObject* o = world.CreateObject("holder");
    float seen = -1;
    bool completed = false;
    // A value tween knows only its callback; SetTarget is what ties its life to an object.
    Value(0, 10, 1.f, [&](float v) { seen = v; }).SetTarget(o).OnComplete([&] { completed = true; });
    RunTo(0.5);
    world.Destroy(o);
    Frames(1);
    const float last = seen;
    RunTo(2.0);
    EXPECT_EQ(seen, last);
    // The tween stopped near its middle instead of jumping to the end.
    EXPECT_LT(seen, 10.f);
    EXPECT_FALSE(completed);
}

TEST_F(TweenBasics, KillAllAndIsTweeningWorkByTarget) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    bool completedA = false;
    Move(a, {1, 0, 0}, 1.f).OnComplete([&] { completedA = true; });
    Scale(a, 2.f, 1.f);
    const Tween onB = Move(b, {1, 0, 0}, 1.f);
    // Its first step is on b and its second on a. Killing by either target takes the whole
    // sequence, though the separate move on b lives on.
    const Tween seq = Sequence().Append(MoveLocalY(b, 1.f, 1.f)).Append(MoveLocalY(a, 1.f, 1.f));
    EXPECT_TRUE(IsTweening(a));
    EXPECT_EQ(KillAll(a), 3);  // both tweens and the sequence holding a step on a
    EXPECT_FALSE(IsTweening(a));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(onB.IsActive());
    EXPECT_TRUE(IsTweening(b));
    RunTo(2.0);
    EXPECT_FALSE(completedA);
    EXPECT_EQ(b.Position().x, 1.f);
}

TEST_F(TweenBasics, AFinishedHandleIsInertEvenWhenItsRecordIsReused) {
    Transform& t = NewTransform();
    // Lasts only 0.1 s, so it has long ended by 0.5 s and its record is free for the next tween.
    const Tween first = Move(t, {1, 0, 0}, 0.1f);
    RunTo(0.5);
    ASSERT_FALSE(first.IsActive());
    Tween second = MoveLocalY(t, 1.f, 1.f);
    Tween stale = first;
    // The old handle must not reach the tween that may now occupy the same record, so both calls
    // have no effect on it.
    stale.SetDelay(5).Kill();
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(stale.IsActive());
    Tween none;
    // A default-made handle accepts the same chained calls and ignores them.
    none.SetEase(Ease::Linear).Kill(true);
    EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenBasics, GameTimeFreezesAtTimeScaleZeroRealTimeDoesNot) {
    Transform& game = NewTransform("game");
    Transform& real = NewTransform("real");
    bool gameCall = false, realCall = false;
    MoveLocalX(game, 1.f, 1.f).SetEase(Ease::Linear);
    MoveLocalX(real, 1.f, 1.f).SetEase(Ease::Linear).SetRealTime();
    DelayedCall(0.5f, [&] { gameCall = true; });
    DelayedCall(0.5f, [&] { realCall = true; }).SetRealTime();
    Time::SetScale(0);
    RunTo(0.25);
    EXPECT_FALSE(realCall);
    RunTo(0.5);
    EXPECT_TRUE(realCall);
    EXPECT_FALSE(gameCall);
    EXPECT_EQ(game.LocalPosition().x, 0.f);
    EXPECT_NEAR(real.LocalPosition().x, 0.5f, 1e-4f);
    // From here 1 s of real time yields 0.5 s of game time. That is just enough for the game call
    // to fire and for the game move to reach 0.5.
    Time::SetScale(0.5f);
    RunTo(1.5);
    EXPECT_TRUE(gameCall);
    EXPECT_NEAR(game.LocalPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(real.LocalPosition().x, 1.f);
}

// Each type is blended per component. Halfway, f goes 1 to 3 and shows 2, green goes 0 to 0.5 and
// shows 0.25, and alpha falls from 1 to 0.5.
TEST_F(TweenBasics, GetterSetterTweensOfEachValueType) {
    float f = 1;
    Vec2 v2{0, 0};
    Vec3 v3{1, 1, 1};
    Color c{0, 0, 0, 1};
    To([&] { return f; }, [&](float v) { f = v; }, 3.f, 1.f).SetEase(Ease::Linear);
    To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2(2, 4), 1.f).SetEase(Ease::Linear);
    To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3(3, 3, 3), 1.f).SetEase(Ease::Linear);
    To([&] { return c; }, [&](Color v) { c = v; }, Color(1, 0.5f, 0, 0), 1.f).SetEase(Ease::Linear);
    RunTo(0.5);
    EXPECT_NEAR(f, 2.f, 1e-4f);
    EXPECT_NEAR(v2.y, 2.f, 1e-4f);
    EXPECT_NEAR(v3.z, 2.f, 1e-4f);
    EXPECT_NEAR(c.g, 0.25f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(TweenBasics, FromAndRelativeValues) {
    Transform& from = NewTransform("from");
    Transform& fromTo = NewTransform("fromTo");
    Transform& relative = NewTransform("relative");
    from.SetLocalScale(Vec3(1));
    // From without a value swaps the roles: the given 0 becomes the start and the current scale of
    // 1 becomes the end.
    Scale(from, 0.f, 1.f).SetEase(Ease::Linear).From();
    EXPECT_EQ(from.LocalScale(), Vec3(0));  // set at once
    Scale(fromTo, 1.5f, 1.f).SetEase(Ease::Linear).From(0.5f);
    EXPECT_EQ(fromTo.LocalScale(), Vec3(0.5f));
    relative.SetLocalPosition({1, 2, 3});
    // Relative treats the end as an offset from the start: y goes from 2 to 2 + 10 = 12 and is 7
    // halfway.
    MoveLocal(relative, {0, 10, 0}, 1.f).SetEase(Ease::Linear).SetRelative();
    RunTo(0.5);
    EXPECT_NEAR(from.LocalScale().x, 0.5f, 1e-4f);
    EXPECT_NEAR(fromTo.LocalScale().y, 1.f, 1e-4f);
    EXPECT_NEAR(relative.LocalPosition().y, 7.f, 1e-4f);
    RunTo(1.0);
    EXPECT_EQ(from.LocalScale(), Vec3(1));
    EXPECT_EQ(relative.LocalPosition(), Vec3(1, 12, 3));
}

TEST_F(TweenBasics, SingleAxisMovesLeaveTheOtherAxesToOthers) {
    Transform& head = NewTransform();
    head.SetLocalPosition({2, 3, 5});
    // Two tweens run on one transform at once. Each must write only its own axis, or the later one
    // would undo the other's progress; z has no tween and must keep 5.
    MoveLocalX(head, 0.f, 0.5f);
    MoveLocalY(head, 0.f, 0.5f);
    RunTo(0.25);
    // The default OutQuad has covered 0.75 of the way at half time, so a quarter of the start
    // value remains.
    EXPECT_NEAR(head.LocalPosition().x, 2.f * 0.25f, 1e-4f);
    EXPECT_NEAR(head.LocalPosition().y, 3.f * 0.25f, 1e-4f);
    RunTo(0.5);
    EXPECT_EQ(head.LocalPosition(), Vec3(0, 0, 5));
}

// The end field is a target orientation, except with relative set or LocalAxisAdd, where it is an
// amount to turn by.
struct RotationCase {
    const char* name;
    Vec3 startEuler;
    Vec3 end;
    RotateMode mode;
    bool relative;
    double at;
    Vec3 expectedEuler;
};

TEST_F(TweenBasics, RotationModes) {
    // Beyond360 blends the angles themselves, so 720 degrees at 0.4 s is 288. Shortest from 0 to
    // 270 turns back by 90, so halfway is -45, the same as 315. The relative turn starts at 90 and
    // adds half of 360, giving 270.
    const RotationCase cases[] = {
        {"beyond 360 spins twice for 720", {0, 0, 0}, {0, 720, 0}, RotateMode::Beyond360, false, 0.25, {0, 180, 0}},
        {"beyond 360 keeps turning past 180", {0, 0, 0}, {0, 720, 0}, RotateMode::Beyond360, false, 0.4, {0, 288, 0}},
        {"beyond 360 relative turn from 90", {0, 90, 0}, {0, 360, 0}, RotateMode::Beyond360, true, 0.5, {0, 270, 0}},
        {"shortest goes the short way round", {0, 0, 0}, {0, 270, 0}, RotateMode::Shortest, false, 0.5, {0, 315, 0}},
        {"shortest ends on the end", {10, 20, 0}, {35, 0, 0}, RotateMode::Shortest, false, 1.0, {35, 0, 0}},
        {"local axis add about a tilted frame",
         {90, 0, 0},
         {0, 0, 180},
         RotateMode::LocalAxisAdd,
         false,
         0.5,
         {90, 0, 90}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        World local;
        Transform& t = local.CreateObject("turner")->GetTransform();
        t.SetLocalEulerAngles(c.startEuler);
        RotateLocal(t, c.end, 1.f, c.mode).SetEase(Ease::Linear).SetRelative(c.relative);
        while (local.GetClock().realTime + 1e-6 < c.at) local.Frame(kFrame);
        // Compares orientations by the angle between them, since different Euler angles can
        // describe the same rotation.
        EXPECT_LT(RotationError(t.LocalRotation(), math::Euler(c.expectedEuler)), 0.05f);
    }
}

TEST_F(TweenBasics, WorldRotationUnderATurnedParent) {
    Transform& parent = NewTransform("parent");
    parent.SetEulerAngles({0, 90, 0});
    Transform& child = world.CreateObject("child", &parent)->GetTransform();
    Rotate(child, {0, 0, 0}, 1.f);
    RunTo(1.0);
    EXPECT_LT(RotationError(child.Rotation(), math::kIdentity), 0.05f);
    // The tween targets world rotation, so the child's local rotation has to cancel the parent's
    // 90 degree turn.
    EXPECT_LT(RotationError(child.LocalRotation(), math::Euler({0, -90, 0})), 0.05f);
}

struct JumpSample {
    double at;
    Vec3 expected;
};

TEST_F(TweenBasics, JumpHopsAreParabolasOverAnEasedLine) {
    Transform& t = NewTransform();
    bool landed = false;
    // Two hops over 2 s make each hop 1 s long, with a height of 2 above the line from start to
    // end.
    Jump(t, {4, 0, 0}, 2.f, 2, 2.f).SetEase(Ease::Linear).OnComplete([&] { landed = true; });
    const JumpSample samples[] = {
        {0.25, {0.5f, 1.5f, 0}},  // a quarter of the first hop: 4h(1-h) = 0.75
        {0.5, {1, 2, 0}},         // top of the first hop
        {1.0, {2, 0, 0}},         // between hops
        {1.5, {3, 2, 0}},         // top of the second hop
        {2.0, {4, 0, 0}},
    };
    for (const JumpSample& s : samples) {
        RunTo(s.at);
        EXPECT_NEAR(t.Position().x, s.expected.x, 1e-3f) << s.at;
        EXPECT_NEAR(t.Position().y, s.expected.y, 1e-3f) << s.at;
    }
    EXPECT_TRUE(landed);
}

TEST_F(TweenBasics, JumpBetweenHeightsRaisesTheBaseLine) {
    Transform& t = NewTransform();
    t.SetPosition({0, 1, 0});
    Jump(t, {0, 3, 10}, 3.f, 1, 1.f).SetEase(Ease::Linear);
    RunTo(0.5);
    // The base line is halfway from 1 to 3, so 2, and a single hop is at its full height of 3
    // there, giving 5.
    EXPECT_NEAR(t.Position().y, 2.f + 3.f, 1e-3f);
    EXPECT_NEAR(t.Position().z, 5.f, 1e-3f);
}

// Holds the handle its routine waits on and counts how often the wait has ended.
class TweenWaiter : public Component {
    TWINRUN_COMPONENT("TweenWaiter")
public:
    Tween tween;
    int resumed = 0;
    Routine WaitForIt() {
        // Reads the member when the routine gets here, so the tween has to be assigned before the
        // routine starts.
        co_await tween.Completion();
        ++resumed;
    }
};

TEST_F(TweenBasics, ARoutineAwaitsATweensCompletion) {
    Transform& t = NewTransform();
    auto* waiter = t.Owner().AddComponent<TweenWaiter>();
    waiter->tween = Move(t, {1, 0, 0}, 0.5f);
    waiter->StartRoutine(waiter->WaitForIt());
    // The checks sit a few frames either side of the 0.5 s end, so they don't depend on the exact
    // frame of the resume.
    RunTo(0.45);
    EXPECT_EQ(waiter->resumed, 0);
    RunTo(0.55);
    EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(TweenBasics, ARoutineAwaitingAKilledTweenGoesOn) {
    Transform& t = NewTransform();
    auto* waiter = t.Owner().AddComponent<TweenWaiter>();
    waiter->tween = Move(t, {1, 0, 0}, 5.f);
    waiter->StartRoutine(waiter->WaitForIt());
    RunTo(0.5);
    // The tween would run for 5 s, so a resume within the next frame can only come from the kill.
    // A routine can't tell from the wait alone whether its tween completed.
    waiter->tween.Kill();
    Frames(1);
    EXPECT_EQ(waiter->resumed, 1);
}

TEST_F(TweenBasics, AwaitingAFinishedTweenDoesNotWait) {
    Transform& t = NewTransform();
    auto* waiter = t.Owner().AddComponent<TweenWaiter>();
    waiter->StartRoutine(waiter->WaitForIt());  // an empty handle
    // No frame has run: StartRoutine runs the body at once, and the wait on an empty handle lets
    // it go straight through.
    EXPECT_EQ(waiter->resumed, 1);
}

}  // namespace
}  // namespace engine::tween
