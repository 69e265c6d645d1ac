/*
 * Feeds hand-built SDL events to a WindowEvents and reads what became of them from the world's
 * InputSystem and from a component that notes pause and quit. The event tests hand over events
 * first and then run one world frame, and their expectations describe the input as that frame
 * leaves it. The later tests run the whole loop through RunWindow on an offscreen driver and judge
 * it by its exit code, its JSON report and the files it leaves behind. In the sound test a scene
 * component, a slow device opener and the test body share a few globals, because the component is
 * created deep inside the loop.
 */
#include "AppTestSupport.h"

#include "engine/app/Play.h"
#include "engine/app/WindowEvents.h"
#include "engine/audio/Audio.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/SlowDevice.h"

using namespace engine;
using namespace engine::app;

namespace {

// Keeps the notices in the order they came, so a test compares the whole list and a doubled or
// stray notice shows up as well as an absent one.
struct PauseRecorder : Component {
    TWINRUN_COMPONENT("Test.PauseRecorder")
public:
    std::vector<std::string> notices;
    void OnPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
    void OnQuit() override { notices.push_back("quit"); }
};

class WindowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder = world.CreateObject("r")->AddComponent<PauseRecorder>();
        // A window of 540 by 960 with two framebuffer pixels to a window unit in both directions,
        // so the framebuffer is 1080 by 1920. The factor 2 makes a forgotten scaling visible in
        // every expected position.
        events.SetMetrics({540, 960, 2.f, 2.f});
    }
    void Frame() { world.Frame(1 / 60.f); }

    // SDL_Event is a union, so the coordinates have to go into the member that belongs to the
    // type: `motion` for moves, `button` for presses and releases. `button` the argument is
    // ignored for moves.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    // SDL gives finger positions as fractions of the window from its top left corner, not in
    // window units as for the mouse.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event WindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        return e;
    }

    // The order of these members matters: `input` refers to a system owned by `world`, and
    // `events` is built from `input`. Destruction runs the other way round, so the world goes
    // last.
    World world;
    InputSystem& input = world.GetSystem<InputSystem>();
    WindowEvents events{input};
    PauseRecorder* recorder = nullptr;
};

TEST_F(WindowEventsTest, LeftMouseIsThePointerInBottomLeftFramebufferPixels) {
    // The y axis is flipped and then scaled: x = 10 * 2 = 20 and y = (960 - 60) * 2 = 1800.
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 60));
    Frame();
    EXPECT_TRUE(input.PointerPressed());
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_EQ(input.PointerPosition(), Vec2(20, 1800));

    events.Handle(Mouse(SDL_MOUSEMOTION, 100, 960));
    // The right button must not count as a pointer press. The move before it still takes effect: y
    // = 960 is the bottom edge, which becomes 0.
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 960, SDL_BUTTON_RIGHT));
    Frame();
    EXPECT_FALSE(input.PointerPressed());
    EXPECT_EQ(input.PointerPosition(), Vec2(200, 0));

    events.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 960));
    Frame();
    EXPECT_TRUE(input.PointerReleased());
    EXPECT_FALSE(input.PointerHeld());
}

