// The bonus stretch of the real levels: played straight through its middle, the balloons met
// head-on pay and the finish stage shows the multiplier they raised; the bot takes them all.
#include "Players.h"

#include "jellomo/LevelParts.h"
#include "jellomo/elements/BonusCoinElement.h"

namespace levelstest {
namespace {

using Jellomo::Gameplay;

bool OnBonusStretch(const Gameplay& game) {
    const LevelPart* part = game.Level() ? game.Level()->CurrentPart() : nullptr;
    return part && part->TypeName() == Jellomo::FinishLinePlus::kTypeName;
}

// Steers with the look-ahead player on the road and through the finish corridor, and holds the
// head on the centre line of the bonus stretch.
class StraightThroughTheBonus final : public KeyPlayer {
public:
    int gemsAtTheStretch = -1;
    int gemsAtTheLanding = -1;

protected:
    float Target(Gameplay& game) override {
        if (!OnBonusStretch(game)) {
            if (gemsAtTheStretch >= 0 && gemsAtTheLanding < 0) gemsAtTheLanding = game.EarnedGem;
            return road_.TargetFor(game);
        }
        if (gemsAtTheStretch < 0) gemsAtTheStretch = game.EarnedGem;
        return 0;
    }

private:
    LookAheadPlayer road_;
};

class BonusStretchStraight : public ::testing::TestWithParam<int> {};

TEST_P(BonusStretchStraight, PaysTheBalloonsMetHeadOnAndShowsTheirMultiplier) {
    TempPrefs prefs;
    BlobRun run;
    run.options.game = "blob";
    run.options.level = GetParam();
    run.options.headless = true;
    run.options.frames = 6000;
    run.options.seed = 1;
    run.options.prefsFile = prefs.path.string();
    StraightThroughTheBonus player;
    std::string shown;
    bool landedOnTheStretch = false;
    run.onFrame = [&](app::Session& s) {
        player.Frame(s);
        const Gameplay* game = Gameplay::Instance();
        if (!game || !game->Finished || !shown.empty()) return;
        landedOnTheStretch = OnBonusStretch(*game);
        if (const auto* stage = game->FinishStage(); stage && stage->XText) shown = stage->XText->Text();
        if (player.gemsAtTheLanding < 0) player.gemsAtTheLanding = game->EarnedGem;
    };
    const app::ReportJson report = run.Play();

    ASSERT_EQ(report.at("blob").at("state"), "Win") << report.at("blob").dump();
    ASSERT_GE(player.gemsAtTheStretch, 0) << "the run reached the bonus stretch";
    // The balloons stand at 0, 0.8, -0.8 and 1.4 from the middle: the first three are met head-on
    // and pay 10 gems each; the fourth is only brushed, which ends the flight.
    EXPECT_EQ(player.gemsAtTheLanding - player.gemsAtTheStretch, 3 * 10);
    EXPECT_EQ(shown, "X4");
    EXPECT_TRUE(landedOnTheStretch) << "the brushed balloon ends the flight";
}

// The bot steers through the middle of every balloon of the stretch, on every seed tried.
TEST_P(BonusStretchStraight, PaysEveryBalloonToTheBot) {
    for (const std::uint32_t seed : {1u, 3u}) {
        TempPrefs prefs;
        const app::ReportJson report = BotRun(GetParam(), seed, prefs).Play();
        ASSERT_EQ(report.at("blob").at("state"), "Win") << "seed " << seed;
        EXPECT_EQ(Jellomo::BonusCoinElement::XCount, 1 + 7) << "seed " << seed << ": all seven balloons paid";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BonusStretchStraight, ::testing::Values(3, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace levelstest
