// Whole stilt runs through the command's own session: boot scene, gameplay scene, a level played
// by an input script, and the final report.
#include "support/GameFixture.h"

#include "stiltano/Register.h"

#include "engine/app/Session.h"
#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/render/Screen.h"
#include "engine/storage/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace engine;

struct EndToEndTest : ::testing::Test {
    EndToEndTest() {
        testsupport::ResetGameState();
        testsupport::RegisterProgramGames();
        Screen::SetSize(540, 960);
        Audio::Init(Audio::Mode::Headless);
    }
    ~EndToEndTest() override {
        framework::ResetSingletons();
        Audio::Shutdown();
    }

    // Plays the stilt game headless for the given seconds with the script; returns the report.
    app::ReportJson Play(int level, const std::string& script, double seconds = 20) {
        const std::filesystem::path input = dir / "input.txt";
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before the session opens the file.
        std::ofstream(input) << script;
        app::PlayOptions options;
        options.game = Stiltano::kGameName;
        options.level = level;
        options.headless = true;
        options.seconds = seconds;
        options.inputFile = input.string();
        options.prefsFile = (dir / "prefs.sqlite").string();
        std::string error;
        const app::GameEntry* game = app::FindGame(Stiltano::kGameName);
        EXPECT_NE(game, nullptr);
        if (!game) return {};
        auto session = app::Session::Start(game, options, app::Backend::Headless, &error);
        EXPECT_NE(session, nullptr) << error;
        // EXPECT doesn't leave the function, so a failed start returns an empty report here
        // instead of dereferencing null. Callers that index the report first assert that it has a
        // "stilt" entry.
        if (!session) return {};
        while (!session->Done()) session->RunFrame(static_cast<float>(app::kHeadlessFrameTime));
        return session->Finish(seconds);
    }

    testsupport::ScratchDir scratch{"st-e2e"};
    std::filesystem::path dir = scratch.Path();
};

// The pointer goes down once the gameplay scene runs and drags 150 pixels to one side.
std::string Steer(int towardX) {
    // Integer division drops the remainder: for 420 the step is 150 / 4 = 37, so the four moves
    // end at 418; for 120 it is -37 and they end at 122.
    const int step = (towardX - 270) / 4;
    std::string s = "# hold and steer\n10 down 270 300\n";
    // The moves fall on frames 12, 14, 16 and 18, a gradual drag after the press on frame 10.
    for (int i = 1; i <= 4; ++i) s += std::to_string(10 + 2 * i) + " move " + std::to_string(270 + step * i) + " 300\n";
    return s;
}

TEST_F(EndToEndTest, TheRightLaneOfLevelOneReachesTheFinishAlive) {
    const app::ReportJson report = Play(1, Steer(420));
    ASSERT_TRUE(report.contains("stilt")) << report.dump();
    const auto& stilt = report["stilt"];
    EXPECT_TRUE(stilt["FinishLine.Finished"].get<bool>()) << stilt.dump();
    EXPECT_TRUE(stilt["alive"].get<bool>());
    EXPECT_GT(stilt["Tall"].get<double>(), 0.2);
    EXPECT_GT(stilt["Weight"].get<double>(), 0.2);
    // Gems of the lane plus the power bonus.
    const double power = stilt["Power"].get<double>();
    // The finish pays about 100 times the power plus 10. Being strictly above that shows that gems
    // picked up on the way were counted too.
    EXPECT_GT(stilt["Gem.Earned"].get<int>(), static_cast<int>(power * 100) + 10);
    EXPECT_EQ(report["profile"]["level"], 1);
    // 20 seconds at 60 frames a second: the run uses its full time and doesn't stop at the finish.
    EXPECT_EQ(report["frames"], 1200);
}

TEST_F(EndToEndTest, TheLeftLaneOfLevelOneEndsInDeath) {
    const app::ReportJson report = Play(1, Steer(120));
    ASSERT_TRUE(report.contains("stilt")) << report.dump();
    const auto& stilt = report["stilt"];
    EXPECT_FALSE(stilt["alive"].get<bool>()) << stilt.dump();
    EXPECT_FALSE(stilt["FinishLine.Finished"].get<bool>());
    // Either measure can end the run, weight at 0 or height at 0.1, so the test accepts both and
    // doesn't depend on which gate is fatal.
    EXPECT_TRUE(stilt["Weight"].get<double>() <= 0 || stilt["Tall"].get<double>() <= 0.1);
}

// Dead at the first gate of the left lane, the player keeps the finger down and presses space
// every 70 frames: no hop carries the dead runner to the finish.
TEST_F(EndToEndTest, ARunnerDeadInTheLeftLaneCannotHopToTheFinish) {
    std::string script = Steer(120);
    // Presses land on frames 80, 150 and so on up to 1480, all inside the 1500 frames that 25
    // seconds give.
    for (int frame = 80; frame < 1500; frame += 70) script += std::to_string(frame) + " press space\n";
    const app::ReportJson report = Play(1, script, 25);
    const auto& stilt = report["stilt"];
    EXPECT_FALSE(stilt["alive"].get<bool>()) << stilt.dump();
    EXPECT_FALSE(stilt["FinishLine.Finished"].get<bool>());
    // A repeated death or a finish after it would list the result scene a second time.
    EXPECT_EQ(std::ranges::count(report["scenes"], "Result"), 1) << report["scenes"].dump();
    EXPECT_EQ(report["profile"]["level"], 1);
    EXPECT_GE(stilt["Gem.Earned"].get<int>(), 0);
}

TEST_F(EndToEndTest, TheLevelOptionPicksTheTemplateAndALevelBelowOneIsRefused) {
    const app::ReportJson report = Play(5, "", 1);
    EXPECT_EQ(report["profile"]["level"], 5);
    EXPECT_EQ(report["stilt"]["alive"], true);
    EXPECT_EQ(report["stilt"]["Gem.Earned"], 0);

    app::PlayOptions options;
    options.level = 0;
    options.headless = true;
    options.prefsFile = (dir / "prefs.sqlite").string();
    std::string error;
    EXPECT_EQ(app::Session::Start(app::FindGame(Stiltano::kGameName), options, app::Backend::Headless, &error),
              nullptr);
    EXPECT_NE(error.find("--level"), std::string::npos);
}

}  // namespace