TEST_F(WindowEventsTest, KeysMapByNameAndRepeatsDoNotPressAgain) {
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE));
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_LEFT));
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_F13));  // not a key the engine knows
    Frame();
    EXPECT_TRUE(input.KeyPressed(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Left));
    // The repeat flag is what tells this key-down from a new press: the key stays held, but
    // KeyPressed stays false.
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, true));
    Frame();
    EXPECT_FALSE(input.KeyPressed(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    events.Handle(KeyEvent(SDL_KEYUP, SDLK_SPACE));
    Frame();
    EXPECT_TRUE(input.KeyReleased(Key::Space));
    // Left never got a key-up, so releasing Space must leave it held.
    EXPECT_TRUE(input.KeyHeld(Key::Left));

    EXPECT_EQ(KeyFromSdl(SDLK_q), Key::Q);
    EXPECT_EQ(KeyFromSdl(SDLK_7), Key::Digit7);
    EXPECT_EQ(KeyFromSdl(SDLK_F12), Key::F12);
    // Two physical keys can share one engine key: the keypad's Enter counts as Return, and the
    // right Shift as Shift.
    EXPECT_EQ(KeyFromSdl(SDLK_KP_ENTER), Key::Return);
    EXPECT_EQ(KeyFromSdl(SDLK_RSHIFT), Key::Shift);
}

TEST_F(WindowEventsTest, FingersAreTouchesInFramebufferPixels) {
    // Half of 1080 gives x = 540. A quarter from the top is three quarters from the bottom, so y =
    // 0.75 * 1920 = 1440.
    events.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f));
    Frame();
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].fingerId, 3);
    EXPECT_EQ(input.Touches()[0].position, Vec2(540, 1440));
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    events.Handle(Finger(SDL_FINGERUP, 3, 0.5f, 0.25f));
    Frame();
    // A lifted finger is still listed in the frame that handles its release, with the phase Ended,
    // so game code gets to see the end of the touch.
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
}

TEST_F(WindowEventsTest, MinimisingOrLosingFocusPausesOnceAndReleasesWhatWasHeld) {
    events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5));
    events.Handle(KeyEvent(SDL_KEYDOWN, SDLK_RIGHT));
    // This frame makes the button and the key held before the focus goes. No release event is sent
    // for either afterwards, so the pause itself has to let go of them.
    Frame();
    events.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    events.Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Frame();
    EXPECT_TRUE(events.Paused());
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_FALSE(input.KeyHeld(Key::Right));
    // Lost focus and minimising are separate reasons to pause, and both must be gone before the
    // game resumes. Restoring removes only one of them.
    events.Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Frame();
    EXPECT_TRUE(events.Paused());  // still without focus
    events.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_FALSE(events.Paused());
    // Two reasons to pause and two events to end them still give one notice of each kind.
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"pause", "resume"}));
}

// A browser page that is hidden (another tab, the phone's home screen) is a hidden window.
TEST_F(WindowEventsTest, HidingPausesUntilShownAgain) {
    events.Handle(WindowEvent(SDL_WINDOWEVENT_HIDDEN));
    Frame();
    EXPECT_TRUE(events.Paused());
    events.Handle(WindowEvent(SDL_WINDOWEVENT_SHOWN));
    Frame();
    EXPECT_FALSE(events.Paused());
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"pause", "resume"}));
}

TEST_F(WindowEventsTest, ClosingTheWindowRaisesTheQuitNotice) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    events.Handle(quit);
    Frame();
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(recorder->notices, (std::vector<std::string>{"quit"}));
}

// The window loop itself, on SDL's offscreen video driver (no display needed).
class WindowLoop : public apptest::TempPrefs {};

