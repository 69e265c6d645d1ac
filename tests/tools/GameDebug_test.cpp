/*
 * Drives the in-game debug component through its text helpers, its level stepping, its overlay and
 * its screenshot routine. The plain tests step a bare world with a stub scene source, the overlay
 * tests draw and click in an off-screen GL context, and the last one plays a headless blob run.
 * They share process-wide state: the profile, the open preferences store, the screenshot folder
 * and the component's static flags. So the tests that build a world themselves reset the
 * singletons and open a store of their own first, and afterwards drop the world before they reset,
 * close and delete.
 */
#include "tools/GameDebug.h"

#include "app/RegisterGames.h"
#include "support/HeadlessGameRun.h"

#include "services/AdsMediator.h"

#include "engine/platform/Ads.h"

#include "engine/app/Recording.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Capture.h"
#include "engine/gl/Context.h"
#include "engine/gl/RenderSystem.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;

namespace {

// The number is padded to three digits, so 7 becomes 007 and 123 stays as it is. The expected
// folder is the default one, which is why tests that redirect it set "Screenshots" again at their
// end.
TEST(GameDebugTest, ScreenshotsAreNamedByTheLevelInThreeDigits) {
    EXPECT_EQ(tools::LevelScreenshotPath(7), std::filesystem::path("Screenshots/level_007.png"));
    EXPECT_EQ(tools::LevelScreenshotPath(123), std::filesystem::path("Screenshots/level_123.png"));
}

// 1/60 s is 16.67 ms, rounded to one decimal. A frame time of zero has to read as 0 fps, not as
// the result of a division by zero.
TEST(GameDebugTest, FrameTimeReadsInMillisecondsAndFramesPerSecond) {
    char buffer[64];
    EXPECT_EQ(tools::FrameTimeText(1 / 60.f, buffer), "16.7 ms (60 fps)");
    EXPECT_EQ(tools::FrameTimeText(0, buffer), "0.0 ms (0 fps)");
}

TEST(GameDebugTest, FrameTimeIsSmoothedOnRealTimeAndPrevStopsAtLevelOne) {
    framework::ResetSingletons();
    // The process id in the name keeps test processes running side by side out of each other's
    // store.
    const auto prefs =
        std::filesystem::temp_directory_path() / ("twinrun-debug-" + std::to_string(getpid()) + ".sqlite");
    Preferences::Instance().Open(prefs);
    {
        // Scoped so that the world and its component are gone before the singletons are reset and
        // the store is closed.
        World world;
        // Both callbacks just answer true, so whatever scene name is asked for loads as an empty
        // scene and no content is needed.
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        auto* debug = world.CreateObject("Debug")->AddComponent<tools::JellomoGameDebug>();
        world.GetClock().timeScale = 0;
        world.Frame(0.1f);
        // Each frame moves the value a tenth of the way to the real frame time: 0 + (0.1 - 0) *
        // 0.1 = 0.01, then 0.01 + (0.1 - 0.01) * 0.1 = 0.019.
        EXPECT_NEAR(debug->deltaTime, 0.01f, 1e-6f);  // a tenth of the way, game time frozen or not
        world.Frame(0.1f);
        EXPECT_NEAR(debug->deltaTime, 0.019f, 1e-6f);
        ASSERT_EQ(Profile::Instance()->Level(), 1);
        debug->StepLevel(1);
        EXPECT_EQ(Profile::Instance()->Level(), 2);
        // Two steps back from level 2: the first reaches 1, the second has to be held there.
        debug->StepLevel(-1);
        debug->StepLevel(-1);
        EXPECT_EQ(Profile::Instance()->Level(), 1) << "levels count from 1";
        EXPECT_TRUE(Profile::Instance()->NeedSave());
    }
    framework::ResetSingletons();
    Preferences::Instance().Close();
    std::filesystem::remove(prefs);
}

TEST(GameDebugTest, F1ShowsTheOverlayAndTheScreenshotRoutineStartsOnceTheHomeScreenIsOpen) {
    framework::ResetSingletons();
    const auto dir = std::filesystem::temp_directory_path() / ("twinrun-debug-home-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Preferences::Instance().Open(dir / "prefs.sqlite");
    tools::SetScreenshotFolder(dir);
    {
        World world;
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        auto* debug = world.CreateObject("Debug")->AddComponent<tools::JellomoGameDebug>();
        // Press, release, press again, with a frame after each: the first press shows the overlay
        // and the second hides it. The flag is static, so the test also leaves it off for those
        // that follow.
        InputEvent f1;
        f1.kind = InputEvent::Kind::KeyDown;
        f1.key = Key::F1;
        world.GetSystem<InputSystem>().Enqueue(f1);
        world.Frame(1 / 60.f);
        EXPECT_TRUE(tools::JellomoGameDebug::shown);
        f1.kind = InputEvent::Kind::KeyUp;
        world.GetSystem<InputSystem>().Enqueue(f1);
        world.Frame(1 / 60.f);
        f1.kind = InputEvent::Kind::KeyDown;
        world.GetSystem<InputSystem>().Enqueue(f1);
        world.Frame(1 / 60.f);
        EXPECT_FALSE(tools::JellomoGameDebug::shown);

        // The routine gets a full second of frames to go wrong in. Its progress is read from the
        // level, which it raises once it is done with the current one.
        debug->StartRoutine(debug->IEAutoScreenshot());
        for (int i = 0; i < 60; ++i) world.Frame(1 / 60.f);
        EXPECT_EQ(Profile::Instance()->Level(), 1);  // no home screen yet: nothing captured
        // Additive, because a single load would take the Debug object and its running routine away
        // with the old scene.
        world.LoadScene("HomeJM", LoadMode::Additive);
        for (int i = 0; i < 40; ++i) world.Frame(1 / 60.f);
        EXPECT_EQ(Profile::Instance()->Level(), 2);
    }
    tools::SetScreenshotFolder("Screenshots");
    framework::ResetSingletons();
    Preferences::Instance().Close();
    std::filesystem::remove_all(dir);
}

TEST(GameDebugTest, TheAutoScreenshotSettingStartsTheRoutine) {
    framework::ResetSingletons();
    const auto dir = std::filesystem::temp_directory_path() / ("twinrun-debug-auto-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Preferences::Instance().Open(dir / "prefs.sqlite");
    tools::SetScreenshotFolder(dir);
    {
        World world;
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        // The object is held under construction until the setting is made, so the component
        // already sees autoScreenshot as true when it starts.
        SceneObject* root = world.BeginConstruction("Debug");
        root->AddComponent<tools::StiltanoGameDebug>()->autoScreenshot = true;
        world.EndConstruction(*root);
        // For this component "Main" is the scene that sets the routine going, where the other one
        // waits for "HomeJM"; the level it raises is in the Stiltano profile.
        world.LoadScene("Main", LoadMode::Additive);
        for (int i = 0; i < 45; ++i) world.Frame(1 / 60.f);
        EXPECT_EQ(Stiltano::Profile::Instance()->Level(), 2);
    }
    tools::SetScreenshotFolder("Screenshots");
    framework::ResetSingletons();
    Preferences::Instance().Close();
    std::filesystem::remove_all(dir);
}

// ---- the overlay drawn into an off-screen GL context

struct GameDebugOverlayTest : ::testing::Test {
    static constexpr int kWidth = 540, kHeight = 960;
    void SetUp() override {
        std::string error;
        context = gl::OffscreenContext::Create(kWidth, kHeight, error);
        // A skip leaves SetUp here and the test body doesn't run, but TearDown still does, with no
        // world, no context and an empty dir.
        if (!context) GTEST_SKIP() << "no off-screen GL context: " << error;
        Screen::SetSize(kWidth, kHeight);
        framework::ResetSingletons();
        dir = std::filesystem::temp_directory_path() / ("twinrun-debug-gl-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        Preferences::Instance().Open(dir / "prefs.sqlite");
        world = std::make_unique<World>();
        world->SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        // Notes single loads by name, so a test can tell how often a button reloaded the gameplay
        // scene; additive loads are passed over.
        world->sceneLoaded.Subscribe([this](Scene& s, LoadMode mode) {
            if (mode == LoadMode::Single) reloads.push_back(s.Name());
        });
        world->GetSystem<InputSystem>();
        world->GetSystem<gl::RenderSystem>();
    }
    void TearDown() override {
        // The world goes first, while the GL context its render system draws with is still alive;
        // the context is dropped after it.
        world.reset();
        framework::ResetSingletons();
        Preferences::Instance().Close();
        context.reset();
        std::filesystem::remove_all(dir);
    }
    void Frame() { world->Frame(1 / 60.f); }
    // Runs a frame after each event, so two events never fall into the same one.
    void Queue(InputEvent::Kind kind, Vec2 position) {
        InputEvent e;
        e.kind = kind;
        e.position = position;
        world->GetSystem<InputSystem>().Enqueue(e);
        Frame();
    }
    // A click at a screen point (origin bottom-left), the way the GUI sees one.
    void Click(Vec2 p) {
        // The pointer rests on the point for two frames before the press, and the button stays
        // down for one more frame before the release. The frames at the end leave time for what
        // the click set off, such as a scene reload.
        Queue(InputEvent::Kind::PointerMove, p);
        Queue(InputEvent::Kind::PointerMove, p);
        Queue(InputEvent::Kind::PointerDown, p);
        Frame();
        Queue(InputEvent::Kind::PointerUp, p);
        for (int i = 0; i < 3; ++i) Frame();
    }
    // Pixels in rows [top0, top1) counted from the top edge, x < 270, of the readout's blue.
    static int Blue(const engine::Image& image, int top0, int top1, float from, float to = 1) {
        int n = 0;
        for (int y = top0; y < top1; ++y)
            for (int x = 0; x < kWidth / 2; ++x) {
                const Color c = image.At(x, y);
                // Counts a pixel when red and green are nearly nil and blue lies in the range. The
                // readout's 0.5 falls within 0.4 to 0.55, while a full blue of 1 would show up in
                // a count from 0.6.
                n += c.b >= from && c.b <= to && c.r < 0.1f && c.g < 0.1f;
            }
        return n;
    }

    std::unique_ptr<gl::OffscreenContext> context;
    std::filesystem::path dir;
    std::unique_ptr<World> world;
    std::vector<std::string> reloads;
};

TEST_F(GameDebugOverlayTest, TheReadoutSitsInTheTopStripAndTheCornerButtonsStepTheLevel) {
    SceneObject* object = world->CreateObject("Debug");
    world->MarkPersistent(*object);  // the buttons reload the gameplay scene
    auto* debug = object->AddComponent<tools::JellomoGameDebug>();
    debug->debug = true;
    Profile::Instance()->SetLevel(5);
    for (int i = 0; i < 3; ++i) Frame();
    const engine::Image shot = gl::ReadPixels();
    const int strip = kHeight * 2 / 100;  // 19 px, the font size too
    EXPECT_GT(Blue(shot, 0, strip, 0.4f, 0.55f), 5) << "the frame time in half blue (0, 0, 0.5) at the top left";
    EXPECT_EQ(Blue(shot, 0, strip, 0.6f), 0) << "nothing brighter";
    // Starts two pixels under the strip to leave room for its edge, and takes blue from 0.25 up so
    // that faint glyph edges count too.
    EXPECT_EQ(Blue(shot, strip + 2, 80, 0.25f), 0) << "nothing of it below its strip";

    Click({kWidth - 75.f, 35});  // "Next", bottom right
    EXPECT_EQ(Profile::Instance()->Level(), 6);
    Click({75, 35});  // "Prev", bottom left
    EXPECT_EQ(Profile::Instance()->Level(), 5);
    Click({kWidth / 2.f, 35});  // between them: nothing
    EXPECT_EQ(Profile::Instance()->Level(), 5);
    // One reload for each of the two steps; the click between the buttons added none.
    EXPECT_EQ(reloads, (std::vector<std::string>{"GameplayJM", "GameplayJM"}));

    // With a 50-px banner at the bottom the buttons stand on it: a click on the banner misses them.
    Screen::SetBottomInset(50);
    // 25 px up lies inside the 50-px banner. The next click, at 85, is the earlier height of 35
    // raised by those 50.
    Click({kWidth - 75.f, 25});
    EXPECT_EQ(Profile::Instance()->Level(), 5);
    Click({kWidth - 75.f, 85});
    EXPECT_EQ(Profile::Instance()->Level(), 6);
    Click({75, 115});
    EXPECT_EQ(Profile::Instance()->Level(), 5);
    // The inset belongs to the process-wide Screen, so it is put back for the tests that follow.
    Screen::SetBottomInset(0);
}

TEST_F(GameDebugOverlayTest, SaveReplayCopiesTheRunsRecordingBesideTheScreenshots) {
    SceneObject* object = world->CreateObject("Debug");
    object->AddComponent<tools::JellomoGameDebug>()->debug = true;
    // The "shots" folder doesn't exist yet; saving a replay has to create it.
    tools::SetScreenshotFolder(dir / "shots");
    // The height is 115: a 70-px button row, a gap of 10 and half of the next row.
    const Vec2 save{kWidth / 2.f, 70 + 10 + 35};  // centred, a row above Prev and Next
    engine::LogCapture log;

    // With no current recorder the click must leave an error in the log and no file, and it uses
    // up no number: the first real save below is still 001.
    Click(save);
    EXPECT_FALSE(std::filesystem::exists(dir / "shots" / "replay_001.txt")) << "nothing is recorded";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Replay not saved: this run isn't being recorded"));

    engine::app::RunRecorder recorder("blob", true, 7, engine::app::ReportJson::object());
    engine::app::SetCurrentRecorder(&recorder);
    Click(save);
    Click(save);
    // The recorder is a local that was registered by address, so it is taken out again before it
    // goes out of scope.
    engine::app::SetCurrentRecorder(nullptr);
    tools::SetScreenshotFolder("Screenshots");
    // Two clicks give two numbered files, so a second save doesn't overwrite the first. The two
    // header lines are enough to show that each holds this recorder's run.
    for (const char* name : {"replay_001.txt", "replay_002.txt"}) {
        std::ifstream in(dir / "shots" / name);
        std::string first, game;
        std::getline(in, first);
        std::getline(in, game);
        EXPECT_EQ(first, "# twinrun recording") << name;
        EXPECT_EQ(game, "# game blob") << name;
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Replay saved to " + (dir / "shots" / "replay_002.txt").string()));
}

// ---- the screenshot routine in a headless blob run

struct ScreenshotRunTest : HeadlessGameRun {
    // The folder and the every-level flag are static settings, made before the run starts and
    // undone in the destructor so that later tests don't capture anything.
    ScreenshotRunTest() {
        twinrun::RegisterGames();
        tools::SetScreenshotFolder(dir);
        tools::JellomoGameDebug::screenshotEveryLevel = true;
        options.level = 3;
    }
    ~ScreenshotRunTest() override {
        tools::JellomoGameDebug::screenshotEveryLevel = false;
        tools::SetScreenshotFolder("Screenshots");
    }
};

TEST_F(ScreenshotRunTest, TheRunStartsAndHalfASecondLaterItsLevelIsCapturedAndTheNextLoads) {
    options.frames = 25;  // the home screen opens, the run starts; not yet half a second
    app::ReportJson report = Run();
    EXPECT_EQ(report["blob"]["state"], "Play") << report.dump();
    EXPECT_EQ(report["profile"]["level"], 3) << report.dump();
    // Kept for comparison: the second run lasts longer, 40 frames against 25, so a shorter
    // distance there can only mean that the level began again.
    const float travelled = report["blob"]["level"]["distance"].get<float>();

    framework::ResetSingletons();  // a second run starts the services afresh, as a new process would
    engine::ads::AdSdk::Reset();
    services::AdsMediator::instance.Reset();
    options.frames = 40;
    options.screenshotFile = (dir / "last.png").string();  // a GL context to capture with
    report = Run();
    EXPECT_EQ(report["profile"]["level"], 4) << report.dump();
    EXPECT_LT(report["blob"]["level"]["distance"].get<float>(), travelled) << report.dump();  // reloaded: a fresh run
    // The picture carries the number of the level it shows, 3, though the profile has moved on to
    // 4 by the end of the run.
    EXPECT_TRUE(std::filesystem::exists(dir / "level_003.png"));
}

}  // namespace
