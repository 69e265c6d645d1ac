// Whole runs of the blob game, headless, through the command's session and the game's own scenes:
// a player steering through level 1 with the arrow keys, a runner that can't avoid a road of
// obstacles, and the autoplay bot.
#include "Players.h"

#include "engine/core/Log.h"

namespace levelstest {
namespace {

constexpr long long kFrameLimit = 4000;

struct PlayTest : ::testing::Test {
    PlayTest() {
        run.options.game = "blob";
        run.options.level = 1;
        run.options.headless = true;
        run.options.frames = kFrameLimit;
        run.options.prefsFile = prefs.path.string();
    }
    TempPrefs prefs;
    BlobRun run;
};

// Level 1 as its layout means it to be played: gems in the middle, the pickup on the left, left of
// the first obstacle, right of the gate (it may be a mace), through the key, right of the second
// obstacle, and along the edge of the finish corridor, clear of its gates.
const std::vector<Lane> kLevelOnePlan = {
    {0, 0, 0}, {0, 22, -1.5}, {0, 44, 1.5}, {1, 0, 0}, {1, 16, 1.2}, {1, 26, 0}, {1, 38, 1.5}, {1, 56, 0}, {2, 0, 2.6},
};

TEST_F(PlayTest, APlayerSteeringThroughLevelOneLandsAndWins) {
    PlannedPlayer player(kLevelOnePlan);
    run.onFrame = [&](app::Session& s) { player.Frame(s); };
    const app::ReportJson report = run.Play();

    const auto& blob = report.at("blob");
    EXPECT_EQ(blob.at("state"), "Win");
    EXPECT_TRUE(blob.at("Finished").get<bool>()) << "the win came through the landing";
    EXPECT_GT(player.LandedAtFrame(), 0);
    EXPECT_LT(report.at("frames").get<long long>(), kFrameLimit);
    EXPECT_EQ(report.at("profile").at("level"), 2);
    EXPECT_EQ(report.at("profile").at("keys"), 1);
    EXPECT_GT(blob.at("EarnedGem").get<int>(), 20 * 5) << "gems and the size bonus";
    EXPECT_EQ(blob.at("parts").size(), 6u) << "whole again on the finish stage";
    EXPECT_GE(player.LowestSize(), 1.0f) << "never hit anything that shrinks";
}

// Obstacles on the middle of the road, one after another.
JsonNode RoadOfObstacles() {
    JsonNode elements = JsonNode::array();
    for (int i = 0; i < 6; ++i)
        elements.push_back({{"name", "Pattern" + std::to_string(i)},
                            {"components", {{{"type", "Jellomo.GroupElement"}, {"position", 15 + 10 * i}}}},
                            {"children", {{{"prefab", "Elements/SimpleObstacle"}}}}});
    JsonNode road = {{"name", "Road0"},
                     {"components", {{{"type", "RoadCreator.GroupPath"}, {"points", {{0, 0, 0}, {0, 0, 90}}}}}},
                     {"children", elements}};
    return {{"name", "Level1"}, {"components", {{{"type", "Level"}}}}, {"children", {road}}};
}

TEST_F(PlayTest, ARunnerThatHitsEveryObstacleBurstsAndLoses) {
    run.replacements.emplace_back(LevelResource(1), RoadOfObstacles());
    PlannedPlayer player({{0, 0, 0}});
    run.onFrame = [&](app::Session& s) { player.Frame(s); };
    LogCapture capture;
    const app::ReportJson report = run.Play();

    const auto& blob = report.at("blob");
    EXPECT_EQ(blob.at("state"), "Lose");
    EXPECT_FALSE(blob.at("Finished").get<bool>());
    EXPECT_LT(blob.at("Size").get<float>(), Jellomo::Blob::BURST_SIZE);
    EXPECT_TRUE(blob.at("parts").empty());
    EXPECT_EQ(report.at("profile").at("level"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Lose"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Win"), 0);
}

class EveryLevelPlayed : public PlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevelPlayed, IsWonByAPlayerWhoLooksAhead) {
    run.options.level = GetParam();
    LookAheadPlayer player;
    run.onFrame = [&](app::Session& s) { player.Frame(s); };
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Win") << report.at("blob").dump();
    EXPECT_GT(player.LandedAtFrame(), 0);
    EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelPlayed, ::testing::Range(1, kLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

class EveryLevelBotted : public PlayTest, public ::testing::WithParamInterface<int> {};

// The bot steers by the world x under its finger, so curves that turn the camera don't pull it off
// the road.
TEST_P(EveryLevelBotted, IsWonByTheAutoplayBot) {
    run.options.level = GetParam();
    run.options.autoplay = true;
    run.options.frames.reset();
    LogCapture capture;
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Win") << report.at("blob").dump();
    EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Change state to: Play"), 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevelBotted, ::testing::Range(1, kLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace levelstest
