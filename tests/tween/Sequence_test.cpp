/*
 * Tests how a sequence lays steps, intervals and callbacks on one timeline and then plays, loops,
 * eases or kills that timeline as a unit. Each test builds a sequence, drives a world in fixed
 * frames to chosen times and compares the transform or a log of events with values worked out from
 * the timeline. Steps have to be added before the sequence starts to run; the last test covers the
 * refusals.
 */
#include "TweenFixture.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <vector>

namespace engine::tween {
namespace {

using Sequences = TweenFixture;

// A sample of x at an absolute time in seconds since the fixture's start, not since the previous
// sample.
struct Step {
    double at;
    float x;
};

class SequenceSamples : public TweenFixture {
protected:
    // Samples must be in ascending time order: RunTo only moves forward, so an earlier time would
    // run no frame and compare the current x.
    void Expect(Transform& t, std::initializer_list<Step> steps) {
        for (const Step& s : steps) {
            RunTo(s.at);
            EXPECT_NEAR(t.LocalPosition().x, s.x, 1e-4f) << "at " << s.at;
        }
    }
};

TEST_F(SequenceSamples, StepsKeepTheirOwnDelaysAndEndlessLoopsRestart) {
    Transform& t = NewTransform();
    Tween seq = Sequence()
                    .Append(MoveLocalX(t, 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f))
                    .Append(MoveLocalX(t, 0.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f))
                    .SetLoops(-1);
    EXPECT_FLOAT_EQ(seq.Duration(), 3.f);
    // A step's delay takes up timeline, so one cycle is 0.5 + 1 + 0.5 + 1 = 3 s. At 4.0 s the
    // second cycle is 1 s old: 0.5 s of delay, then half of the first move, so x = 0.5.
    Expect(t, {{0.25, 0.f}, {1.0, 0.5f}, {1.5, 1.f}, {1.75, 1.f}, {2.5, 0.5f}, {3.25, 0.f}, {4.0, 0.5f}, {7.0, 0.5f}});
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(SequenceSamples, ARestartPutsTheStartValuesBack) {
    Transform& t = NewTransform();
    int completed = 0;
    Sequence().AppendInterval(1.f).Append(MoveLocalX(t, 2.f, 1.f).SetEase(Ease::Linear)).SetLoops(2).OnComplete([&] {
        ++completed;
    });
    // A cycle is 1 s of interval and 1 s of movement. At 2.5 s the second cycle is still in its
    // interval, yet x is already back at 0, so the restart itself restores it rather than the
    // step's first update.
    Expect(t, {{0.5, 0.f}, {1.5, 1.f}, {2.5, 0.f}, {3.5, 1.f}, {4.0, 2.f}});
    // One more second shows that completion isn't repeated and the end value stays.
    RunTo(5.0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.LocalPosition().x, 2.f);
}

struct EaseCase {
    const char* name;
    Ease sequenceEase;
    Ease stepEase;
    int loops;
    double at;
    float expected;
};

// The sequence ease maps the progress of a cycle to a position on its timeline, and the step under
// that position then applies its own ease. In-quad at 1.5 s of 2 s: 0.75^2 = 0.5625, so 1.125 s on
// the timeline, and x = 1 + 2 * 0.125 = 1.25.
TEST_F(Sequences, TheSequenceEaseWarpsItsWholeTimeline) {
    // Two linear-timed steps: x 0 -> 1 over [0, 1] s, then 1 -> 3 over [1, 2] s.
    const EaseCase cases[] = {
        {"linear by default", Ease::Linear, Ease::Linear, 1, 1.5, 2.f},
        {"in-quad at half time is a quarter of the way", Ease::InQuad, Ease::Linear, 1, 1.0, 0.5f},
        {"in-quad late reaches the second step", Ease::InQuad, Ease::Linear, 1, 1.5, 1.25f},
        {"step ease on top of the sequence ease", Ease::InQuad, Ease::OutQuad, 1, 1.0, 0.75f},
        {"out-quad in the second cycle", Ease::OutQuad, Ease::Linear, 2, 3.0, 2.f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        World local;
        Transform& t = local.CreateObject("eased")->GetTransform();
        Tween seq = Sequence()
                        .Append(MoveLocalX(t, 1.f, 1.f).SetEase(c.stepEase))
                        .Append(MoveLocalX(t, 3.f, 1.f).SetEase(Ease::Linear))
                        .SetLoops(c.loops);
        // Left unset for linear cases, so the first one proves that a sequence defaults to Linear
        // while a single tween defaults to OutQuad.
        if (c.sequenceEase != Ease::Linear) seq.SetEase(c.sequenceEase);
        while (local.GetClock().realTime + 1e-6 < c.at) local.Frame(kFrame);
        EXPECT_NEAR(t.LocalPosition().x, c.expected, 1e-4f);
    }
}

TEST_F(Sequences, JoinInsertAndCallbacksFireInTimelineOrder) {
    Transform& t = NewTransform();
    std::vector<std::string> events;
    // The text pointer is captured by value because the parameter is gone once note returns; the
    // event list is shared by reference.
    auto note = [&](const char* what) { return [&events, what] { events.emplace_back(what); }; };
    Tween seq = Sequence();
    // Join starts y together with x at 0 s, and Insert places z at 2 s. That stretches the
    // timeline to 3 s, so the callback appended afterwards lands at 3 s, not at 1 s.
    seq.Append(MoveLocalX(t, 1.f, 1.f).OnComplete(note("x")))
        .Join(MoveLocalY(t, 2.f, 0.5f).OnComplete(note("y")))
        .Insert(2.f, MoveLocalZ(t, 3.f, 1.f).SetEase(Ease::Linear).OnComplete(note("z")))
        .AppendCallback(note("end"))
        .InsertCallback(0.5f, note("half"))
        .OnComplete(note("sequence"));
    EXPECT_FLOAT_EQ(seq.Duration(), 3.f);
    RunTo(0.5);
    // Both fall on 0.5 s; the step's completion comes before the callback at the same time.
    EXPECT_EQ(events, (std::vector<std::string>{"y", "half"}));
    RunTo(2.5);
    EXPECT_EQ(t.LocalPosition(), Vec3(1, 2, 1.5f));
    RunTo(3.0);
    EXPECT_EQ(events, (std::vector<std::string>{"y", "half", "x", "z", "end", "sequence"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceSamples, NestedSequencesAndTheSequenceDelay) {
    Transform& t = NewTransform();
    Tween inner = Sequence().Append(MoveLocalX(t, 1.f, 0.5f).SetEase(Ease::Linear)).SetLoops(2);
    // The delay is spent once, before the first outer cycle, and each cycle lasts 1 + 2 * 0.5 = 2
    // s. At 3.75 s, 3.25 s have played, which is 1.25 s into the second cycle and 0.25 s into the
    // inner sequence, so x = 0.5.
    Sequence().Append(MoveLocalY(t, 1.f, 1.f)).Append(inner).SetDelay(0.5f).SetLoops(2);
    // Outer cycle: 1 s of y, then the inner sequence twice (x 0 -> 1 in 0.5 s each), after 0.5 s.
    Expect(t, {{1.0, 0.f}, {1.75, 0.5f}, {2.25, 0.5f}, {2.45, 0.9f}, {3.75, 0.5f}, {4.5, 1.f}});
}

TEST_F(Sequences, KillWithCompleteRunsTheRestOfTheTimeline) {
    Transform& t = NewTransform();
    std::vector<std::string> events;
    Tween seq = Sequence()
                    .Append(MoveLocalX(t, 1.f, 1.f).OnComplete([&] { events.emplace_back("x"); }))
                    .AppendCallback([&] { events.emplace_back("callback"); })
                    .OnComplete([&] { events.emplace_back("sequence"); });
    RunTo(0.25);
    // Completing early still fires what lies ahead on the timeline, in order, before the
    // sequence's own completion.
    seq.Kill(true);
    EXPECT_EQ(t.LocalPosition().x, 1.f);
    EXPECT_EQ(events, (std::vector<std::string>{"x", "callback", "sequence"}));
}

TEST_F(Sequences, KillWithoutCompletingStopsEveryStep) {
    Transform& t = NewTransform();
    bool anyCompletion = false;
    Tween seq = Sequence()
                    .Append(MoveLocalX(t, 1.f, 1.f).OnComplete([&] { anyCompletion = true; }))
                    .AppendCallback([&] { anyCompletion = true; })
                    .OnComplete([&] { anyCompletion = true; });
    RunTo(0.5);
    seq.Kill();
    // Read after the kill, so the exact comparison below catches any later write.
    const float x = t.LocalPosition().x;
    RunTo(2.0);
    EXPECT_FALSE(anyCompletion);
    EXPECT_EQ(t.LocalPosition().x, x);
}

TEST_F(SequenceSamples, ASpinBeyond360LoopsSeamlessly) {
    Transform& t = NewTransform();
    // A full turn ends in the orientation it began with, so the restart shows no jump. At 1.25 s
    // the second turn is a quarter done, which is 90 degrees.
    Sequence().Append(RotateLocal(t, {0, 360, 0}, 1.f, RotateMode::Beyond360).SetEase(Ease::Linear)).SetLoops(-1);
    RunTo(1.25);
    EXPECT_LT(RotationError(t.LocalRotation(), math::Euler({0, 90, 0})), 0.05f);
    RunTo(10.5);
    EXPECT_LT(RotationError(t.LocalRotation(), math::Euler({0, 180, 0})), 0.05f);
}

TEST_F(Sequences, ARealTimeSequenceRunsAtTimeScaleZero) {
    Transform& t = NewTransform();
    Sequence().Append(MoveLocalX(t, 1.f, 1.f).SetEase(Ease::Linear)).SetRealTime();
    // RunTo still ends at scale zero because it waits on the real clock.
    Time::SetScale(0);
    RunTo(0.5);
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-4f);
}

TEST_F(Sequences, StepsThatCannotJoinAreRefusedWithAWarning) {
    Transform& t = NewTransform();
    LogCapture log;
    Tween seq = Sequence().Append(MoveLocalX(t, 1.f, 1.f));
    Tween running = MoveLocalY(t, 1.f, 1.f);
    Tween notASequence = MoveLocalZ(t, 1.f, 1.f);
    // Gets all three tweens running, which is what makes the late Append and the use of a running
    // tween as a step invalid.
    Frames(2);
    seq.Append(MoveLocalZ(t, 1.f, 1.f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "A sequence that is running takes no further steps"));
    Sequence().Append(running);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning, "A tween that runs already or belongs to a sequence can't become a step"));
    notASequence.Append(MoveLocalZ(t, 2.f, 1.f));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Steps can only be added to a sequence"));
    // The refused step left the running sequence's length unchanged.
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
}

}  // namespace
}  // namespace engine::tween
