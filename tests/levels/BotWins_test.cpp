// The autoplay bot wins the generated levels it used to lose on every seed or on most: a wall
// pattern left with too few pickups once the bot grazed them, obstacles it cut past once they
// were level with the figure, drags that ran off the screen on bends, and lanes taken in turns.
#include "Players.h"

namespace levelstest {
namespace {

class BotWinsLevel : public ::testing::TestWithParam<int> {};

TEST_P(BotWinsLevel, OnEverySeedTried) {
    for (const std::uint32_t seed : {2u, 3u, 12345u}) {
        TempPrefs prefs;
        BlobRun run;
        run.options.game = "blob";
        run.options.level = GetParam();
        run.options.headless = true;
        run.options.autoplay = true;
        run.options.seed = seed;
        run.options.prefsFile = prefs.path.string();
        const app::ReportJson report = run.Play();
        EXPECT_EQ(report.at("blob").at("state"), "Win") << "seed " << seed << ": " << report.at("blob").dump();
        EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsLevel, ::testing::Values(9, 18, 31, 32, 46, 50, 59, 60),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace levelstest