TEST_F(WindowLoop, RunsFramesInAWindowAndReports) {
    // SDL picks its video driver from the environment when video starts, so this has to be set
    // before RunWindow. The last argument, 1, replaces a value already there.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);  // the window keeps its recordings in the data folder
    PlayOptions options;
    options.frames = 3;
    options.prefsFile = prefs;
    options.size = {64, 96};
    // Four runs, one more than the three recordings that are kept; with three runs the removal of
    // the oldest would never be exercised.
    for (int run = 0; run < 4; ++run) {
        std::ostringstream out, err;
        const auto code = RunWindow(nullptr, options, out, err);
        ASSERT_TRUE(code.has_value()) << err.str();
        EXPECT_EQ(*code, 0) << err.str();
        const auto report = ReportJson::parse(out.str());
        EXPECT_EQ(report["frames"], 3);
        EXPECT_GT(report["seconds"].get<double>(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // recordings are named by the millisecond
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("XDG_DATA_HOME");

    std::vector<std::filesystem::path> kept;
    // XDG_DATA_HOME points at the test's own folder, so only recordings from these four runs are
    // counted.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "twinrun" / "replays"))
        kept.push_back(entry.path());
    EXPECT_EQ(kept.size(), 3u) << "the window keeps its last three runs";
    for (const auto& file : kept) {
        std::ifstream in(file);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first, "# twinrun recording") << file;
    }
}

// Raised by SoundOnStart in each frame and watched by the slow opener, which ties the moment the
// device opens to frames run rather than to time.
testsupport::Tally gWindowFrames;
// The two sounds are locals of the test below; these pointers are good only while its body runs.
const AudioClip* gHeldSound = nullptr;
const AudioClip* gLateSound = nullptr;
bool gOpeningAtStart = false;

// Plays a sound on the first frame, and another once the device is taken over, then quits.
struct SoundOnStart : Component {
    TWINRUN_COMPONENT("Test.SoundOnStart")
public:
    void OnStart() override {
        gOpeningAtStart = Audio::Opening();
        Audio::Play(gHeldSound, 0.5f);
    }
    void OnFrame() override {
        // Counted before the early return below. Frames run while the device is opening are the
        // very ones the opener waits for.
        gWindowFrames.Raise();
        // Nothing more happens until the device is there, and `late_` keeps a frame after the quit
        // request from playing the second sound twice.
        if (Audio::Opening() || late_) return;
        Audio::Play(gLateSound, 1);
        late_ = true;
        Owner().GetWorld().Quit();
    }

private:
    bool late_ = false;
};

// The window's first frames run while its sound device is still opening; what they play is held
// and plays once the device is there.
TEST_F(WindowLoop, FramesRunWhileTheSoundDeviceOpens) {
    const AudioClip held("Sounds/held", 44100, 1, std::vector<std::int16_t>(441000));  // 10 s
    const AudioClip late("Sounds/late", 44100, 1, std::vector<std::int16_t>(100));
    gHeldSound = &held;
    gLateSound = &late;
    testsupport::DeviceNotes notes;
    Audio::SetDeviceOpener(testsupport::SlowOpener(gWindowFrames, 3, notes));  // opens after 3 frames
    const GameEntry game{"test", "TestBoot", [](World& world, const PlayOptions&, std::string*) {
                             // The source answers to "TestBoot" alone, the name the entry above
                             // carries; the two must stay the same.
                             world.SetSceneSource({[](std::string_view scene) { return scene == "TestBoot"; },
                                                   [](World& w, Scene&) {
                                                       w.CreateObject("user")->AddComponent<SoundOnStart>();
                                                       return true;
                                                   }});
                             return true;
                         }};
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    PlayOptions options;
    options.frames = 600;  // a bound: the component quits once the device is taken over
    options.prefsFile = prefs;
    options.size = {64, 96};
    std::ostringstream out, err;
    const auto code = RunWindow(&game, options, out, err);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("XDG_DATA_HOME");
    // Takes the slow opener out again before `notes`, which it was given to write to, goes out of
    // scope.
    Audio::SetDeviceOpener({});

    ASSERT_TRUE(code.has_value()) << err.str();
    EXPECT_EQ(*code, 0) << err.str();
    EXPECT_TRUE(gOpeningAtStart);
    // Had the loop blocked until the device was open, no frames would have been counted and the
    // opener would have given up.
    EXPECT_FALSE(notes.gaveUp) << "the window waited for its sound device";
    using Plays = std::vector<std::pair<std::string, float>>;
    // The held sound comes first and keeps the volume it was asked for, 0.5, although it reached
    // the device later than it was played.
    EXPECT_EQ(notes.plays, (Plays{{"Sounds/held", 0.5f}, {"Sounds/late", 1}}));
    EXPECT_TRUE(notes.closed);
    const auto report = ReportJson::parse(out.str());
    // Fewer frames than the bound means that the component's Quit ended the loop, not the frame
    // limit.
    EXPECT_LT(report["frames"].get<int>(), 600);
    EXPECT_EQ(report["platform"]["sounds"]["count"], 2);
}

}  // namespace
