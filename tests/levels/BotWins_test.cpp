// The autoplay bot wins the generated levels it used to lose on every seed or on most: a wall
// pattern left with too few pickups once the bot grazed them, obstacles it cut past once they
// were level with the figure, drags that ran off the screen on bends, and lanes taken in turns.
#include "Players.h"

#include <algorithm>

namespace levelstest {
namespace {

class BotWinsLevel : public ::testing::TestWithParam<int> {};

TEST_P(BotWinsLevel, OnEverySeedTried) {
    for (const std::uint32_t seed : {2u, 3u, 12345u}) {
        TempPrefs prefs;
        const app::ReportJson report = BotRun(GetParam(), seed, prefs).Play();
        EXPECT_EQ(report.at("blob").at("state"), "Win") << "seed " << seed << ": " << report.at("blob").dump();
        EXPECT_EQ(report.at("profile").at("level"), GetParam() + 1) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsLevel, ::testing::Values(9, 18, 31, 32, 46, 50, 59, 60),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// One road piece holding the given elements, as level 1.
JsonNode RoadWith(JsonNode elements) {
    JsonNode road = {{"name", "Road0"},
                     {"components", {{{"type", "RoadCreator.GroupPath"}, {"points", {{0, 0, 0}, {0, 0, 90}}}}}},
                     {"children", std::move(elements)}};
    return {{"name", "Level1"}, {"components", {{{"type", "Level"}}}}, {"children", {road}}};
}

// A wall with lanes of tier 0, 2 and 1 across the road: the bot takes the left lane, which shrinks
// the figure least (0.05), and not the middle one it runs in, which shrinks it most.
TEST(BotOnAWall, TakesTheLaneThatShrinksTheFigureLeast) {
    TempPrefs prefs;
    BlobRun run = BotRun(1, 1, prefs);
    run.replacements.emplace_back(LevelResource(1), RoadWith(JsonNode::parse(R"([{"name": "Wall",
        "prefab": "Elements/MaterialObstacle",
        "components": [{"type": "Jellomo.MaterialObstacle", "position": 30, "values": [0, 2, 1]}]}])")));
    float lowest = 10;
    run.onFrame = [&](app::Session&) {
        const Jellomo::Gameplay* game = Jellomo::Gameplay::Instance();
        if (game && game->IsPlaying() && game->Level()->PartIndex() == 0)  // the road only
            lowest = std::min(lowest, game->Character()->Blob()->Size());
    };
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Win");
    EXPECT_NEAR(lowest, 0.95f, 1e-4f);
}

}  // namespace
}  // namespace levelstest
