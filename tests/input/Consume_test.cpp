// Input filters and consumed input: what an overlay takes never reaches the game.
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// One frame of input as a component reads it. The defaulted comparison covers each field and
// compares delta exactly, so the scripts use whole-number positions.
struct Consumed {
    bool held, pressed, released, overUi;
    Vec2 delta;
    bool spaceHeld, spacePressed, spaceReleased;
    std::size_t touches;
    friend bool operator==(const Consumed&, const Consumed&) = default;
};

// Lets gtest print a readable frame when a comparison fails; each flag shows as 0 or 1, so
// "pointer 110" means held and pressed but not released.
std::ostream& operator<<(std::ostream& os, const Consumed& s) {
    return os << "{pointer " << s.held << s.pressed << s.released << " overUi " << s.overUi << " delta " << s.delta.x
              << "," << s.delta.y << " space " << s.spaceHeld << s.spacePressed << s.spaceReleased << " touches "
              << s.touches << "}";
}

struct ConsumeProbe : Component {
    TWINRUN_COMPONENT("Test.ConsumeProbe")
public:
    std::vector<Consumed> frames;
    std::vector<std::string> notices;
    // Reads input during the component step, after the filters have run, so a snapshot shows what
    // the filter left over.
    void OnFrame() override {
        frames.push_back({Input::PointerHeld(), Input::PointerPressed(), Input::PointerReleased(),
                          Input::PointerOverUi(), Input::PointerDelta(), Input::KeyHeld(Key::Space),
                          Input::KeyPressed(Key::Space), Input::KeyReleased(Key::Space),
                          static_cast<std::size_t>(Input::TouchCount())});
    }
    void OnPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
};

// Plays a script frame by frame; `consume(frame, input)` is the filter.
class ConsumedInput : public ::testing::Test {
protected:
    void SetUp() override {
        probe = world.CreateObject("probe")->AddComponent<ConsumeProbe>();
        // With this answer, overUi is true in every frame whose pointer isn't consumed. A false in
        // the expected data therefore marks consumption and has nothing to do with where the
        // pointer is.
        InputSystem::SetOverUiTest([](World&, Vec2) { return true; });  // the whole screen is UI
    }
    // The test function is installed through a static call and would otherwise stay in place for
    // later tests.
    void TearDown() override { InputSystem::SetOverUiTest(nullptr); }

    void Play(std::string_view text, int frames, std::function<void(long long frame, InputSystem&)> consume) {
        std::string error;
        auto parsed = InputScript::Parse(text, &error);
        // A failed ASSERT only leaves this helper, so the calling test goes on with no frames
        // recorded and fails at its own checks.
        ASSERT_TRUE(parsed) << error;
        script = std::move(*parsed);
        InputSystem& input = world.GetSystem<InputSystem>();
        // The lambda refers to the local parameter, so the filter has to be removed before Play
        // returns.
        const int id = input.AddFilter([&](InputSystem& in) { consume(world.GetClock().frameCount, in); });
        InputScriptPlayer player(script);
        for (int i = 0; i < frames; ++i) {
            // Fed one ahead because Frame advances the clock: events for frame 1 are queued while
            // the count is still 0, and the filter then sees 1.
            player.Feed(input, world.GetClock().frameCount + 1);
            world.Frame(1 / 60.f);
        }
        input.RemoveFilter(id);
    }

    World world;
    ConsumeProbe* probe = nullptr;
    InputScript script;
};

constexpr Consumed kIdle{false, false, false, false, {0, 0}, false, false, false, 0};

TEST_F(ConsumedInput, AConsumedPressStaysConsumedUntilReleasedAndTheNextPressComesThrough) {
    // The filter takes the press of frame 2 only; the hold and its release stay with it.
    Play("2 down 100 100\n3 move 120 100\n4 up\n5 down 50 50\n6 move 60 50\n7 up\n", 7,
         [](long long frame, InputSystem& in) {
             if (frame == 2) {
                 EXPECT_TRUE(in.PointerPressed());  // the filter sees the frame's events first
                 in.ConsumePointer();
             }
         });
    // The position is tracked even while the pointer is consumed: the hidden move ends at 120,100,
    // so the new press at 50,50 reports a delta of -70,-50, and the move to 60,50 then reports
    // 10,0.
    const std::vector<Consumed> expected = {
        {false, false, false, true, {0, 0}, false, false, false, 0},
        kIdle,
        kIdle,
        {false, false, false, true, {0, 0}, false, false, false, 0},  // the release is swallowed
        {true, true, false, true, {-70, -50}, false, false, false, 0},
        {true, false, false, true, {10, 0}, false, false, false, 0},
        {false, false, true, true, {0, 0}, false, false, false, 0},
    };
    EXPECT_EQ(probe->frames, expected);
}

