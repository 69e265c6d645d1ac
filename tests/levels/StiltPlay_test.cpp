// Whole stilt runs through the command's session and the game's own scenes, played by the bot.
#include "LevelsFixture.h"

#include "engine/core/Content.h"

namespace levelstest {
namespace {

// The number of stored stilt levels.
int StoredStiltLevels() {
    int n = 0;
    while (std::filesystem::exists(content::ResourceFile("StiltLevels/Level" + std::to_string(n + 1), "json"))) ++n;
    return n;
}

struct StiltBotRun : ::testing::TestWithParam<int> {
    StiltBotRun() {
        run.options.game = "stilt";
        run.options.headless = true;
        run.options.autoplay = true;
        run.options.prefsFile = prefs.path.string();
    }
    TempPrefs prefs;
    BlobRun run;
};

// The bot holds, drags and lifts the pointer only; it reaches the finish alive, the result screen
// counts the level as won, and the program ends after the result.
TEST_P(StiltBotRun, WinsTheStoredLevel) {
    ASSERT_LE(GetParam(), StoredStiltLevels());
    run.options.level = GetParam();
    const app::ReportJson report = run.Play();
    const auto& stilt = report.at("stilt");
    EXPECT_TRUE(stilt.at("FinishLine.Finished").get<bool>()) << stilt.dump();
    EXPECT_TRUE(stilt.at("alive").get<bool>()) << stilt.dump();
    EXPECT_EQ(std::ranges::count(report.at("scenes"), "Result"), 1) << report.at("scenes").dump();
    EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1);
    EXPECT_LT(report.at("frames").get<long long>(), app::kAutoplayFrames);
}

INSTANTIATE_TEST_SUITE_P(Levels, StiltBotRun, ::testing::Range(1, 4),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace levelstest
