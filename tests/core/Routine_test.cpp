/*
 * Runs routines on a component and checks in which frame each wait ends. The routines append a
 * word to the host's list after their waits, so a test can read from it how far they got. Starting
 * a routine runs it up to its first wait; from there on only frames of 1/60 s, run by hand, move
 * it forward.
 */
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

struct Host : Component {
    TWINRUN_COMPONENT("Test.Host")
public:
    std::vector<std::string> steps;

    Routine GameWait() {
        steps.push_back("begin");
        co_await WaitSeconds(0.5f);
        steps.push_back("game");
    }
    Routine RealWait() {
        co_await WaitRealSeconds(0.5f);
        steps.push_back("real");
    }
    Routine Frames() {
        co_await NextFrame();
        steps.push_back("next");
        co_await EndOfFrame();
        steps.push_back("end");
    }
    Routine Child() {
        co_await WaitSeconds(0.1f);
        steps.push_back("child");
    }
    Routine Parent() {
        // Resumes only when the child has run to its end, so "child" stands before "parent" in the
        // list.
        co_await Child();
        steps.push_back("parent");
    }
};

struct Stepper : Component {
    TWINRUN_COMPONENT("Test.Stepper")
public:
    int steps = 0;
    void OnFixedStep() override { ++steps; }
};

// Starts a routine from its first frame notice that notes the frame it resumes in after each of
// two NextFrame waits.
struct FrameNoter : Component {
    TWINRUN_COMPONENT("Test.FrameNoter")
public:
    std::vector<long long> resumedIn;

    void OnFrame() override {
        // OnFrame comes every frame; without the flag each one would start another routine and mix
        // its frame numbers into the list.
        if (!started) StartRoutine(TwoFrames());
        started = true;
    }
    Routine TwoFrames() {
        co_await NextFrame();
        resumedIn.push_back(Time::FrameCount());
        co_await NextFrame();
        resumedIn.push_back(Time::FrameCount());
    }

private:
    bool started = false;
};

struct RoutineTest : ::testing::Test {
    World world;
    // Declared after the world because its initializer uses it; members are built in the order of
    // declaration.
    Host* host = world.CreateObject("H")->AddComponent<Host>();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1 / 60.f);
    }
};

TEST_F(RoutineTest, StartsAtOnceAndResumesAfterGameSeconds) {
    host->StartRoutine(host->GameWait());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    Frames(29);
    EXPECT_EQ(host->steps.size(), 1u);
    Frames(1);  // 30 frames of 1/60 s make 0.5 s
    EXPECT_EQ(host->steps.back(), "game");
}

TEST_F(RoutineTest, TimeScaleZeroStallsGameWaitsButNotRealWaits) {
    world.GetClock().timeScale = 0;
    host->StartRoutine(host->GameWait());
    host->StartRoutine(host->RealWait());
    // 40 frames are about 0.67 s of real time, enough for the real wait of 0.5 s, while game time
    // stands still.
    Frames(40);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "real"}));
    world.GetClock().timeScale = 1;
    // The game wait has made no progress so far, so it needs its full half second: 31 frames are
    // about 0.52 s.
    Frames(31);
    EXPECT_EQ(host->steps.back(), "game");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    host->StartRoutine(host->Frames());
    EXPECT_TRUE(host->steps.empty());
    Frames(1);
    // Both words come from one frame: NextFrame resumes during it, and EndOfFrame then waits only
    // until the end of that same frame.
    EXPECT_EQ(host->steps, (std::vector<std::string>{"next", "end"}));
}

TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameNeverTheOneItWaitedIn) {
    auto* noter = world.CreateObject("N")->AddComponent<FrameNoter>();
    Frames(1);  // the routine starts and waits in this frame's notices, before routines resume
    const long long first = Time::FrameCount();
    EXPECT_TRUE(noter->resumedIn.empty());
    // One frame more than the routine has waits, to show that nothing further is noted.
    Frames(3);
    EXPECT_EQ(noter->resumedIn, (std::vector<long long>{first + 1, first + 2}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesAfterIt) {
    host->StartRoutine(host->Parent());
    // The child waits 0.1 s, which is 6 frames: after 5 nothing has happened, and 7 leave one to
    // spare.
    Frames(5);
    EXPECT_TRUE(host->steps.empty());
    Frames(2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"child", "parent"}));
}

TEST_F(RoutineTest, StopsThroughHandleDeactivationAndDestruction) {
    RoutineHandle h = host->StartRoutine(host->GameWait());
    host->StopRoutine(h);
    Frames(40);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));

    host->steps.clear();
    host->StartRoutine(host->GameWait());
    host->Owner().SetActive(false);
    // Switching the object on again doesn't bring back the routine that switching it off stopped.
    host->Owner().SetActive(true);
    Frames(40);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));

    host->steps.clear();
    host->StartRoutine(host->GameWait());
    world.Destroy(&host->Owner());
    Frames(40);
    // The host is gone by now, so its list can't be read; the world's own count shows that the
    // routine went with it.
    EXPECT_EQ(world.Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveComponentRefusesToStartARoutine) {
    LogCapture log;
    host->Owner().SetActive(false);
    // The refused start returns a handle that tests false, and the reason goes to the log.
    EXPECT_FALSE(host->StartRoutine(host->GameWait()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Routine couldn't be started on 'H' because the object is inactive"));
}

TEST_F(RoutineTest, FixedStepsCatchUpWithGameTime) {
    auto* s = world.CreateObject("S")->AddComponent<Stepper>();
    Frames(1);  // not started before its first frame: no step yet
    Frames(60);
    EXPECT_EQ(s->steps, 50);  // one second of 0.02 s steps
}

}  // namespace