TEST_F(ConsumedInput, ConsumingEverythingHoldsBackKeysTouchesAndTapsButNotPause) {
    std::vector<std::string> tapped;
    InputSystem::SetTapHandler([&](World&, std::string_view path) {
        tapped.emplace_back(path);
        return TapResult{true, {}};
    });
    LogCapture log;
    // Frames 2 and 3 are covered; what is held then stays held back until it is let go.
    Play(
        "1 hold space\n1 down 10 10\n2 pause\n2 tap Home/Canvas/Play\n3 resume\n4 release space\n4 up\n"
        "5 press space\n5 tap Home/Canvas/Play\n",
        5, [](long long frame, InputSystem& in) {
            if (frame == 2 || frame == 3) in.ConsumeAll();
            // The flag covers just the frame in which ConsumeAll was called, although keys and
            // pointers held at that time stay hidden for longer.
            EXPECT_EQ(in.AllConsumed(), frame == 2 || frame == 3);
        });
    // Cleared before the assertions, since a failed ASSERT leaves the test at once and the handler
    // refers to the local list.
    InputSystem::SetTapHandler(nullptr);
    ASSERT_EQ(probe->frames.size(), 5u);
    // The first delta is 10,10 because the pointer starts at the origin.
    EXPECT_EQ(probe->frames[0], (Consumed{true, true, false, true, {10, 10}, true, true, false, 0}));
    EXPECT_EQ(probe->frames[1], kIdle);
    EXPECT_EQ(probe->frames[2], kIdle);
    EXPECT_EQ(probe->frames[3],
              (Consumed{false, false, false, true, {0, 0}, false, false, false, 0}));  // releases swallowed
    // Space was let go in frame 4, so this press is a new one and comes through.
    EXPECT_EQ(probe->frames[4], (Consumed{false, false, false, true, {0, 0}, true, true, false, 0}));
    // Pause arrived in frame 2, which was fully consumed.
    EXPECT_EQ(probe->notices, (std::vector<std::string>{"pause", "resume"}));
    // Of the two scripted taps only the one in frame 5 reaches the handler; the one in frame 2 is
    // reported as failed without asking it.
    EXPECT_EQ(tapped, (std::vector<std::string>{"Home/Canvas/Play"}));
    EXPECT_EQ(world.GetSystem<InputSystem>().FailedTaps(), 1);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "Input script line 4: tap Home/Canvas/Play failed: the input is taken by a full-screen overlay"));
}

class ConsumedTouches : public ::testing::Test {
protected:
    // Only queues the event; it is applied by the next world.Frame, so events sent between two
    // frames count as simultaneous.
    void Send(InputEvent::Kind kind, int finger) {
        InputEvent e;
        e.kind = kind;
        e.fingerId = finger;
        input.Enqueue(e);
    }
    std::vector<int> Fingers() const {
        std::vector<int> out;
        for (const Touch& t : input.Touches()) out.push_back(t.fingerId);
        return out;
    }
    World world;
    // Bound from world, so it has to be declared after it.
    InputSystem& input = world.GetSystem<InputSystem>();
};

TEST_F(ConsumedTouches, TouchesDownWhenConsumedStayHiddenUntilTheyEnd) {
    using K = InputEvent::Kind;
    bool consume = true;
    // The filter stays installed for the whole test and the flag switches it on and off.
    input.AddFilter([&](InputSystem& in) {
        if (consume) in.ConsumeAll();
    });
    Send(K::TouchDown, 1);
    world.Frame(1 / 60.f);
    EXPECT_TRUE(Fingers().empty());

    consume = false;
    // Finger 1 went down in a consumed frame, so its move stays hidden even though the filter no
    // longer takes anything.
    Send(K::TouchMove, 1);
    Send(K::TouchDown, 2);
    world.Frame(1 / 60.f);
    EXPECT_EQ(Fingers(), (std::vector<int>{2}));  // finger 1 is still the overlay's

    Send(K::TouchUp, 1);
    world.Frame(1 / 60.f);
    // The end of finger 1 isn't reported either, as there would be an Ended phase for a touch that
    // the game never saw begin.
    EXPECT_EQ(Fingers(), (std::vector<int>{2}));
    Send(K::TouchDown, 1);
    world.Frame(1 / 60.f);
    // With the old touch over, the same finger number starts afresh and is listed after finger 2.
    ASSERT_EQ(Fingers(), (std::vector<int>{2, 1}));
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Began);
}

TEST_F(ConsumedTouches, FiltersRunInTheOrderAddedUntilRemoved) {
    std::vector<int> runs;
    const int first = input.AddFilter([&](InputSystem&) { runs.push_back(1); });
    input.AddFilter([&](InputSystem&) { runs.push_back(2); });
    world.Frame(1 / 60.f);
    input.RemoveFilter(first);
    world.Frame(1 / 60.f);
    // The first frame adds 1 and 2; after the removal the second frame adds only 2.
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 2}));
}

}  // namespace
