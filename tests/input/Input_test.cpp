/*
 * Drives a world frame by frame with scripted or directly queued input and checks what components
 * and callers read from it. Scripts go through a player that feeds each frame's events before the
 * world runs it, and a probe component records a snapshot per frame. Taps and the over-UI question
 * are passed to handlers installed statically, so a test that installs one clears it again. The
 * touch tests queue events themselves and follow a finger from its start until it disappears.
 */
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// What one frame's components saw.
struct Seen {
    bool held, pressed, released;
    Vec2 position;
    bool spaceHeld, spacePressed, spaceReleased;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// Used by gtest to print frames when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{held " << s.held << " pressed " << s.pressed << " released " << s.released << " at " << s.position.x
              << "," << s.position.y << " space " << s.spaceHeld << s.spacePressed << s.spaceReleased << "}";
}

struct Probe : Component {
    TWINRUN_COMPONENT("Test.InputProbe")
public:
    std::vector<Seen> frames;
    std::vector<std::string> notices;
    // One snapshot is added per frame, so index i holds frame i + 1.
    void OnFrame() override {
        frames.push_back({Input::PointerHeld(), Input::PointerPressed(), Input::PointerReleased(),
                          Input::PointerPosition(), Input::KeyHeld(Key::Space), Input::KeyPressed(Key::Space),
                          Input::KeyReleased(Key::Space)});
    }
    void OnPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
    // Records the frame number as well, so a test can tell that the quit arrived in the frame it
    // was scripted for.
    void OnQuit() override { notices.push_back("quit@" + std::to_string(Time::FrameCount())); }
};

class ScriptedInput : public ::testing::Test {
protected:
    void SetUp() override { probe = world.CreateObject("probe")->AddComponent<Probe>(); }

    void Play(std::string_view text, int frames) {
        std::string error;
        auto parsed = InputScript::Parse(text, &error);
        ASSERT_TRUE(parsed) << error;
        // Kept in a member so that it outlives the player built on it.
        script = std::move(*parsed);
        InputScriptPlayer player(script);
        // The frame count is an upper limit; a scripted quit ends the loop earlier.
        for (int i = 0; i < frames && !world.QuitRequested(); ++i) {
            // The clock moves on inside Frame, so the events needed now are those of the next
            // number.
            player.Feed(world.GetSystem<InputSystem>(), world.GetClock().frameCount + 1);
            world.Frame(1 / 60.f);
        }
    }

    World world;
    Probe* probe = nullptr;
    InputScript script;
};

TEST_F(ScriptedInput, PointerHeldPressedAndReleasedFollowTheScriptFrameByFrame) {
    Play("2 down 100 200\n3 move 110 190\n5 up\n", 6);
    const Vec2 start{100, 200}, moved{110, 190};
    // Pressed and released are each true for one frame, while held spans frames 2 to 4. Frame 4
    // has no script line and simply keeps its state, and the position stays at 110,190 after the
    // release.
    const std::vector<Seen> expected = {
        {false, false, false, {0, 0}, false, false, false}, {true, true, false, start, false, false, false},
        {true, false, false, moved, false, false, false},   {true, false, false, moved, false, false, false},
        {false, false, true, moved, false, false, false},   {false, false, false, moved, false, false, false},
    };
    EXPECT_EQ(probe->frames, expected);
}

TEST_F(ScriptedInput, PressIsOneFrameHoldLastsUntilRelease) {
    Play("1 press space\n3 hold space\n6 release space\n", 7);
    std::vector<bool> held, pressed, released;
    for (const Seen& s : probe->frames) {
        held.push_back(s.spaceHeld);
        pressed.push_back(s.spacePressed);
        released.push_back(s.spaceReleased);
    }
    // The press of frame 1 is let go by itself in frame 2, whereas the hold of frame 3 lasts
    // through 5 and ends with the release in 6.
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, true, true, false, false}));
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, true, false, false, false, false}));
    EXPECT_EQ(released, (std::vector<bool>{false, true, false, false, false, true, false}));
}

TEST_F(ScriptedInput, DownAndUpInOneFrameArePressedAndReleasedButNotHeld) {
    Play("1 down 5 5\n1 up\n", 2);
    ASSERT_EQ(probe->frames.size(), 2u);
    // Held describes the state after all of the frame's events, while pressed and released record
    // that something happened. Code that only looks at held would miss this click.
    EXPECT_EQ(probe->frames[0], (Seen{false, true, true, {5, 5}, false, false, false}));
    EXPECT_EQ(probe->frames[1], (Seen{false, false, false, {5, 5}, false, false, false}));
}

TEST_F(ScriptedInput, PauseResumeAndQuitReachComponentsInTheirFrame) {
    Play("2 pause\n3 resume\n4 quit\n", 100);
    EXPECT_EQ(probe->notices, (std::vector<std::string>{"pause", "resume", "quit@4"}));
    // Play was allowed 100 frames but stopped after the quit in frame 4.
    EXPECT_EQ(world.GetClock().frameCount, 4);
}

