#include "tools/GameDebug.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/storage/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace engine;

namespace {

TEST(GameDebugTest, ScreenshotsAreNamedByTheLevelInThreeDigits) {
    EXPECT_EQ(tools::LevelScreenshotPath(7), std::filesystem::path("Screenshots/level_007.png"));
    EXPECT_EQ(tools::LevelScreenshotPath(123), std::filesystem::path("Screenshots/level_123.png"));
}

TEST(GameDebugTest, FrameTimeReadsInMillisecondsAndFramesPerSecond) {
    char buffer[64];
    EXPECT_EQ(tools::FrameTimeText(1 / 60.f, buffer), "16.7 ms (60 fps)");
    EXPECT_EQ(tools::FrameTimeText(0, buffer), "0.0 ms (0 fps)");
}

TEST(GameDebugTest, FrameTimeIsSmoothedOnRealTimeAndPrevStopsAtLevelOne) {
    framework::ResetSingletons();
    const auto prefs = std::filesystem::temp_directory_path() / ("twinrun-debug-" + std::to_string(getpid()) + ".sqlite");
    Preferences::Instance().Open(prefs);
    {
        World world;
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        auto* debug = world.CreateObject("Debug")->AddComponent<tools::JellomoGameDebug>();
        world.GetClock().timeScale = 0;
        world.Frame(0.1f);
        EXPECT_NEAR(debug->deltaTime, 0.01f, 1e-6f);  // a tenth of the way, game time frozen or not
        world.Frame(0.1f);
        EXPECT_NEAR(debug->deltaTime, 0.019f, 1e-6f);
        ASSERT_EQ(Profile::Instance()->Level(), 1);
        debug->StepLevel(1);
        EXPECT_EQ(Profile::Instance()->Level(), 2);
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

        debug->StartRoutine(debug->IEAutoScreenshot());
        for (int i = 0; i < 60; ++i) world.Frame(1 / 60.f);
        EXPECT_EQ(Profile::Instance()->Level(), 1);  // no home screen yet: nothing captured
        world.LoadScene("HomeJM", LoadMode::Additive);
        for (int i = 0; i < 40; ++i) world.Frame(1 / 60.f);
        EXPECT_EQ(Profile::Instance()->Level(), 2);
    }
    tools::SetScreenshotFolder("Screenshots");
    framework::ResetSingletons();
    Preferences::Instance().Close();
    std::filesystem::remove_all(dir);
}

}  // namespace
