// Whole runs of real blob levels that end on the result screen: what it says, the gems it shows and
// the profile level agree with the run's outcome.
#include "Players.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace levelstest {
namespace {

using Jellomo::Gameplay;

// Texts shown by the scene's objects, depth-first.
std::vector<std::string> ShownTexts(World& world, std::string_view sceneName) {
    std::vector<std::string> texts;
    Scene* scene = world.FindScene(sceneName);
    if (!scene) return texts;
    for (SceneObject* root : scene->Roots())
        root->VisitDepthFirst(false, [&](SceneObject& o) {
            if (auto* text = o.GetComponent<ui::Text>()) texts.push_back(text->GetText());
            return true;
        });
    return texts;
}

bool Has(const std::vector<std::string>& texts, std::string_view text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What the run and its result screen showed: gems and size in the last frame of play, the gems at
// the end, and the result screen's texts.
struct Watcher {
    void Frame(app::Session& session) {
        const Gameplay* game = Gameplay::Instance();
        if (!game) return;
        if (game->IsPlaying()) {
            gemsInPlay = game->EarnedGem;
            sizeInPlay = game->Character()->Blob()->Size();
            return;
        }
        if (game->StateManager().IsIn(Gameplay::GameState::Init)) return;
        finalGems = game->EarnedGem;
        finished = game->Finished;
        result = ShownTexts(session.GetWorld(), "ResultJM");
    }
    int gemsInPlay = 0;
    float sizeInPlay = 0;
    int finalGems = -1;
    bool finished = false;
    std::vector<std::string> result;
};

struct OutcomeTest : ::testing::Test {
    OutcomeTest() {
        run.options.game = "blob";
        run.options.headless = true;
        run.options.frames = 4000;
        run.options.seed = 1;
        run.options.prefsFile = prefs.path.string();
    }
    app::ReportJson Play(KeyPlayer& player) {
        run.onFrame = [&](app::Session& s) {
            player.Frame(s);
            watcher.Frame(s);
        };
        return run.Play();
    }
    TempPrefs prefs;
    BlobRun run;
    Watcher watcher;
};

TEST_F(OutcomeTest, AWonRunEndsOnTheResultScreenWithTheSizeBonusAndTheNextLevel) {
    run.options.level = 2;
    LookAheadPlayer player;
    const app::ReportJson report = Play(player);
    ASSERT_EQ(report.at("blob").at("state"), "Win");
    EXPECT_TRUE(watcher.finished);
    EXPECT_EQ(report.at("scenes"), JsonNode::parse(R"(["GameplayJM", "ResultJM"])"));
    EXPECT_TRUE(Has(watcher.result, "LEVEL COMPLETE!"));
    EXPECT_FALSE(Has(watcher.result, "SPLAT!"));
    const int bonus = static_cast<int>(std::lround(watcher.sizeInPlay * 100));
    EXPECT_EQ(watcher.finalGems, watcher.gemsInPlay + bonus);
    EXPECT_TRUE(Has(watcher.result, std::to_string(watcher.finalGems)));
    EXPECT_TRUE(Has(watcher.result, std::to_string(watcher.finalGems * 5)));
    EXPECT_EQ(report.at("profile").at("level"), 3);
}

TEST_F(OutcomeTest, ALostRunEndsOnTheResultScreenWithItsGemsAndTheSameLevel) {
    run.options.level = 2;
    LookAheadPlayer player(/*reckless=*/true);
    const app::ReportJson report = Play(player);
    ASSERT_EQ(report.at("blob").at("state"), "Lose");
    EXPECT_FALSE(watcher.finished);
    EXPECT_EQ(report.at("scenes"), JsonNode::parse(R"(["GameplayJM", "ResultJM"])"));
    EXPECT_TRUE(Has(watcher.result, "SPLAT!"));
    EXPECT_TRUE(Has(watcher.result, "so close... try again"));
    EXPECT_FALSE(Has(watcher.result, "LEVEL COMPLETE!"));
    EXPECT_EQ(watcher.finalGems, watcher.gemsInPlay);
    EXPECT_TRUE(Has(watcher.result, std::to_string(watcher.finalGems)));
    EXPECT_EQ(report.at("profile").at("level"), 2);
}

// Holding a key towards the edge through a jump pad's flight keeps the figure on the road: it
// lands on the stage, and the result screen says what the outcome is.
TEST_F(OutcomeTest, SteeringHardAtTheEdgeStillLandsAndTheScreenAgrees) {
    run.options.level = 4;
    PlannedPlayer player({{0, 0, 0}, {1, 60, 9}});  // from the springs on, hold right
    const app::ReportJson report = Play(player);
    ASSERT_EQ(report.at("blob").at("state"), "Win");
    EXPECT_TRUE(watcher.finished);
    EXPECT_TRUE(Has(watcher.result, "LEVEL COMPLETE!"));
    EXPECT_EQ(report.at("profile").at("level"), 5);
}

// Without a finish corridor the level is won by running out of track, with no landing: the result
// screen still shows the win.
TEST_F(OutcomeTest, ARunWonByRunningOutOfTrackShowsTheWin) {
    run.options.level = 1;
    run.replacements.emplace_back("FinishLine", JsonNode::parse(R"({"name": "NoFinish"})"));
    LookAheadPlayer player;
    const app::ReportJson report = Play(player);
    ASSERT_EQ(report.at("blob").at("state"), "Win");
    EXPECT_FALSE(watcher.finished);
    EXPECT_TRUE(Has(watcher.result, "LEVEL COMPLETE!"));
    EXPECT_FALSE(Has(watcher.result, "SPLAT!"));
    EXPECT_EQ(report.at("profile").at("level"), 2);
}

// The run starts as the finger goes down on the start area, and the same drag steers it: a long
// press on the home screen doesn't steer a figure that stands still.
TEST_F(OutcomeTest, APressOnTheStartAreaStartsTheRunAndItsDragSteers) {
    run.options.level = 1;
    run.options.frames = 60;
    long long startedAt = 0;
    float headX = 0;
    run.onFrame = [&](app::Session& s) {
        auto send = [&](InputEvent::Kind kind, Vec2 at) {
            InputEvent e;
            e.kind = kind;
            e.position = at;
            s.Input().Enqueue(e);
        };
        if (s.Frames() == 10) send(InputEvent::Kind::PointerDown, {270, 480});
        if (s.Frames() == 20) send(InputEvent::Kind::PointerMove, {330, 480});  // held to the end
        const Gameplay* game = Gameplay::Instance();
        if (!game) return;
        if (!startedAt && game->IsPlaying()) startedAt = s.Frames();
        headX = game->Character()->Head()->LocalPosition().x;
    };
    const app::ReportJson report = run.Play();
    EXPECT_EQ(report.at("blob").at("state"), "Play");
    EXPECT_GT(startedAt, 0);
    EXPECT_LE(startedAt, 12);
    EXPECT_GT(headX, 0.3f);
}

// A press on another control of the home screen (the shop button, the level bar...) is that
// control's, not a start.
TEST_F(OutcomeTest, APressOnAnotherHomeControlDoesNotStartTheRun) {
    run.options.level = 1;
    run.options.frames = 60;
    bool pressed = false;
    run.onFrame = [&](app::Session& s) {
        if (s.Frames() != 10) return;
        auto& ui = s.GetWorld().GetSystem<ui::UiSystem>();
        const SceneObject* start = s.GetWorld().FindObject("TapToStart");
        const Vec2 size = ui.ScreenSize();
        for (float y = 10; y < size.y && !pressed; y += 20)
            for (float x = 10; x < size.x && !pressed; x += 20) {
                const ui::Graphic* top = ui.RaycastTop({x, y});
                if (!top || !start || top->GetTransform().IsChildOf(start->GetTransform())) continue;
                InputEvent e;
                e.kind = InputEvent::Kind::PointerDown;
                e.position = {x, y};
                s.Input().Enqueue(e);
                pressed = true;
            }
    };
    const app::ReportJson report = run.Play();
    ASSERT_TRUE(pressed) << "no other control on the home screen";
    EXPECT_EQ(report.at("blob").at("state"), "Init");
}

}  // namespace
}  // namespace levelstest