TEST_F(ScriptedInput, TapGoesToTheHandlerAndFailuresAreLogged) {
    std::vector<std::string> tapped;
    InputSystem::SetTapHandler([&](World&, std::string_view path) {
        tapped.emplace_back(path);
        // The second part of the result is the reason for a failure, which ends up in the log
        // message.
        return path == "Home/Canvas/Play" ? TapResult{true, {}} : TapResult{false, "no such button"};
    });
    LogCapture log;
    Play("1 tap Home/Canvas/Play\n2 tap Home/Canvas/Nope\n", 3);
    // Cleared before the checks, as the handler refers to the local list and would outlive the
    // test.
    InputSystem::SetTapHandler(nullptr);
    EXPECT_EQ(tapped, (std::vector<std::string>{"Home/Canvas/Play", "Home/Canvas/Nope"}));
    EXPECT_EQ(world.GetSystem<InputSystem>().FailedTaps(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Input script line 2: tap Home/Canvas/Nope failed: no such button"));
}

TEST_F(ScriptedInput, TapWithoutAHandlerFails) {
    LogCapture log;
    Play("# no handler\n3 tap A/B\n", 3);
    EXPECT_EQ(world.GetSystem<InputSystem>().FailedTaps(), 1);
    // The message gives the line in the script, 2 because the comment line counts, and not the
    // frame, which is 3.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Input script line 2: tap A/B failed: no tap handler is registered"));
}

// The number only makes each instantiation a separate type, so that each one is a system of its
// own.
template <int N>
struct LateSystem : System {
    explicit LateSystem(World&) {}
    void OnInput() override { ++inputs; }
    int inputs = 0;
};

TEST_F(ScriptedInput, ATapHandlerMayBringUpNewSystems) {
    // The UI's handler creates its system on first use, while the input step is running.
    InputSystem::SetTapHandler([](World& w, std::string_view) {
        // Each GetSystem call creates a system while the world is in the middle of its input pass,
        // so that pass must cope with its systems growing in number as it runs.
        w.GetSystem<LateSystem<1>>();
        w.GetSystem<LateSystem<2>>();
        w.GetSystem<LateSystem<3>>();
        return TapResult{true, {}};
    });
    Play("1 tap A/B\n", 1);
    InputSystem::SetTapHandler(nullptr);
    // Systems that come up during a pass take part in the rest of it.
    ASSERT_NE(world.FindSystem<LateSystem<3>>(), nullptr);
    // Uses FindSystem because GetSystem would create the system and hide a failure. One input call
    // means it joined the pass that was already running, since only one frame was played.
    EXPECT_EQ(world.FindSystem<LateSystem<3>>()->inputs, 1);
}

class Touches : public ::testing::Test {
protected:
    // The event waits in the queue until the next world.Frame applies it.
    void Send(InputEvent::Kind kind, int finger, Vec2 at) {
        InputEvent e;
        e.kind = kind;
        e.fingerId = finger;
        e.position = at;
        input.Enqueue(e);
    }
    std::vector<TouchPhase> Phases() const {
        std::vector<TouchPhase> out;
        for (const Touch& t : input.Touches()) out.push_back(t.phase);
        return out;
    }
    World world;
    // Declared after world because it is taken from it.
    InputSystem& input = world.GetSystem<InputSystem>();
};

TEST_F(Touches, PhasesGoBeganMovedStationaryEndedThenTheTouchIsGone) {
    using enum TouchPhase;
    using K = InputEvent::Kind;
    Send(K::TouchDown, 7, {10, 10});
    world.Frame(1 / 60.f);
    EXPECT_EQ(Phases(), (std::vector{Began}));

    Send(K::TouchDown, 9, {50, 50});
    Send(K::TouchMove, 7, {12, 15});
    Send(K::TouchMove, 7, {14, 20});
    world.Frame(1 / 60.f);
    // Touches stay in the order they began, so finger 7 comes before finger 9.
    EXPECT_EQ(Phases(), (std::vector{Moved, Began}));
    ASSERT_NE(input.FindTouch(7), nullptr);
    EXPECT_EQ(input.FindTouch(7)->position, Vec2(14, 20));
    // Two moves in one frame add up: from 10,10 by way of 12,15 to 14,20 gives 4,10, measured from
    // the position of the previous frame.
    EXPECT_EQ(input.FindTouch(7)->delta, Vec2(4, 10));

    Send(K::TouchUp, 7, {14, 20});
    world.Frame(1 / 60.f);
    // A lifted finger is still listed for one frame as Ended, so that components can react to it;
    // finger 9 sent nothing and becomes Stationary.
    EXPECT_EQ(Phases(), (std::vector{Ended, Stationary}));
    EXPECT_EQ(input.FindTouch(9)->delta, Vec2(0, 0));

    world.Frame(1 / 60.f);
    EXPECT_EQ(Phases(), (std::vector{Stationary}));
    // A frame later the touch is gone, so a pointer from FindTouch shouldn't be kept across
    // frames.
    EXPECT_EQ(input.FindTouch(7), nullptr);
    EXPECT_EQ(input.Touches()[0].fingerId, 9);
}

TEST_F(Touches, MovesOfUnknownFingersAndTouchesBeyondTheLimitAreIgnored) {
    using K = InputEvent::Kind;
    // Neither finger 3 nor finger 4 has gone down, so the move and the up have no touch to act on
    // and must not create one.
    Send(K::TouchMove, 3, {1, 1});
    Send(K::TouchUp, 4, {1, 1});
    // Sends three more fingers than the limit; the list has to stop at kMaxTouches.
    for (int f = 0; f < static_cast<int>(InputSystem::kMaxTouches) + 3; ++f) Send(K::TouchDown, 100 + f, {0, 0});
    world.Frame(1 / 60.f);
    EXPECT_EQ(input.Touches().size(), InputSystem::kMaxTouches);
    EXPECT_EQ(input.FindTouch(3), nullptr);
}

TEST_F(Touches, OverUiAsksTheInstalledTest) {
    // Without an installed test, no point counts as being over the UI.
    EXPECT_FALSE(input.IsOverUi({5, 5}));
    InputSystem::SetOverUiTest([](World&, Vec2 p) { return p.y < 100; });
    EXPECT_TRUE(input.IsOverUi({5, 5}));
    EXPECT_FALSE(input.IsOverUi({5, 500}));
    InputSystem::SetOverUiTest(nullptr);
}

}  // namespace
